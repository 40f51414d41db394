// The library's C interface as the programs meet it: what it exports, and
// what it answers to calls that cannot succeed.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <array>

#include "platform/cp1251_qt.h"
#include "zrvclnk/link_error.h"
#include "zrvclnk/serial_transport.h"
#include "zrvclnk/tests/loaded_link_library.h"
#include "zrvclnk/tests/pseudo_terminal.h"

namespace {

using zrvclnk::LinkError;
using zrvclnk::toCode;
using zrvclnk::testing::LinkLibraryTest;
using zrvclnk::testing::PseudoTerminal;

TEST(LinkLibraryExports, ExactlyTheTwelveFunctionsAndNothingElse) {
  QProcess nm;
  nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                  QStringLiteral(ZRVCLNK_LIBRARY_PATH)});
  ASSERT_TRUE(nm.waitForFinished(30000));
  ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
  QStringList exported;
  for (const QString& line : QString::fromLatin1(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
    exported.append(line.section(u' ', -1));
  }
  exported.sort();
  QStringList expected{QStringLiteral(ZRV_NAME_INIT),        QStringLiteral(ZRV_NAME_DLG_SETUP),
                       QStringLiteral(ZRV_NAME_OPEN),        QStringLiteral(ZRV_NAME_CLOSE),
                       QStringLiteral(ZRV_NAME_IS_OPEN),     QStringLiteral(ZRV_NAME_ERR2STR),
                       QStringLiteral(ZRV_NAME_CHK_ERR_TYPE), QStringLiteral(ZRV_NAME_REQUEST),
                       QStringLiteral(ZRV_NAME_SET_PHONE),   QStringLiteral(ZRV_NAME_PARAM_BAUD),
                       QStringLiteral(ZRV_NAME_SET_EVENT),   QStringLiteral(ZRV_NAME_ABOUT)};
  expected.sort();
  EXPECT_EQ(exported, expected);
}

using LinkLibraryInterface = LinkLibraryTest;

TEST_F(LinkLibraryInterface, ErrorTextsAreWindows1251AndKnowTheStoppedCode) {
  EXPECT_EQ(platform::fromCp1251(lib.err2str(-51)), QStringLiteral("Обмен остановлен пользователем"));
  EXPECT_NE(lib.chkErrType(-51), 0);
  EXPECT_TRUE(platform::fromCp1251(lib.err2str(-9999)).contains(QStringLiteral("-9999")));
  EXPECT_EQ(lib.chkErrType(toCode(LinkError::Timeout)), 0);
  EXPECT_NE(lib.chkErrType(toCode(LinkError::RefusedObject)), 0);
}

TEST_F(LinkLibraryInterface, PortOutsideCom1ToCom16IsAnErrorCode) {
  std::array<std::uint8_t, 4> request{33, 1, 0, 0x0B};
  std::array<std::uint8_t, 16> response{};
  std::uint16_t length = 77;
  for (const int port : {-1, 16, 1000, INT32_MIN}) {
    EXPECT_EQ(lib.open(port), toCode(LinkError::PortIndex));
    EXPECT_EQ(lib.isOpen(port), 0);
    EXPECT_EQ(lib.paramBaud(port), 0U);
    EXPECT_EQ(lib.request(port, request.data(), 4, response.data(), 16, &length), toCode(LinkError::PortIndex));
    EXPECT_EQ(length, 0);
    EXPECT_EQ(lib.dlgSetup(2, port), toCode(LinkError::PortIndex));
    lib.close(port);
    lib.setEvent(port, 1);
    lib.setPhone(port, "123");
  }
}

TEST_F(LinkLibraryInterface, MissingBuffersAndImpossibleLengthsAreRefused) {
  std::array<std::uint8_t, 1100> request{};
  std::array<std::uint8_t, 16> response{};
  std::uint16_t length = 0;
  EXPECT_EQ(lib.request(0, nullptr, 4, response.data(), 16, &length), toCode(LinkError::BadArgument));
  EXPECT_EQ(lib.request(0, request.data(), 4, nullptr, 16, &length), toCode(LinkError::BadArgument));
  EXPECT_EQ(lib.request(0, request.data(), 4, response.data(), 16, nullptr), toCode(LinkError::BadArgument));
  EXPECT_EQ(lib.request(0, request.data(), 1, response.data(), 16, &length), toCode(LinkError::RequestLength));
  EXPECT_EQ(lib.request(0, request.data(), 1072, response.data(), 16, &length), toCode(LinkError::RequestLength));
  EXPECT_EQ(lib.request(0, request.data(), 4, response.data(), 16, &length), toCode(LinkError::NotOpen));
  EXPECT_EQ(lib.setPhone(0, nullptr), 0);
}

