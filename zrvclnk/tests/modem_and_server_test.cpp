// The links beyond a plain serial line, against ctlemu: dialling through its
// Hayes modem, and a serial device server (ser2net, a real one) in front of
// its pseudo-terminal.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <netinet/in.h>
#include <span>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/ini_file.h"
#include "tests/support/emulator_process.h"
#include "tests/support/flooding_server.h"
#include "wire/payloads.h"
#include "zrvclnk/link_error.h"
#include "zrvclnk/tests/loaded_link_library.h"

namespace {

using namespace std::chrono_literals;
using zrvclnk::LinkError;
using zrvclnk::toCode;

constexpr int kPort = 1;  // COM2
const wire::Bytes kAreaSize = wire::areaSizeRequest(33, wire::AreaJournalData);

class LinkBeyondSerial : public zrvclnk::testing::LinkLibraryTest {
 protected:
  void startEmulator(const QStringList& arguments) {
    ASSERT_TRUE(emulator_.start(arguments)) << emulator_.errorText().toStdString();
  }
  // Sends one small request and returns only the library's code, 0 for success; the answer's bytes
  // are dropped, as the callers only ask whether the exchange worked.
  std::int32_t askAreaSize() {
    std::array<std::uint8_t, 64> response{};
    std::uint16_t length = 0;
    return lib.request(kPort, kAreaSize.data(), static_cast<std::uint16_t>(kAreaSize.size()), response.data(), 64,
                       &length);
  }
  testsupport::EmulatorProcess emulator_;
};

// Writes the modem settings before any port is opened and starts the emulator as a modem. A test
// sets the telephone number before the open, because it is the open that dials.
class ModemLink : public LinkBeyondSerial {
 protected:
  void SetUp() override {
    LinkBeyondSerial::SetUp();
    // A short escape guard on both ends keeps the hang-up quick.
    platform::IniFile ini = platform::IniFile::load(settingsPath());
    ini.write(QStringLiteral("COM2"), QStringLiteral("ModemGuardTime"), QStringLiteral("200"));
    ini.write(QStringLiteral("COM2"), QStringLiteral("ConnectTimeout"), QStringLiteral("10"));
    ASSERT_TRUE(ini.save(settingsPath()));
  }
  // The guard time of 200 here matches the ModemGuardTime written in SetUp; the two ends must
  // agree for the escape before a hang-up to be recognised. --log makes the emulator print the
  // "modem <-" lines that the tests look for.
  void startModem(QStringList arguments = {}) {
    arguments << QStringLiteral("--modem") << QStringLiteral("--modem-connect-ms") << QStringLiteral("50")
              << QStringLiteral("--modem-guard-ms") << QStringLiteral("200") << QStringLiteral("--log");
    startEmulator(arguments);
    mapPort(kPort, emulator_.linkPath().toLocal8Bit());
  }
};

// Blanks, brackets and dashes are dropped before dialling, so "8 (495) 123-45-67" goes out as
// ATD84951234567. The request that follows shows the line carries data once the modem has
// connected.
TEST_F(ModemLink, DialsOnlyTheDialCharactersExchangesAndHangsUpOnClose) {
  startModem();
  lib.setPhone(kPort, "8 (495) 123-45-67");
  ASSERT_EQ(lib.open(kPort), kPort) << emulator_.errorLog().toStdString();
  EXPECT_TRUE(emulator_.errorLog().contains(QStringLiteral("modem <- ATD84951234567")))
      << emulator_.errorLog().toStdString();
  EXPECT_EQ(askAreaSize(), 0);
  EXPECT_EQ(lib.close(kPort), 0);
  // The emulator is another process and may log the command a little after close has returned, so
  // the test waits for the line to appear.
  EXPECT_TRUE(emulator_.waitForLog(QStringLiteral("modem <- ATH"))) << emulator_.errorLog().toStdString();
  EXPECT_EQ(lib.isOpen(kPort), 0);
}

// There is no close call here: setEvent with 1 has to hang up and close the port by itself.
TEST_F(ModemLink, TheEndOfTheProgramHangsUp) {
  startModem();
  lib.setPhone(kPort, "123");
  ASSERT_EQ(lib.open(kPort), kPort);
  lib.setEvent(kPort, 1);
  EXPECT_EQ(lib.isOpen(kPort), 0);
  EXPECT_TRUE(emulator_.waitForLog(QStringLiteral("modem <- ATH"))) << emulator_.errorLog().toStdString();
}

struct DialCase {
  const char* phone;
  LinkError expected;
};

void PrintTo(const DialCase& c, std::ostream* out) { *out << c.phone; }

class ModemDialResult : public ModemLink, public ::testing::WithParamInterface<DialCase> {};

// All three numbers are set up in the emulator every time, and the number dialled picks the
// outcome: 555 is busy, 777 gets no carrier and 999 no answer. A failed dial leaves the port
// closed and is not worth an automatic retry.
TEST_P(ModemDialResult, GivesItsOwnCode) {
  startModem({QStringLiteral("--modem-busy"), QStringLiteral("555"), QStringLiteral("--modem-no-carrier"),
              QStringLiteral("777"), QStringLiteral("--modem-no-answer"), QStringLiteral("999")});
  lib.setPhone(kPort, GetParam().phone);
  const std::int32_t result = lib.open(kPort);
  EXPECT_EQ(result, toCode(GetParam().expected)) << lib.err2str(result);
  EXPECT_NE(lib.chkErrType(result), 0);
  EXPECT_EQ(lib.isOpen(kPort), 0);
}

INSTANTIATE_TEST_SUITE_P(Results, ModemDialResult,
                         ::testing::Values(DialCase{"555", LinkError::ModemBusy},
                                           DialCase{"777", LinkError::ModemNoCarrier},
                                           DialCase{"999", LinkError::ModemNoAnswer}));

TEST_F(ModemLink, NoDialtoneGivesItsOwnCode) {
  startModem({QStringLiteral("--modem-no-dialtone")});
  lib.setPhone(kPort, "123");
  EXPECT_EQ(lib.open(kPort), toCode(LinkError::ModemNoDialtone));
}

// Punctuation used to write a number is dropped, but a semicolon would let a second command follow
// the dial string, so the whole number is refused. The log shows that not even the digits before
// it were dialled.
TEST_F(ModemLink, ANumberWithACommandInItNeverReachesTheModem) {
  startModem();
  lib.setPhone(kPort, "123;H");
  EXPECT_EQ(lib.open(kPort), toCode(LinkError::BadPhone));
  EXPECT_FALSE(emulator_.errorLog().contains(QStringLiteral("ATD"))) << emulator_.errorLog().toStdString();
}

TEST_F(ModemLink, ASilentModemIsReportedAsSuch) {
  startEmulator({});  // a controller, no modem: the init command gets no OK
  mapPort(kPort, emulator_.linkPath().toLocal8Bit());
  lib.setPhone(kPort, "123");
  EXPECT_EQ(lib.open(kPort), toCode(LinkError::ModemSilent));
}

// A TCP port on the loopback that nothing listens on now.
quint16 freeTcpPort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed structure leaves the port at 0, which tells the kernel to pick a free one;
  // getsockname then reads which it was. The port is free only at that moment, as nothing holds it
  // once the probe is closed.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  return ntohs(address.sin_port);
}

