#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// In a font set (font_sets/font_sets.cmake) every test skips when a font of
// the set is not installed: a test never fails for a machine's fonts.
class FontSetEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : qEnvironmentVariable("CTL_FONT_SET_FAMILIES").split(u',', Qt::SkipEmptyParts)) {
      if (!installed.contains(family)) GTEST_SKIP() << "font not installed: " << family.toStdString();
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Tests never need a screen; CTest's test discovery also runs the binary
  // without the test's environment, where a named display may be gone.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Without a login session (a build machine, a container) Qt warns on every
  // start and falls back to a folder shared under /tmp: give it a private one
  // (owner-only, as Qt requires) for this run and the programs it starts.
  std::optional<QTemporaryDir> runtimeFolder;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    runtimeFolder.emplace();
    if (runtimeFolder->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder->path()));
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new FontSetEnvironment);
  return RUN_ALL_TESTS();
}
