/*
 * Checks how port settings are parsed, defaulted, written back and overridden. Link addresses are
 * tested as bare text, while the settings tests go through an ini file in a temporary folder,
 * loaded as the library would load it. The override tests set an environment variable of the
 * process and remove it at the end. Several tests compare whole PortSettings values, so a field
 * added to that struct is covered by them too. The expected device names are those of a POSIX
 * system.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/ini_file.h"
#include "link/port_settings.h"

namespace {

using linklib::LinkKind;
using linklib::PortSettings;
using linklib::Parity;

// A refused address needs only its text and false; the remaining fields are then not looked at.
struct AddressCase {
  const char* text = "";
  bool valid = false;
  LinkKind kind = LinkKind::Serial;
  const char* deviceOrHost = "";
  quint16 tcpPort = 0;
  unsigned baud = 0;  // 0: none given
};

// Makes a failure show the address text instead of the raw bytes of the struct.
void PrintTo(const AddressCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class LinkAddressParsing : public ::testing::TestWithParam<AddressCase> {};

TEST_P(LinkAddressParsing, ReadsDevicesServersAndRates) {
  const AddressCase c = GetParam();
  const auto address = linklib::parseLinkAddress(QString::fromUtf8(c.text));
  // The check must stop the test on a mismatch, because the lines below dereference the optional.
  ASSERT_EQ(address.has_value(), c.valid) << c.text;
  if (!c.valid) return;
  EXPECT_EQ(address->kind, c.kind);
  // Only the field that belongs to the kind is compared: the device path for a serial link, the
  // host for a server.
  EXPECT_EQ(c.kind == LinkKind::Serial ? address->device : address->host, QString::fromUtf8(c.deviceOrHost));
  EXPECT_EQ(address->tcpPort, c.tcpPort);
  EXPECT_EQ(address->baud.value_or(0), c.baud);
}

// Spaces around the address and the rate are dropped, "tcp" may be in capitals, and the brackets
// of an IPv6 host are not part of the result. A bad rate refuses the whole address:
// "/dev/ttyS0,12345" is not read as the device without a rate. TCP port 0 and 70000, which is
// above 65535, are refused as well.
INSTANTIATE_TEST_SUITE_P(
    Addresses, LinkAddressParsing,
    ::testing::Values(AddressCase{"/dev/ttyUSB0", true, LinkKind::Serial, "/dev/ttyUSB0", 0, 0},
                      AddressCase{"/dev/ttyUSB0,19200", true, LinkKind::Serial, "/dev/ttyUSB0", 0, 19200},
                      AddressCase{" /dev/pts/7 , 115200 ", true, LinkKind::Serial, "/dev/pts/7", 0, 115200},
                      AddressCase{"tcp:localhost:2000", true, LinkKind::Tcp, "localhost", 2000, 0},
                      AddressCase{"TCP:10.0.0.5:4001,9600", true, LinkKind::Tcp, "10.0.0.5", 4001, 9600},
                      AddressCase{"tcp:[::1]:2000", true, LinkKind::Tcp, "::1", 2000, 0},
                      AddressCase{"/dev/ttyS0,12345", false}, AddressCase{"/dev/ttyS0,fast", false},
                      AddressCase{"ttyS0", false}, AddressCase{"", false}, AddressCase{"/", false},
                      AddressCase{"tcp:host", false}, AddressCase{"tcp::2000", false},
                      AddressCase{"tcp:host:0", false}, AddressCase{"tcp:host:70000", false},
                      AddressCase{"tcp:ho st:2000", false}, AddressCase{"tcp:[::1:2000", false}));

class SettingsFile : public ::testing::Test {
 protected:
  // Each call rewrites the same file, so a test has one file at a time. The file is closed before
  // loading so that buffered text reaches the disk. EXPECT is used because ASSERT cannot stand in
  // a function that returns a value.
  platform::IniFile load(const QByteArray& contents) {
    const QString path = dir_.filePath(QStringLiteral("zrvCLNK.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    return platform::IniFile::load(path);
  }
  QTemporaryDir dir_;
};

TEST_F(SettingsFile, MissingSectionGivesTheDefaultsOfThePort) {
  const PortSettings settings = linklib::readPortSettings(load(""), 2);
  EXPECT_EQ(settings.kind, LinkKind::Serial);
  // Index 2 is COM3 to the user but ttyS2 to the system, which counts from 0.
  EXPECT_EQ(settings.device, QStringLiteral("/dev/ttyS2"));
  EXPECT_EQ(settings.baud, 9600U);
  EXPECT_EQ(settings.dataBits, 8);
  EXPECT_EQ(settings.parity, Parity::None);
  EXPECT_EQ(settings.stopBits, 1);
  EXPECT_EQ(settings.responseTimeout.count(), 1000);
}

TEST_F(SettingsFile, GarbageValuesFallBackOneByOne) {
  const platform::IniFile ini = load(
      "[COM1]\nDevice=not a path\nBaud=fast\nDataBits=9\nParity=Q\nStopBits=3\nResponseTimeout=-5\n"
      "ModemInit=ATZ\x01\nConnectTimeout=0\nModemGuardTime=x\nFrameGap=5\nLowLatency=yes\n"
      "[COM2]\nDevice=/dev/ttyUSB1\nBaud=19200\nDataBits=7\nParity=even\nStopBits=2\nResponseTimeout=300\n"
      "ModemInit=AT&F\nConnectTimeout=45\nModemGuardTime=200\nFrameGap=400\nLowLatency=0\n\xff\xfe garbage line\n");
  const PortSettings defaults = linklib::defaultSettings(0);
  // The comparison covers every field, so each bad value must give way to its default, and the
  // unreadable rate must not count as given. FrameGap=5 is a number but is not accepted, while 400
  // is below.
  EXPECT_EQ(linklib::readPortSettings(ini, 0), defaults);

  const PortSettings second = linklib::readPortSettings(ini, 1);
  EXPECT_EQ(second.device, QStringLiteral("/dev/ttyUSB1"));
  EXPECT_EQ(second.baud, 19200U);
  EXPECT_TRUE(second.baudGiven);
  EXPECT_EQ(second.dataBits, 7);
  EXPECT_EQ(second.parity, Parity::Even);
  EXPECT_EQ(second.stopBits, 2);
  EXPECT_EQ(second.responseTimeout.count(), 300);
  EXPECT_EQ(second.modemInit, QStringLiteral("AT&F"));
  // ConnectTimeout is written in seconds, so 45 becomes 45000 ms; the response timeout, guard time
  // and frame gap are in milliseconds already.
  EXPECT_EQ(second.connectTimeout.count(), 45000);
  EXPECT_EQ(second.modemGuardTime.count(), 200);
  EXPECT_EQ(second.frameGap.count(), 400);
  EXPECT_FALSE(second.lowLatency);
}

TEST_F(SettingsFile, DeviceServerHasNoRateUnlessOneIsGiven) {
  const platform::IniFile ini = load("[COM3]\nDevice=tcp:server:4001\n[COM4]\nDevice=tcp:server:4002\nBaud=38400\n");
  const PortSettings third = linklib::readPortSettings(ini, 2);
  EXPECT_EQ(third.kind, LinkKind::Tcp);
  EXPECT_EQ(third.host, QStringLiteral("server"));
  EXPECT_EQ(third.tcpPort, 4001);
  // The usual default of 9600 does not apply to a device server: 0 records that its rate is
  // unknown, and baudGiven stays false.
  EXPECT_EQ(third.baud, 0U);
  EXPECT_FALSE(third.baudGiven);
  EXPECT_EQ(linklib::readPortSettings(ini, 3).baud, 38400U);
  EXPECT_TRUE(linklib::readPortSettings(ini, 3).baudGiven);
}

TEST_F(SettingsFile, WrittenSettingsReadBackTheSame) {
  platform::IniFile ini = load("");
  PortSettings settings = linklib::defaultSettings(5);
  settings.kind = LinkKind::Tcp;
  settings.host = QStringLiteral("::1");
  settings.tcpPort = 3000;
  settings.baud = 0;
  settings.parity = Parity::Odd;
  settings.stopBits = 2;
  settings.responseTimeout = linklib::Milliseconds(1500);
  settings.modemInit = QStringLiteral("AT&FE0");
  settings.frameGap = linklib::Milliseconds(250);
  // A TCP address read back carries no device path, so the default /dev/ttyS5 left in place would
  // make the comparison fail.
  settings.device.clear();
  linklib::writePortSettings(ini, 5, settings);
  EXPECT_EQ(linklib::readPortSettings(ini, 5), settings);
}

TEST_F(SettingsFile, LowLatencyIsWrittenOnlyWhenItWasTurnedOff) {
  platform::IniFile ini = load("[COM2]\nDevice=/dev/ttyUSB0\n");
  PortSettings settings = linklib::readPortSettings(ini, 1);
  EXPECT_TRUE(settings.lowLatency);
  linklib::writePortSettings(ini, 1, settings);
  // The default is not written, so a file that never mentioned the key stays without it.
  EXPECT_TRUE(ini.read(QStringLiteral("COM2"), QStringLiteral("LowLatency"), QString()).isEmpty());
  settings.lowLatency = false;
  linklib::writePortSettings(ini, 1, settings);
  EXPECT_EQ(ini.read(QStringLiteral("COM2"), QStringLiteral("LowLatency"), QString()), QStringLiteral("0"));
  settings.lowLatency = true;
  // The key now holds 0. Leaving it alone, as for a file without the key, would read back as off.
  linklib::writePortSettings(ini, 1, settings);
  EXPECT_TRUE(linklib::readPortSettings(ini, 1).lowLatency) << "turned on again, the file says so";
}

TEST(PortNames, AreCom1ToCom16AsWritten) {
  EXPECT_EQ(linklib::portName(0), QStringLiteral("COM1"));
  EXPECT_EQ(linklib::portFromName(QStringLiteral("COM16")), 15);
  EXPECT_EQ(linklib::overrideVariable(1), QByteArray("ZRVCLNK_COM2"));
  // The match is exact: a number outside 1 to 16, lower case, a leading zero or a leading space
  // all give nothing.
  for (const char* name : {"COM0", "COM17", "com2", "COM02", " COM2", "COM", ""}) {
    EXPECT_FALSE(linklib::portFromName(QString::fromLatin1(name))) << name;
  }
}

TEST(LinkOverride, ReplacesTheAddressAndTheRateWhenGiven) {
  PortSettings file = linklib::defaultSettings(1);
  // The rate is set directly and baudGiven is left false, so the checks below can tell whether the
  // override itself set the flag.
  file.baud = 19200;
  file.responseTimeout = linklib::Milliseconds(700);

  ::setenv("ZRVCLNK_COM2", "/dev/pts/9", 1);
  PortSettings settings = linklib::withOverride(file, 1);
  EXPECT_EQ(settings.device, QStringLiteral("/dev/pts/9"));
  // An override with no rate replaces the device and keeps the file's 19200 and its timeouts.
  EXPECT_EQ(settings.baud, 19200U);
  EXPECT_FALSE(settings.baudGiven);
  EXPECT_EQ(settings.responseTimeout.count(), 700);

  ::setenv("ZRVCLNK_COM2", "/dev/ttyUSB0,115200", 1);
  EXPECT_EQ(linklib::withOverride(file, 1).baud, 115200U);
  EXPECT_TRUE(linklib::withOverride(file, 1).baudGiven);

  ::setenv("ZRVCLNK_COM2", "tcp:localhost:2000", 1);
  settings = linklib::withOverride(file, 1);
  EXPECT_EQ(settings.kind, LinkKind::Tcp);
  // The file's 19200 belonged to a serial device and is not carried over to a server.
  EXPECT_EQ(settings.baud, 0U);

  ::setenv("ZRVCLNK_COM2", "nonsense", 1);
  // An override that does not parse is ignored as a whole and changes no field.
  EXPECT_EQ(linklib::withOverride(file, 1), file);
  EXPECT_EQ(linklib::withOverride(file, 0), file);
  ::unsetenv("ZRVCLNK_COM2");
}

}  // namespace
