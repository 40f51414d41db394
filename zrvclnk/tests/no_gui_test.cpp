// A host without a Qt application: the windows cannot be shown, and saying so
// with a code is all the library may do.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "zrvclnk/link_error.h"
#include "zrvclnk/tests/loaded_link_library.h"

namespace {

using zrvclnk::LinkError;
using zrvclnk::toCode;
using WithoutGui = zrvclnk::testing::LinkLibraryTest;

TEST_F(WithoutGui, DialogsAndAboutGiveAnErrorCode) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  for (int mode = ZRV_DLG_SETTINGS; mode <= ZRV_DLG_TRAFFIC_MONITOR; ++mode) {
    EXPECT_EQ(lib.dlgSetup(mode, 0), toCode(LinkError::NoGui)) << mode;
  }
  EXPECT_EQ(lib.about("a", "b", "c", "d"), toCode(LinkError::NoGui));
  EXPECT_NE(lib.chkErrType(toCode(LinkError::NoGui)), 0);
}

}  // namespace
