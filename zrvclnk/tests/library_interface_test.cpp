// The library's C interface as the programs meet it: what it exports, and
// what it answers to calls that cannot succeed.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <algorithm>
#include <array>
#include <grp.h>
#include <iostream>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <linux/serial.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp1251_qt.h"
#include "platform/serial_adapter.h"
#include "wire/payloads.h"
#include "zrvclnk/link_error.h"
#include "zrvclnk/serial_transport.h"
#include "tests/support/unprivileged_user.h"
#include "zrvclnk/tests/loaded_link_library.h"
#include "zrvclnk/tests/pseudo_terminal.h"

namespace {

using zrvclnk::LinkError;
using zrvclnk::toCode;
using zrvclnk::testing::LinkLibraryTest;
using zrvclnk::testing::PseudoTerminal;

// Runs nm over the built library's dynamic symbol table and compares the defined names with the
// expected list as a whole, so one extra exported helper fails the test just as one missing
// function does. Adding or renaming an exported function means changing the list here too.
TEST(LinkLibraryExports, ExactlyTheTwelveFunctionsAndNothingElse) {
  QProcess nm;
  nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                  QStringLiteral(ZRVCLNK_LIBRARY_PATH)});
  ASSERT_TRUE(nm.waitForFinished(30000));
  ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
  QStringList exported;
  for (const QString& line : QString::fromLatin1(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
    // A line of nm is "address type name"; section -1 takes the last field, so "0000000000001139 T
    // foo" leaves "foo".
    exported.append(line.section(u' ', -1));
  }
  // Both lists are sorted because the comparison depends on order, and the order nm prints in is
  // not the order the names are written in below.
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

// Texts cross the C interface as Windows-1251 bytes and are decoded before comparing. chkErrType
// answers 0 for a code worth another attempt, such as a timeout, and nonzero for one where a retry
// is useless, such as a stop by the user or a refused object. A code the library does not know,
// here -9999, must still get a text with its number in it.
TEST_F(LinkLibraryInterface, ErrorTextsAreWindows1251AndKnowTheStoppedCode) {
  EXPECT_EQ(platform::fromCp1251(lib.err2str(-51)), QStringLiteral("Обмен остановлен пользователем"));
  EXPECT_NE(lib.chkErrType(-51), 0);
  EXPECT_TRUE(platform::fromCp1251(lib.err2str(-9999)).contains(QStringLiteral("-9999")));
  EXPECT_EQ(lib.chkErrType(toCode(LinkError::Timeout)), 0);
  EXPECT_NE(lib.chkErrType(toCode(LinkError::RefusedObject)), 0);
}

// The caller gets a bare pointer and never frees it, so the test holds one such pointer while
// other threads ask for thousands of different texts, then reads it again. A library that kept its
// texts in one reused buffer, or in storage that moves as it grows, would fail here.
TEST_F(LinkLibraryInterface, AnErrorTextStaysValidWhateverIsAskedAfterItAndOnWhateverThread) {
  const char* stopped = lib.err2str(-51);
  std::vector<std::thread> askers;
  for (int t = 0; t < 4; ++t) {
    askers.emplace_back([this, t] {
      // With four threads and code * 4 - t, no two threads ask for the same code: together they
      // cover -4 to -11999 once each. The held code is among them, as t = 3 and code = -12 give
      // -48 - 3 = -51.
      for (int code = -1; code > -3000; --code) lib.err2str(code * 4 - t);
    });
  }
  // The old pointer is read only after every asker has ended; a std::thread destroyed while still
  // joinable would also terminate the program.
  for (std::thread& asker : askers) asker.join();
  EXPECT_EQ(platform::fromCp1251(stopped), QStringLiteral("Обмен остановлен пользователем"));
  EXPECT_EQ(platform::fromCp1251(lib.err2str(-51)), QStringLiteral("Обмен остановлен пользователем"));
  // Past the texts kept, an unknown code is still called unknown.
  EXPECT_TRUE(platform::fromCp1251(lib.err2str(-77777)).startsWith(
      QString::fromUtf8(zrvclnk::kUnknownCodeText.data(), static_cast<qsizetype>(zrvclnk::kUnknownCodeText.size()))));
}

// Port numbers start at zero, so COM1 is 0, COM16 is 15, and 16 is the first index past the end.
// Each call has its own way of answering a bad port: open, request and dlgSetup give the PortIndex
// code, while isOpen and paramBaud give 0.
TEST_F(LinkLibraryInterface, PortOutsideCom1ToCom16IsAnErrorCode) {
  const wire::Bytes request = wire::areaSizeRequest(33, wire::AreaJournalHeader);
  std::array<std::uint8_t, 16> response{};
  // A value the library would not write by itself: the 0 expected after the call shows that
  // request clears the length even when it refuses the port.
  std::uint16_t length = 77;
  for (const int port : {-1, 16, 1000, INT32_MIN}) {
    EXPECT_EQ(lib.open(port), toCode(LinkError::PortIndex));
    EXPECT_EQ(lib.isOpen(port), 0);
    EXPECT_EQ(lib.paramBaud(port), 0U);
    EXPECT_EQ(lib.request(port, request.data(), static_cast<std::uint16_t>(request.size()), response.data(), 16,
                          &length),
              toCode(LinkError::PortIndex));
    EXPECT_EQ(length, 0);
    EXPECT_EQ(lib.dlgSetup(ZRV_DLG_STATISTICS, port), toCode(LinkError::PortIndex));
    // The results of these three are not looked at; the calls only have to come back without harm
    // for a port that does not exist.
    lib.close(port);
    lib.setEvent(port, 1);
    lib.setPhone(port, "123");
  }
}

// Each call spoils one argument and leaves the others good, so the code returned belongs to that
// argument. Port 0 is never opened here: BadArgument and RequestLength therefore show that
// arguments are checked before the port's state, and NotOpen appears only once nothing else is
// wrong.
TEST_F(LinkLibraryInterface, MissingBuffersAndImpossibleLengthsAreRefused) {
  // Larger than the 1072 bytes claimed below, so the length passed never runs past the real
  // buffer, even if the library were to read it.
  std::array<std::uint8_t, 1100> request{};
  std::array<std::uint8_t, 16> response{};
  std::uint16_t length = 0;
  EXPECT_EQ(lib.request(0, nullptr, 4, response.data(), 16, &length), toCode(LinkError::BadArgument));
  EXPECT_EQ(lib.request(0, request.data(), 4, nullptr, 16, &length), toCode(LinkError::BadArgument));
  EXPECT_EQ(lib.request(0, request.data(), 4, response.data(), 16, nullptr), toCode(LinkError::BadArgument));
  EXPECT_EQ(lib.request(0, request.data(), 1, response.data(), 16, &length), toCode(LinkError::RequestLength));
  EXPECT_EQ(lib.request(0, request.data(), 1072, response.data(), 16, &length), toCode(LinkError::RequestLength));
  // The same call with four bytes passes the length check that 1 and 1072 fail, and gets as far as
  // the closed port.
  EXPECT_EQ(lib.request(0, request.data(), 4, response.data(), 16, &length), toCode(LinkError::NotOpen));
  // A null telephone number is accepted and answered with 0, unlike a null buffer in request.
  EXPECT_EQ(lib.setPhone(0, nullptr), 0);
}

// The same port is mapped to a new device before each open, which works because the library takes
// the mapping anew every time. /dev/null is a character device and /etc/hostname a regular file;
// both exist but neither is a terminal, so they share NotSerial, apart from the NoDevice of a
// missing path.
TEST_F(LinkLibraryInterface, EachDeviceProblemHasItsOwnCode) {
  mapPort(0, "/dev/zrvclnk-no-such-device");
  EXPECT_EQ(lib.open(0), toCode(LinkError::NoDevice));
  mapPort(0, "/dev/null");
  EXPECT_EQ(lib.open(0), toCode(LinkError::NotSerial));
  mapPort(0, "/etc/hostname");
  EXPECT_EQ(lib.open(0), toCode(LinkError::NotSerial));
  EXPECT_EQ(lib.isOpen(0), 0);
}

// A device the user may not open. Root is never refused, so the open runs in
// a helper process as an unprivileged user (nobody) when the test runs as root.
struct RefusalCase {
  const char* name;
  mode_t modeForRoot;  // the pseudo-terminal stays root's
  mode_t modeForUser;  // the pseudo-terminal is the user's own
  // True when the device's own group has read and write rights, so the text must name that group;
  // otherwise it must name the default kSerialDeviceGroup.
  bool groupGivesAccess;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of the raw bytes of the structure.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class RefusedDevice : public LinkLibraryTest, public ::testing::WithParamInterface<RefusalCase> {};

// Makes a pseudo-terminal the helper's user may not open, has the helper try it through the real
// library, and compares the code and the text it prints with those built here. The expected group
// is read from the device itself, so the test holds on systems with different group names.
TEST_P(RefusedDevice, GivesThePermissionCodeNamingTheGroupThatGivesAccess) {
  const RefusalCase& c = GetParam();
  const testsupport::UnprivilegedUser user;
  if (!user.unavailable().isEmpty()) GTEST_SKIP() << user.unavailable().toStdString();
  PseudoTerminal pty;
  ASSERT_TRUE(pty.isValid());
  // The helper runs under another user, so it and the library are taken from the paths that place
  // returns and not from the build tree. An empty path means that failed.
  const QString helper = user.place(QStringLiteral(ZRVCLNK_OPEN_PORT_HELPER), QStringLiteral("open_port_helper"));
  const QString library = user.place(QStringLiteral(ZRVCLNK_LIBRARY_PATH), QStringLiteral("zrvCLNK.so"));
  ASSERT_FALSE(helper.isEmpty());
  ASSERT_FALSE(library.isEmpty());
  const bool root = user.dropsPrivileges();
  // As root, the device stays root's and the mode shuts out others. Otherwise the device belongs
  // to the very user who opens it, so the owner's bits must be cleared: Unix looks only at the
  // owner's bits for the owner, and 0060 refuses him even if he is in the group.
  ASSERT_EQ(::chmod(pty.devicePath().constData(), root ? c.modeForRoot : c.modeForUser), 0);
  // The group of serial devices differs between systems (uucp on some): one
  // other than the usual, so the text shows where it came from.
  if (const group* other = ::getgrnam("uucp"); root && other != nullptr) {
    // Owner 0 is kept and only the group changes; on a system without uucp the device keeps the
    // group it was created with.
    ASSERT_EQ(::chown(pty.devicePath().constData(), 0, other->gr_gid), 0);
  }
  struct stat device {};
  // Read after the chmod and chown, so st_gid is the group the library will find too.
  ASSERT_EQ(::stat(pty.devicePath().constData(), &device), 0);
  const group* deviceGroup = ::getgrgid(device.st_gid);
  ASSERT_NE(deviceGroup, nullptr);
  if (c.groupGivesAccess && device.st_gid == 0) GTEST_SKIP() << "the pseudo-terminal's group is root's, never named";
  // The name is copied into a string because getgrgid returns a static record that a later lookup
  // may overwrite.
  const std::string expectedGroup = c.groupGivesAccess ? deviceGroup->gr_name : zrvclnk::kSerialDeviceGroup;

  QProcess opening;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // COM2 is port index 1, the number passed to the helper below; the two must change together. The
  // settings path that does not exist keeps a settings file of the machine out of the result.
  environment.insert(QStringLiteral("ZRVCLNK_COM2"), QString::fromLocal8Bit(pty.devicePath()));
  environment.insert(QStringLiteral("ZRVCLNK_INI"), QStringLiteral("/nonexistent/zrvCLNK.ini"));
  opening.setProcessEnvironment(environment);
  user.start(opening, helper, {library, QStringLiteral("1")});
  ASSERT_TRUE(opening.waitForFinished(30000));
  // The helper ends with 0 even when the open is refused; the refusal is read from its output, the
  // code on the first line and the text on the second. Another exit code means the helper itself
  // failed.
  ASSERT_EQ(opening.exitCode(), 0) << opening.readAllStandardError().toStdString();
  const QStringList lines = QString::fromUtf8(opening.readAllStandardOutput()).split(u'\n');
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], QString::number(toCode(LinkError::Permission)));
  EXPECT_EQ(lines[1].toStdString(), zrvclnk::errorText(toCode(LinkError::Permission), expectedGroup));
  std::cout << "  " << lines[0].toStdString() << ": " << lines[1].toStdString() << "\n";
}