TEST_F(LinkLibraryInterface, EachDeviceProblemHasItsOwnCode) {
  mapPort(0, "/dev/zrvclnk-no-such-device");
  EXPECT_EQ(lib.open(0), toCode(LinkError::NoDevice));
  mapPort(0, "/dev/null");
  EXPECT_EQ(lib.open(0), toCode(LinkError::NotSerial));
  mapPort(0, "/etc/hostname");
  EXPECT_EQ(lib.open(0), toCode(LinkError::NotSerial));
  EXPECT_EQ(lib.isOpen(0), 0);
}

TEST(LinkFrameGap, APseudoTerminalKeepsTheFloorOfABurstyLink) {
  // Anything may be behind it: socat to a device server, a program that writes in chunks.
  PseudoTerminal pty;
  ASSERT_TRUE(pty.isValid());
  zrvclnk::LinkSettings settings = zrvclnk::defaultSettings(0);
  settings.device = QString::fromLocal8Bit(pty.devicePath());
  zrvclnk::SerialTransport transport(settings);
  ASSERT_EQ(transport.open(zrvclnk::Deadline(zrvclnk::steadyTime(), zrvclnk::Duration(1000))), LinkError::None);
  EXPECT_EQ(transport.frameGapFloor(), zrvclnk::kBurstyLinkGapFloor);
}

TEST_F(LinkLibraryInterface, ADeviceInUseByAnotherPortIsBusy) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.isValid());
  mapPort(2, pty.devicePath());
  mapPort(3, pty.devicePath());
  EXPECT_EQ(lib.open(2), 2);
  EXPECT_EQ(lib.isOpen(2), 1);
  EXPECT_EQ(lib.open(3), toCode(LinkError::DeviceBusy));
  EXPECT_EQ(lib.isOpen(3), 0);
  lib.close(2);
  EXPECT_EQ(lib.isOpen(2), 0);
  EXPECT_EQ(lib.open(3), 3);
}

TEST_F(LinkLibraryInterface, BaudRateComesFromTheLinkAndADeviceServerHasNone) {
  EXPECT_EQ(lib.paramBaud(4), 9600U);
  mapPort(4, "/dev/ttyUSB7,57600");
  EXPECT_EQ(lib.paramBaud(4), 57600U);
  mapPort(4, "tcp:localhost:1");
  EXPECT_EQ(lib.paramBaud(4), 0U);
}

TEST_F(LinkLibraryInterface, ATelephoneNumberWithOtherThanDialCharactersIsRefusedAtOpen) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.isValid());
  mapPort(1, pty.devicePath());
  EXPECT_EQ(lib.setPhone(1, "123;H0"), toCode(LinkError::BadPhone));
  EXPECT_EQ(lib.open(1), toCode(LinkError::BadPhone));
  EXPECT_EQ(lib.isOpen(1), 0);
  EXPECT_NE(lib.chkErrType(toCode(LinkError::BadPhone)), 0);
  // Nothing reached the line.
  std::array<char, 64> line{};
  ::fcntl(pty.master(), F_SETFL, O_NONBLOCK);
  EXPECT_LT(::read(pty.master(), line.data(), line.size()), 1);
}

TEST_F(LinkLibraryInterface, ADeviceServerThatIsNotThereIsRefused) {
  mapPort(5, "tcp:127.0.0.1:1");
  EXPECT_EQ(lib.open(5), toCode(LinkError::ConnectRefused));
  mapPort(5, "tcp:no-such-host.invalid:2000");
  EXPECT_EQ(lib.open(5), toCode(LinkError::HostNotFound));
}

}  // namespace
