#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // Tests never need a screen; CTest's test discovery also runs the binary
  // without the test's environment, where a named display may be gone.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