// With 0600 or 0000 the group has no rights and the default name is expected; with 0660 or 0060
// membership of the device's group would help, so that group is expected.
INSTANTIATE_TEST_SUITE_P(Modes, RefusedDevice,
                         ::testing::Values(RefusalCase{"owner only", 0600, 0000, false},
                                           RefusalCase{"group may read and write", 0660, 0060, true}),
                         [](const ::testing::TestParamInfo<RefusalCase>& param) {
                           std::string name = param.param.name;
                           // GoogleTest allows only letters, digits and underscores in a test
                           // name, so "owner only" becomes "owner_only".
                           std::ranges::replace(name, ' ', '_');
                           return name;
                         });

TEST_F(LinkLibraryInterface, AUserWhoIsNotRootOpensClosesAndOpensTheSamePseudoTerminal) {
  // Exclusive mode stays with a pseudo-terminal while its other end is open:
  // unless the close releases it, every later open but root's finds it busy.
  const testsupport::UnprivilegedUser user;
  if (!user.unavailable().isEmpty()) GTEST_SKIP() << user.unavailable().toStdString();
  PseudoTerminal pty;
  ASSERT_TRUE(pty.isValid());
  // The device is handed to the helper's user, so permissions cannot be the reason for a failure
  // below.
  ASSERT_TRUE(user.hand(QString::fromLocal8Bit(pty.devicePath())));
  const QString helper = user.place(QStringLiteral(ZRVCLNK_OPEN_PORT_HELPER), QStringLiteral("open_port_helper"));
  const QString library = user.place(QStringLiteral(ZRVCLNK_LIBRARY_PATH), QStringLiteral("zrvCLNK.so"));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("ZRVCLNK_COM2"), QString::fromLocal8Bit(pty.devicePath()));
  environment.insert(QStringLiteral("ZRVCLNK_INI"), QStringLiteral("/nonexistent/zrvCLNK.ini"));
  // Three runs in a row, each opening, closing and opening again.
  for (int run = 1; run <= 3; ++run) {
    // A new process each time: only what the previous run left on the device can carry over,
    // nothing in the library's memory. The pseudo-terminal's master stays open here across all the
    // runs.
    QProcess opening;
    opening.setProcessEnvironment(environment);
    // The last argument asks for two opens; each gives a pair of lines, result then text, hence at
    // least four lines below.
    user.start(opening, helper, {library, QStringLiteral("1"), QStringLiteral("2")});
    ASSERT_TRUE(opening.waitForFinished(30000));
    ASSERT_EQ(opening.exitCode(), 0) << opening.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(opening.readAllStandardOutput()).split(u'\n');
    ASSERT_GE(lines.size(), 4) << run;
    // On success open returns the port's own index, so "1" is the port number here and not a yes.
    EXPECT_EQ(lines[0], QStringLiteral("1")) << "run " << run << ", first open: " << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("1")) << "run " << run << ", open after a close: " << lines[3].toStdString();
  }
}

