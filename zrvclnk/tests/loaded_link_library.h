/*
 * Loads the library once per process and lends every test the same function table. The fixture
 * resets what the tests share, the environment and the library's ports, around each test; a test
 * maps its ports before opening them.
 */
#pragma once
// The real zrvCLNK.so, loaded and bound the way the programs do it, and a
// fixture that points the library at a settings file of the test's own.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "link/binding.h"
#include "platform/dynamic_library.h"
#include "zrvclnk/link_settings.h"

namespace zrvclnk::testing {

inline const linklib::LinkFunctions& linkLibrary() {
  static const linklib::LinkFunctions functions = [] {
    linklib::LinkFunctions bound;
    void* module = platform::loadLibrary(QStringLiteral(ZRVCLNK_LIBRARY_PATH));
    auto table = linklib::makeLinkFunctionTable(bound);
    // Without the library no test could run, so the process stops here and not at a later call
    // through a null pointer.
    if (module == nullptr || linklib::ResolveFunctionTable(module, table.data()) != 0) std::abort();
    return bound;
  }();
  return functions;
}

class LinkLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(settingsDir_.isValid());
    ::setenv("ZRVCLNK_INI", QFile::encodeName(settingsPath()).constData(), 1);
    // Mappings set in the developer's own shell must not leak in.
    for (int port = 0; port < kPortCount; ++port) ::unsetenv(overrideVariable(port).constData());
  }
  void TearDown() override {
    for (int port = 0; port < kPortCount; ++port) {
      // The loaded library outlives the test, so open ports and telephone numbers would carry over
      // to the next one.
      lib.close(port);
      lib.setPhone(port, "");
      ::unsetenv(overrideVariable(port).constData());
    }
    ::unsetenv("ZRVCLNK_INI");
  }

  static void mapPort(int port, const QByteArray& link) {
    ::setenv(overrideVariable(port).constData(), link.constData(), 1);
  }
  QString settingsPath() const { return settingsDir_.filePath(QStringLiteral("zrvCLNK.ini")); }

  const linklib::LinkFunctions& lib = linkLibrary();

 private:
  QTemporaryDir settingsDir_;
};

}  // namespace zrvclnk::testing
