#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // CTest's test discovery runs the binary without the test's environment;
  // without a display it must still come up.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