// Drives the transport directly, because the C interface has no call that shows the gap floor. The
// device must be recognised as a pseudo-terminal for the larger floor to be chosen.
TEST(LinkFrameGap, APseudoTerminalKeepsTheFloorOfABurstyLink) {
  // Anything may be behind it: socat to a device server, a program that writes in chunks.
  PseudoTerminal pty;
  ASSERT_TRUE(pty.isValid());
  zrvclnk::PortSettings settings = zrvclnk::defaultSettings(0);
  settings.device = QString::fromLocal8Bit(pty.devicePath());
  zrvclnk::SerialTransport transport(settings);
  ASSERT_EQ(transport.open(zrvclnk::Deadline(zrvclnk::steadyTime(), zrvclnk::Duration(1000))), LinkError::None);
  EXPECT_EQ(transport.frameGapFloor(), zrvclnk::kBurstyLinkGapFloor);
  EXPECT_TRUE(zrvclnk::isPseudoTerminal(settings.device));
}

// The driver's low-latency mode as this process sees it through the port the
// library holds open; nothing when it does not say.
std::optional<bool> lowLatencyHeld(const QString& device) { return platform::lowLatencyOfOpenDevice(device); }

// EXPECT_FALSE on an optional asks whether it is empty: the driver must give no answer at all, and
// an answer of "off" would fail. The open has to succeed regardless.
TEST_F(LinkLibraryInterface, APseudoTerminalThatHasNoLowLatencyOpensAllTheSame) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.isValid());
  mapPort(1, pty.devicePath());
  EXPECT_EQ(lib.open(1), 1);
  EXPECT_FALSE(lowLatencyHeld(QString::fromLocal8Bit(pty.devicePath())));
}