// Whether a socket listens on 127.0.0.1:port, from the kernel's table:
// probing with a connection would make ser2net open the line.
bool listening(quint16 port) {
  QFile table(QStringLiteral("/proc/net/tcp"));
  if (!table.open(QIODevice::ReadOnly)) return false;
  const QByteArray local = QByteArrayLiteral("0100007F:") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
  for (const QByteArray& line : table.readAll().split('\n')) {
    // simplified turns the table's padding into single spaces. Field 1 is then the local address,
    // field 3 the socket's state, and 0A means listening.
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() > 3 && fields[1] == local && fields[3] == "0A") return true;
  }
  return false;
}

// Puts ser2net between the library and the emulator: the library connects by TCP, and ser2net
// passes the bytes to the emulator's pseudo-terminal. startServer returns only once the TCP port
// is listening, so a test may open straight away.
class DeviceServerLink : public LinkBeyondSerial {
 protected:
  void startServer(const QStringList& emulatorArguments) {
    // The emulator comes first because the name of its pseudo-terminal goes into the server's
    // configuration.
    startEmulator(emulatorArguments);
    tcpPort_ = freeTcpPort();
    const QString config = folder_.filePath(QStringLiteral("ser2net.yaml"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("connection: &line\n"
                              "  accepter: tcp,127.0.0.1,%1\n"
                              "  connector: serialdev,%2,9600n81,local\n")
                   .arg(tcpPort_)
                   .arg(emulator_.readyName())
                   .toUtf8());
    // Closing flushes the file before ser2net starts and reads it.
    file.close();
    // Errors and normal output come through one channel, so readAll below shows whatever the
    // server had to say.
    server_.setProcessChannelMode(QProcess::MergedChannels);
    // -n keeps ser2net in the foreground; if it went to the background, QProcess would lose sight
    // of it and could not stop it.
    server_.start(QStringLiteral("ser2net"), {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-c"), config,
                                              QStringLiteral("-P"), folder_.filePath(QStringLiteral("ser2net.pid"))});
    ASSERT_TRUE(server_.waitForStarted(10000)) << "ser2net: " << server_.errorString().toStdString();
    const QDeadlineTimer deadline(10000);
    while (!listening(tcpPort_)) {
      ASSERT_FALSE(deadline.hasExpired()) << server_.readAll().toStdString();
      // A server that has died, over a bad configuration for example, ends the wait at once and
      // not after the ten seconds.
      ASSERT_EQ(server_.state(), QProcess::Running) << server_.readAll().toStdString();
      std::this_thread::sleep_for(10ms);
    }
    mapPort(kPort, QByteArrayLiteral("tcp:127.0.0.1:") + QByteArray::number(tcpPort_));
  }
  void TearDown() override {
    // The library lets go of the port first, while the server is still there to take the
    // disconnect.
    LinkBeyondSerial::TearDown();
    server_.terminate();
    // A server that ignores the polite request for ten seconds is killed, and the last wait
    // collects it before the QProcess is destroyed.
    if (!server_.waitForFinished(10000)) server_.kill();
    server_.waitForFinished();
  }

  QTemporaryDir folder_;
  QProcess server_;
  quint16 tcpPort_ = 0;
};

TEST_F(DeviceServerLink, ExchangesPassThroughSer2net) {
  startServer({QStringLiteral("--journal-records"), QStringLiteral("100")});
  ASSERT_EQ(lib.open(kPort), kPort);
  EXPECT_EQ(lib.paramBaud(kPort), 0U);
  std::array<std::uint8_t, wire::kMaxPayload> response{};
  std::uint16_t length = 0;
  ASSERT_EQ(lib.request(kPort, kAreaSize.data(), static_cast<std::uint16_t>(kAreaSize.size()), response.data(),
                        wire::kMaxPayload, &length),
            0);
  const auto sizeAnswer = std::span<const std::uint8_t>(response).first(length);
  ASSERT_EQ(wire::checkAnswer(kAreaSize, sizeAnswer), wire::AnswerFault::None);
  // One hundred journal records come to 2100 bytes, 21 bytes a record.
  EXPECT_EQ(wire::answerAreaSize(sizeAnswer), 2100u);
  const wire::Bytes portion = wire::portionRequest(33, wire::AreaFlashSystem, 1024, 0);
  ASSERT_EQ(lib.request(kPort, portion.data(), static_cast<std::uint16_t>(portion.size()), response.data(),
                        wire::kMaxPayload, &length),
            0);
  EXPECT_EQ(wire::checkAnswer(portion, std::span<const std::uint8_t>(response).first(length)),
            wire::AnswerFault::None);
  // A portion's answer is its header, kPortionDataOffset bytes long, followed by the 1024 bytes
  // asked for.
  EXPECT_EQ(length, wire::kPortionDataOffset + 1024);
  lib.close(kPort);
  EXPECT_EQ(lib.isOpen(kPort), 0);
}

// The open succeeds because the server accepts the connection; the silence behind it shows only
// when a request is sent. It counts as line trouble, so chkErrType gives 0 and the program may try
// again.
TEST_F(DeviceServerLink, ASilentControllerBehindTheServerTimesOut) {
  startServer({QStringLiteral("--silent-object"), QStringLiteral("2817")});
  ASSERT_EQ(lib.open(kPort), kPort);
  const std::int32_t result = askAreaSize();
  EXPECT_EQ(result, toCode(LinkError::Timeout));
  EXPECT_EQ(lib.chkErrType(result), 0);
}

// Waiting for a quiet line would never end here, so each request must give up by itself with an
// error that allows a retry. Three in a row show that the port stays usable after such a failure.
TEST_F(LinkBeyondSerial, ADeviceServerThatNeverStopsSendingCannotHoldARequest) {
  // Headers of the largest frame, without a pause: the line is never silent.
  testsupport::FloodingServer server(testsupport::kLargestFrameHeader);
  ASSERT_TRUE(server.isListening());
  mapPort(kPort, server.linkAddress().toLocal8Bit() + ",115200");
  ASSERT_EQ(lib.open(kPort), kPort);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::int32_t result = askAreaSize();
    // Either code is accepted, as both are line trouble and both allow a retry.
    EXPECT_TRUE(result == toCode(LinkError::Checksum) || result == toCode(LinkError::Noise)) << result;
    EXPECT_EQ(lib.chkErrType(result), 0) << "another attempt may go out";
  }
  // Shows that requests were really sent and did not fail before reaching the line.
  EXPECT_GT(server.bytesReceived(), 0U);
  lib.close(kPort);
}

// The first exchange proves the line worked, so the later error comes from the server's end. A
// closed connection is told apart from silence: LineCut is not worth a retry, unlike Timeout.
TEST_F(DeviceServerLink, AServerThatGoesAwayCutsTheLine) {
  startServer({});
  ASSERT_EQ(lib.open(kPort), kPort);
  ASSERT_EQ(askAreaSize(), 0);
  server_.terminate();
  // The server must be gone before the next request, or that request could still be answered.
  ASSERT_TRUE(server_.waitForFinished(10000));
  const std::int32_t result = askAreaSize();
  EXPECT_EQ(result, toCode(LinkError::LineCut)) << lib.err2str(result);
  EXPECT_NE(lib.chkErrType(result), 0);
}

}  // namespace