// A real serial port, named by CTL_TEST_SERIAL_DEVICE (the test skips without
// it): the library sets the driver's low-latency mode while the port is open
// and puts back what it found; LowLatency=0 leaves the driver alone.
class LinkLowLatency : public LinkLibraryTest {
 protected:
  // The base SetUp goes first, since it clears the port mappings and would wipe out the one made
  // here. Switching the mode off gives the tests a known start and shows that the driver takes the
  // setting.
  void SetUp() override {
    LinkLibraryTest::SetUp();
    const char* device = std::getenv("CTL_TEST_SERIAL_DEVICE");
    if (device == nullptr || *device == 0) GTEST_SKIP() << "no CTL_TEST_SERIAL_DEVICE named";
    device_ = QString::fromLocal8Bit(device);
    mapPort(1, device);
    ASSERT_EQ(setFound(false), std::optional<bool>(false)) << "the driver of " << device << " takes no low latency";
  }
  // Sets the driver's mode by hand, as setserial does, and reads it back.
  std::optional<bool> setFound(bool on) const {
    // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the port
    // from becoming the process's controlling terminal. The tests call this only while the library
    // has the port closed.
    const int fd = ::open(QFile::encodeName(device_).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    serial_struct serial{};
    std::optional<bool> result;
    // The driver's whole record is read first, so writing it back changes one flag and nothing
    // else. It is then read again, and that second reading is the result; if any step fails the
    // result stays empty.
    if (::ioctl(fd, TIOCGSERIAL, &serial) == 0) {
      constexpr int kLowLatencyFlag = static_cast<int>(ASYNC_LOW_LATENCY);
      serial.flags = on ? serial.flags | kLowLatencyFlag : serial.flags & ~kLowLatencyFlag;
      if (::ioctl(fd, TIOCSSERIAL, &serial) == 0 && ::ioctl(fd, TIOCGSERIAL, &serial) == 0) {
        result = (serial.flags & kLowLatencyFlag) != 0;
      }
    }
    ::close(fd);
    return result;
  }
  void writeSettings(const char* text) const {
    // The file closes when this function returns, so the text is on disk before the test opens the
    // port.
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  QString device_;
};

TEST_F(LinkLowLatency, IsSetWhileOpenAndPutBackAtClose) {
  ASSERT_EQ(lib.open(1), 1);
  // Compared with a full optional, so a driver that gives no answer fails as well as one that says
  // "off".
  EXPECT_EQ(lowLatencyHeld(device_), std::optional<bool>(true));
  lib.close(1);
  EXPECT_EQ(setFound(false), std::optional<bool>(false));
  ASSERT_EQ(setFound(true), std::optional<bool>(true));
  ASSERT_EQ(lib.open(1), 1);
  lib.close(1);
  EXPECT_EQ(setFound(true), std::optional<bool>(true)) << "a mode found set stays set";
  // Leaves the driver with the mode off, as SetUp does at the start.
  setFound(false);
}

TEST_F(LinkLowLatency, IsLeftAloneWhenTheSettingsTurnItOff) {
  writeSettings("[COM2]\nLowLatency=0\n");
  ASSERT_EQ(lib.open(1), 1);
  // The mode reads "off", as SetUp left it, and not empty: the driver answers, and the library has
  // not touched it.
  EXPECT_EQ(lowLatencyHeld(device_), std::optional<bool>(false));
  lib.close(1);
}

// Two port numbers lead to one device. The second open is refused while the first holds it, leaves
// port 3 closed, and succeeds once port 2 has been closed.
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

// No port is opened: the rate comes from the mapping alone. With no mapping it is the default
// 9600, the number after the comma replaces that, and a tcp link gives 0 because the rate is not
// set at this end.
TEST_F(LinkLibraryInterface, BaudRateComesFromTheLinkAndADeviceServerHasNone) {
  EXPECT_EQ(lib.paramBaud(4), 9600U);
  mapPort(4, "/dev/ttyUSB7,57600");
  EXPECT_EQ(lib.paramBaud(4), 57600U);
  mapPort(4, "tcp:localhost:1");
  EXPECT_EQ(lib.paramBaud(4), 0U);
}

// The bad number is reported twice, by setPhone at once and again by open, so a program that
// ignores the first answer still cannot open the port as if no number had been given.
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
  // The master was made non-blocking above, as a read from an empty line would otherwise wait
  // forever. An empty line gives -1, hence "less than 1" and not "equal to 0".
  EXPECT_LT(::read(pty.master(), line.data(), line.size()), 1);
}

// A host that answers but has no listener on the port, and a name that cannot be resolved, get
// different codes. The .invalid domain is reserved, so the name never comes to exist.
TEST_F(LinkLibraryInterface, ADeviceServerThatIsNotThereIsRefused) {
  mapPort(5, "tcp:127.0.0.1:1");
  EXPECT_EQ(lib.open(5), toCode(LinkError::ConnectRefused));
  mapPort(5, "tcp:no-such-host.invalid:2000");
  EXPECT_EQ(lib.open(5), toCode(LinkError::HostNotFound));
}

}  // namespace
