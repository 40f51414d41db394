// The real library against the controller emulator ctlemu on a real
// pseudo-terminal: every function code, the answers' sizes, each fault of the
// line and of the controller with its code and retry class, and the modem.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <array>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/emulator_process.h"
#include "wire/bytes.h"
#include "wire/objects.h"
#include "wire/payloads.h"
#include "zrvclnk/link_error.h"
#include "zrvclnk/tests/loaded_link_library.h"

namespace {

using zrvclnk::LinkError;
using zrvclnk::toCode;
using wire::Bytes;

// The index counts from 0, while the settings section and the mapping variable use the COM number,
// one higher.
constexpr int kPort = 1;  // COM2
constexpr std::uint8_t kNet = 33;

Bytes areaSize(std::uint16_t area) { return wire::areaSizeRequest(kNet, area); }
Bytes objectRead(std::uint16_t object, std::uint16_t length) { return wire::objectReadRequest(kNet, object, length); }
// The count comes before the offset: portion(kJournalData, 100, 21) asks for 100 bytes starting at
// byte 21.
Bytes portion(std::uint16_t area, std::uint16_t count, std::uint32_t offset) {
  return wire::portionRequest(kNet, area, count, offset);
}
Bytes objectWrite(std::uint16_t object, const Bytes& data) { return wire::objectWriteRequest(kNet, object, data); }

// 19.12.2001 09:05:07, a Wednesday.
const Bytes kClockWrite = objectWrite(wire::ObjDateTime, {0x07, 0x05, 0x09, 0x13, 0x0C, 0xD1, 0x07, 0x03});
constexpr std::uint16_t kJournalData = wire::AreaJournalData;
// The emulator options take object and area numbers in decimal. The 3074 given to --silent-object
// is this object, 0x0C02, so the two have to change together.
constexpr std::uint16_t kClock = wire::ObjDateTime;
constexpr std::uint16_t kClockSize = wire::ControllerDateTime::Size;

class EmulatorLink : public zrvclnk::testing::LinkLibraryTest {
 protected:
  // The port is mapped to the emulator's terminal only after the emulator has started, because the
  // link path comes from the running process. A failed ASSERT leaves just this helper, and the
  // calling test goes on to its own checks.
  void startEmulator(const QStringList& arguments) {
    ASSERT_TRUE(emulator_.start(arguments)) << emulator_.errorText().toStdString();
    mapPort(kPort, emulator_.linkPath().toLocal8Bit());
  }
  void openLink(const QStringList& arguments = {}) {
    startEmulator(arguments);
    ASSERT_EQ(lib.open(kPort), kPort);
  }

  // The result of one request; the answer is in answer().
  std::int32_t send(const Bytes& request, std::uint16_t capacity = wire::kMaxPayload) {
    // The buffer and the length are filled with marker values before each request. An answer left
    // from an earlier call cannot pass for a new one, and a test can see which bytes the library
    // did not touch.
    buffer_.fill(0xEE);
    length_ = 0xBEEF;
    return lib.request(kPort, request.data(), static_cast<std::uint16_t>(request.size()), buffer_.data(), capacity,
                       &length_);
  }
  // Valid only after a send() that set the length: the marker 0xBEEF is far beyond the end of the
  // buffer.
  Bytes answer() const { return Bytes(buffer_.begin(), buffer_.begin() + length_); }

  testsupport::EmulatorProcess emulator_;
  // Has to be at least as large as any capacity passed to send(). The part beyond a smaller
  // capacity shows whether the library wrote too far.
  std::array<std::uint8_t, 1200> buffer_{};
  std::uint16_t length_ = 0;
};

TEST_F(EmulatorLink, OpensAndClosesAndSaysWhichItIs) {
  startEmulator({});
  EXPECT_EQ(lib.isOpen(kPort), 0);
  EXPECT_EQ(lib.open(kPort), kPort);
  EXPECT_EQ(lib.isOpen(kPort), 1);
  // Opening an open port gives its index again, and closing a closed one below gives 0, so callers
  // may repeat either call. A request on a closed port still sets the length, to 0.
  EXPECT_EQ(lib.open(kPort), kPort);
  EXPECT_EQ(lib.close(kPort), 0);
  EXPECT_EQ(lib.isOpen(kPort), 0);
  EXPECT_EQ(lib.close(kPort), 0);
  EXPECT_EQ(send(areaSize(kJournalData)), toCode(LinkError::NotOpen));
  EXPECT_EQ(length_, 0);
}

// The journal is set to 100 records, so its area is 2100 bytes and the portion of 100 bytes at
// offset 21 lies inside it. The area size answer begins with the request itself, and a write is
// answered with the head of its request, without the data.
TEST_F(EmulatorLink, EveryFunctionCodeGetsItsAnswer) {
  openLink({QStringLiteral("--journal-records"), QStringLiteral("100")});

  ASSERT_EQ(send(areaSize(kJournalData)), 0);
  EXPECT_EQ(length_, wire::kAreaSizeAnswerLength);
  EXPECT_EQ(Bytes(buffer_.begin(), buffer_.begin() + wire::kAreaSizeRequestLength), areaSize(kJournalData));
  EXPECT_EQ(wire::answerAreaSize(answer()), 2100u);  // 100 records of 21 bytes

  ASSERT_EQ(send(objectRead(kClock, kClockSize)), 0);
  EXPECT_EQ(length_, wire::kObjectDataOffset + kClockSize);
  EXPECT_EQ(wire::answerCount(answer()), kClockSize);

  ASSERT_EQ(send(portion(kJournalData, 100, 21)), 0);
  EXPECT_EQ(length_, wire::kPortionDataOffset + 100);
  EXPECT_EQ(wire::answerCount(answer()), 100);

  ASSERT_EQ(send(kClockWrite), 0);
  EXPECT_EQ(answer(), Bytes(kClockWrite.begin(), kClockWrite.begin() + wire::kObjectHeadLength));
}

TEST_F(EmulatorLink, AnswersHaveTheSizeAskedUpToTheLargestFrame) {
  openLink();
  // The sizes run from a single byte to the largest portion, so both ends of the allowed range are
  // covered. The length reported is the data plus the head in front of it, while the count inside
  // the answer is the data alone.
  for (const std::uint16_t count : {std::uint16_t{1}, std::uint16_t{16}, std::uint16_t{1000}, std::uint16_t{1024},
                                    wire::kMaxPortionData}) {
    ASSERT_EQ(send(portion(wire::AreaFlashSystem, count, 0x100)), 0) << count;
    EXPECT_EQ(length_, wire::kPortionDataOffset + count);
    EXPECT_EQ(wire::answerCount(answer()), count);
  }
  for (const std::uint16_t length : {std::uint16_t{4}, std::uint16_t{64}, wire::kMaxObjectData}) {
    ASSERT_EQ(send(objectRead(256, length)), 0) << length;
    EXPECT_EQ(length_, wire::kObjectDataOffset + length);
  }
}

TEST_F(EmulatorLink, AnAnswerLargerThanTheBufferIsRefusedWithoutWritingPastIt) {
  openLink();
  // The capacity covers the whole answer, head included. Only the bytes from 100 on must stay
  // untouched here; nothing is claimed about those below. The error is not worth retrying, as the
  // same request would meet the same buffer.
  EXPECT_EQ(send(portion(wire::AreaFlashSystem, 1024, 0), 100), toCode(LinkError::AnswerTooLarge));
  EXPECT_EQ(length_, 0);
  for (std::size_t i = 100; i < buffer_.size(); ++i) ASSERT_EQ(buffer_[i], 0xEE) << i;
  EXPECT_NE(lib.chkErrType(toCode(LinkError::AnswerTooLarge)), 0);
  // The link is fine for the next request.
  EXPECT_EQ(send(portion(wire::AreaFlashSystem, 90, 0), 100), 0);
}

TEST_F(EmulatorLink, AnswersFromAnotherNetworkNumberAreIgnored) {
  openLink({QStringLiteral("--wrong-address-rate"), QStringLiteral("1")});
  const std::int32_t result = send(areaSize(kJournalData));
  // An answer from a foreign number has its own code, distinct from silence, and is worth a retry.
  // No byte of it may reach the caller's buffer, not even within the capacity.
  EXPECT_EQ(result, toCode(LinkError::WrongAddress));
  EXPECT_EQ(lib.chkErrType(result), 0);
  EXPECT_EQ(length_, 0);
  for (std::size_t i = 0; i < buffer_.size(); ++i) ASSERT_EQ(buffer_[i], 0xEE) << i;
}

TEST_F(EmulatorLink, AFrameWithTheWrongNetworkNumberGetsNoAnswerAtAll) {
  openLink({QStringLiteral("--net"), QStringLiteral("34")});
  Bytes request = areaSize(kJournalData);
  EXPECT_EQ(send(request), toCode(LinkError::Timeout));
  // The network number travels in each request, so changing this one byte reaches the other
  // controller over the same open link. The answer carries that number too.
  request[wire::kNetworkOffset] = 34;
  EXPECT_EQ(send(request), 0);
  EXPECT_EQ(buffer_[wire::kNetworkOffset], 34);
}

// One fault and what the library must make of it. The fault comes either from an emulator option
// or, with no arguments, from a request the controller refuses.
struct FaultCase {
  const char* name;
  QStringList arguments;
  Bytes request;
  std::vector<LinkError> expected;  // any of these
  bool worthRetrying;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// Takes the parameter through WithParamInterface because EmulatorLink is already a test fixture;
// TestWithParam would bring in a second test base.
class EmulatorFault : public EmulatorLink, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(EmulatorFault, GivesItsCodeAndRetryClass) {
  const FaultCase& c = GetParam();
  openLink(c.arguments);
  const std::int32_t result = send(c.request);
  EXPECT_TRUE(std::ranges::any_of(c.expected, [result](LinkError e) { return toCode(e) == result; }))
      << result << " " << lib.err2str(result);
  // A result of 0 from chkErrType means that the same request is worth sending again. The length
  // must be 0 for every fault, also for refusals, where the controller did answer.
  EXPECT_EQ(lib.chkErrType(result) == 0, c.worthRetrying);
  EXPECT_EQ(length_, 0);
}

// A rate of 1 makes the fault strike at the first answer, so one request is enough. Silence,
// damage and noise can pass and are worth a retry; a refusal would be repeated for the same
// request, and a cut line needs a new open. The bad length is one byte less than the clock's 8.
INSTANTIATE_TEST_SUITE_P(
    Faults, EmulatorFault,
    ::testing::Values(
        FaultCase{"silence", {QStringLiteral("--silent-object"), QStringLiteral("3074")},
                  objectRead(kClock, kClockSize), {LinkError::Timeout}, true},
        FaultCase{"dropped answer", {QStringLiteral("--drop-rate"), QStringLiteral("1")}, areaSize(kJournalData),
                  {LinkError::Timeout}, true},
        // A damaged byte in the frame's header leaves no frame to check: noise.
        FaultCase{"damaged answer", {QStringLiteral("--corrupt-rate"), QStringLiteral("1")},
                  objectRead(kClock, kClockSize), {LinkError::Checksum, LinkError::Noise}, true},
        FaultCase{"unknown object", {}, areaSize(0x1234), {LinkError::RefusedObject}, false},
        FaultCase{"bad offset", {}, portion(wire::AreaJournalHeader, 16, 0x7FFFFFFF), {LinkError::RefusedOffset},
                  false},
        FaultCase{"unknown function", {}, Bytes{kNet, 9, 0, 0}, {LinkError::RefusedFunction}, false},
        FaultCase{"bad length", {}, objectRead(kClock, kClockSize - 1), {LinkError::RefusedLength}, false},
        FaultCase{"read-only object", {}, objectWrite(wire::ObjPower, {0}), {LinkError::RefusedWrite}, false},
        FaultCase{"line cut", {QStringLiteral("--cut-after-bytes"), QStringLiteral("3")}, areaSize(kJournalData),
                  {LinkError::LineCut}, false}),
    [](const ::testing::TestParamInfo<FaultCase>& param) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "read-only
      // object" becomes read_only_object. The names also have to stay distinct after the
      // replacement.
      std::string name = param.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

TEST_F(EmulatorLink, OnANoisyLineEveryAnswerReportedGoodIsTheControllersOwn) {
  // Random FLASH contents: start bytes and frame-like runs in the data too.
  Bytes flash(32 * 1024);
  // The fixed seed gives the same contents in each run, so a failure at some offset can be
  // repeated.
  std::mt19937 random(11);
  std::ranges::generate(flash, [&random] { return static_cast<std::uint8_t>(random()); });
  const QString flashPath = emulator_.temporaryPath(QStringLiteral("flash.bin"));
  QFile file(flashPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(reinterpret_cast<const char*>(flash.data()), static_cast<qint64>(flash.size())),
            static_cast<qint64>(flash.size()));
  // Closing writes out what QFile still holds in its own buffer, and has to happen before the
  // emulator reads the file.
  file.close();
  // A short response time keeps the dropped and readdressed answers quick.
  QFile settings(settingsPath());
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
  // The section is that of port index 1. The file has to be complete before the open below, which
  // is to use the shorter time.
  settings.write("[COM2]\nResponseTimeout=250\n");
  settings.close();
  ASSERT_TRUE(emulator_.start({QStringLiteral("--flash-file"), flashPath, QStringLiteral("--corrupt-rate"),
                               QStringLiteral("0.3"), QStringLiteral("--wrong-address-rate"), QStringLiteral("0.1"),
                               QStringLiteral("--drop-rate"), QStringLiteral("0.05"), QStringLiteral("--seed"),
                               QStringLiteral("5")}))
      << emulator_.errorText().toStdString();
  // The rate after the comma belongs to the mapping and is given here because the emulator's path
  // names only the terminal.
  mapPort(kPort, emulator_.linkPath().toLocal8Bit() + ",115200");
  ASSERT_EQ(lib.open(kPort), kPort);

  // Counts the failed tries by result code. It is used at the end to show that the faults really
  // occurred, without which the test would prove nothing.
  std::map<std::int32_t, int> failures;
  int portions = 0;
  std::uint32_t offset = 0;
  for (std::uint16_t count = 1; offset < flash.size();
       count = static_cast<std::uint16_t>(count * 7 % wire::kMaxPortionData + 1)) {
    // Counts go 1, 8, 57, 400 and so on, wrapped to stay between 1 and the largest portion, so
    // that many sizes meet the faults. The last one is cut to what remains, which brings the
    // offset exactly to the end and stops the loop.
    count = static_cast<std::uint16_t>(std::min<std::size_t>(count, flash.size() - offset));
    std::int32_t result = 0;
    for (int attempt = 0; attempt < 30; ++attempt) {
      result = send(portion(wire::AreaFlashSystem, count, offset));
      if (result == 0) break;
      // Every failure on this line must be of the kind worth retrying and must report no length.
      // Any other code ends the test at once instead of using up the tries.
      ASSERT_EQ(lib.chkErrType(result), 0) << result;
      ASSERT_EQ(length_, 0);
      ++failures[result];
    }
    ASSERT_EQ(result, 0) << "portion at " << offset;
    const Bytes request = portion(wire::AreaFlashSystem, count, offset);
    // The expected answer is built from the request and the same slice of the file, so the head,
    // the count and each data byte are compared. A damaged answer reported as good would show
    // here.
    ASSERT_EQ(answer(), wire::portionAnswer(request, std::span(flash).subspan(offset, count)))
        << "portion at " << offset;
    offset += count;
    ++portions;
  }
  // The faults did strike, each with its code.
  EXPECT_GT(failures[toCode(LinkError::Checksum)], 0);
  // Looking up a code that never occurred adds it with 0, so it fails here and still appears in
  // the printed line below.
  EXPECT_GT(failures[toCode(LinkError::WrongAddress)], 0);
  EXPECT_GT(failures[toCode(LinkError::Timeout)], 0);
  std::cout << "  " << portions << " portions;";
  for (const auto& [code, count] : failures) std::cout << " " << code << ": " << count;
  std::cout << "\n";
}

// The link's waits follow what it measures; a controller that is slow, a
// line that is long, or a controller that becomes slow mid-read is read as
// before. Every portion is tried as ctltool tries it: a series of ten.
class LearntTimingOnALine : public EmulatorLink {
 protected:
  struct Read {
    std::map<std::int32_t, int> failures;
  };

  // Starts the controller serving a FLASH area of `size` random bytes, on a
  // line held at 115200 baud.
  void serveFlash(std::uint32_t size, QStringList arguments) {
    // The size also serves as the seed, so each size has its own repeatable contents.
    flash_.resize(size);
    std::mt19937 random(size);
    std::ranges::generate(flash_, [&random] { return static_cast<std::uint8_t>(random()); });
    const QString path = emulator_.temporaryPath(QStringLiteral("flash.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(reinterpret_cast<const char*>(flash_.data()), static_cast<qint64>(size)),
              static_cast<qint64>(size));
    file.close();
    // The emulator is told its rate here and the library is told the same rate in the mapping
    // below. The two have to agree, since a pseudo-terminal does not slow the bytes down by
    // itself.
    startEmulator(arguments << QStringLiteral("--flash-file") << path << QStringLiteral("--baud")
                            << QStringLiteral("115200"));
    mapPort(kPort, emulator_.linkPath().toLocal8Bit() + ",115200");
    ASSERT_EQ(lib.open(kPort), kPort);
  }

  // Reads the FLASH area in portions of `count`, each byte compared.
  Read readFlash(std::uint16_t count) {
    Read read;
    const auto size = static_cast<std::uint32_t>(flash_.size());
    // There is no cut at the end, so the area has to be a whole multiple of the count. The tests
    // use 4096 by 512 and 2048 by 256, eight portions each.
    for (std::uint32_t offset = 0; offset < size; offset += count) {
      std::int32_t result = -1;
      int attempt = 0;
      while (result != 0 && attempt < 10) {
        ++attempt;
        result = send(portion(wire::AreaFlashSystem, count, offset));
        // Only failed tries are counted, including those of a portion that is read in the end.
        if (result != 0) ++read.failures[result];
      }
      // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
      // the next line leaves with what was counted so far.
      EXPECT_EQ(result, 0) << "the series for the portion at " << offset << " was given up";
      if (result != 0) return read;
      EXPECT_EQ(answer(), wire::portionAnswer(portion(wire::AreaFlashSystem, count, offset),
                                              std::span(flash_).subspan(offset, count)))
          << "portion at " << offset;
    }
    return read;
  }

  Bytes flash_;
};

TEST_F(LearntTimingOnALine, ASlowControllerOnALongLineIsReadWithoutATimeOut) {
  serveFlash(4096, {QStringLiteral("--turnaround-ms"), QStringLiteral("300"), QStringLiteral("--line-delay-ms"),
                    QStringLiteral("50")});
  const Read read = readFlash(512);
  // The message is evaluated only when the check fails, and then the map has an entry, so begin()
  // may be read.
  EXPECT_TRUE(read.failures.empty()) << "first failure " << read.failures.begin()->first;
}

TEST_F(LearntTimingOnALine, AControllerThatBecomesSlowMidReadIsFollowedAfterAFewTimeOuts) {
  // A few milliseconds for the first four requests, then 800 of the 1000
  // the settings allow.
  serveFlash(2048, {QStringLiteral("--turnaround-ms"), QStringLiteral("2"), QStringLiteral("--turnaround-change"),
                    QStringLiteral("4:800")});
  // Eight portions are read: the first four requests teach the library a short wait, and the
  // remaining ones meet the slow controller.
  const Read read = readFlash(256);
  // Each answer too late for its wait: silence, or the tail of an earlier
  // late answer that began no frame.
  int late = 0;
  for (const auto& [code, count] : read.failures) {
    EXPECT_TRUE(code == toCode(LinkError::Timeout) || code == toCode(LinkError::Noise)) << lib.err2str(code);
    late += count;
  }
  // An answer after 800 ms would be in time for the full 1000 ms, so without a single late one the
  // wait was never shortened. The upper limit of 8 shows that it grows again soon, well before
  // each slow portion uses up its ten tries.
  EXPECT_GT(late, 0) << "the wait had been learnt short";
  EXPECT_LE(late, 8);
}

TEST_F(EmulatorLink, ACutLineStaysCutUntilReopened) {
  openLink({QStringLiteral("--cut-after-bytes"), QStringLiteral("3")});
  EXPECT_EQ(send(areaSize(kJournalData)), toCode(LinkError::LineCut));
  EXPECT_EQ(send(areaSize(kJournalData)), toCode(LinkError::LineCut));
  // A cut does not close the port: it still counts as open, while each request reports the cut.
  // Opening it again really tries the device, unlike a second open on a sound link, and with the
  // emulator gone finds none.
  EXPECT_EQ(lib.isOpen(kPort), 1);
  emulator_.stop();
  EXPECT_EQ(lib.open(kPort), toCode(LinkError::NoDevice));
}

TEST_F(EmulatorLink, AShortAnswerPassesWithTheCountItGives) {
  openLink({QStringLiteral("--short-answer-area"), QStringLiteral("2817")});
  // Of the 64 bytes asked for, 63 come back and the result is still 0. A caller has to go by the
  // count in the answer, not by the one it requested.
  ASSERT_EQ(send(portion(kJournalData, 64, 0)), 0);
  EXPECT_EQ(wire::answerCount(answer()), 63);
  EXPECT_EQ(length_, wire::kPortionDataOffset + 63);
}

TEST_F(EmulatorLink, WhileARequestWaitsTimersRunAndCallsInAreTurnedAway) {
  openLink({QStringLiteral("--silent-object"), QStringLiteral("3074")});
  int ticks = 0;
  std::int32_t nested = 1;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  ticker.start(5);
  // Fires while send() below is waiting for the silent clock object, because the library runs the
  // Qt event loop during the wait. The nested request is refused with Busy and does not disturb
  // the outer one, which still ends with its own timeout.
  QTimer::singleShot(30, [this, &nested] {
    const Bytes request = areaSize(kJournalData);
    std::array<std::uint8_t, 16> response{};
    std::uint16_t length = 0;
    nested = lib.request(kPort, request.data(), 4, response.data(), 16, &length);
  });
  EXPECT_EQ(send(objectRead(kClock, kClockSize)), toCode(LinkError::Timeout));
  EXPECT_EQ(nested, toCode(LinkError::Busy));
  EXPECT_GT(ticks, 0);
}

TEST_F(EmulatorLink, ACloseFromATimerEndsTheWaitingRequest) {
  openLink({QStringLiteral("--silent-object"), QStringLiteral("3074")});
  // Unlike a nested request, a nested close is carried out. The waiting call then reports NotOpen
  // rather than Timeout.
  QTimer::singleShot(30, [this] { lib.close(kPort); });
  EXPECT_EQ(send(objectRead(kClock, kClockSize)), toCode(LinkError::NotOpen));
  EXPECT_EQ(lib.isOpen(kPort), 0);
}

TEST_F(EmulatorLink, StatisticsCountWhatHappenedAndTheWindowFollowsThem) {
  openLink({QStringLiteral("--silent-object"), QStringLiteral("3074")});
  ASSERT_EQ(lib.dlgSetup(ZRV_DLG_STATISTICS, kPort), 0);
  QWidget* window = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String("WndStatistics") && widget->isVisible()) window = widget;
  }
  ASSERT_NE(window, nullptr);
  // Resetting makes the figures below those of the four requests sent here alone.
  window->findChild<QPushButton*>(QStringLiteral("BtnReset"))->click();
  const auto shown = [window](const char* name) {
    return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
  };
  EXPECT_EQ(shown("StTxtRequests"), QStringLiteral("0"));

  ASSERT_EQ(send(areaSize(kJournalData)), 0);
  ASSERT_EQ(send(areaSize(kJournalData)), 0);  // the same frame again: a retry
  ASSERT_EQ(send(objectRead(kClock, kClockSize)), toCode(LinkError::Timeout));
  ASSERT_EQ(send(areaSize(0x1234)), toCode(LinkError::RefusedObject));
  const QDeadlineTimer deadline(10000);
  // The labels are refreshed through the event loop, so it has to be run until the fourth request
  // appears. The limit of 10 seconds keeps a window that never follows from hanging the test.
  while (shown("StTxtRequests") != QStringLiteral("4") && !deadline.hasExpired()) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  EXPECT_EQ(shown("StTxtRequests"), QStringLiteral("4"));
  // The four requests divide into two answers, one timeout and one refusal. A refusal is not
  // counted as an answer.
  EXPECT_EQ(shown("StTxtAnswers"), QStringLiteral("2"));
  EXPECT_EQ(shown("StTxtRetries"), QStringLiteral("1"));
  EXPECT_EQ(shown("StTxtTimeouts"), QStringLiteral("1"));
  EXPECT_EQ(shown("StTxtRefusals"), QStringLiteral("1"));
  // Bytes are counted as sent on the line, with 6 bytes around each payload. Three area size
  // requests of 4 bytes make 10 each and the clock read of 6 bytes makes 12, 42 in all.
  EXPECT_EQ(shown("StTxtBytesSent"), QStringLiteral("%1").arg(3 * 10 + 12));
  window->close();
}

struct RateCase {
  const char* name;
  QByteArray rateGiven;  // appended to the link's address
  bool percentShown;
};

void PrintTo(const RateCase& c, std::ostream* out) { *out << c.name; }

class StatisticsRate : public EmulatorLink, public ::testing::WithParamInterface<RateCase> {};

TEST_P(StatisticsRate, IsSetAgainstTheLinesCeilingOnlyWhenTheLineHasARate) {
  startEmulator({});
  // With nothing appended the library knows no rate for the terminal, so there is no ceiling to
  // compare with and no percentage is shown.
  mapPort(kPort, emulator_.linkPath().toLocal8Bit() + GetParam().rateGiven);
  ASSERT_EQ(lib.open(kPort), kPort);
  ASSERT_EQ(lib.dlgSetup(ZRV_DLG_STATISTICS, kPort), 0);
  QWidget* window = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String("WndStatistics") && widget->isVisible()) window = widget;
  }
  ASSERT_NE(window, nullptr);
  window->findChild<QPushButton*>(QStringLiteral("BtnReset"))->click();
  ASSERT_EQ(send(portion(wire::AreaFlashSystem, 1024, 0)), 0);
  auto* rate = window->findChild<QLabel*>(QStringLiteral("StTxtPayloadRate"));
  const QDeadlineTimer deadline(10000);
  // The label begins with 0 until a rate has been worked out from the portion just read. The
  // checks on its text make sense only after that.
  while (rate->text().startsWith(u'0') && !deadline.hasExpired()) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  EXPECT_TRUE(rate->text().contains(QStringLiteral(" байт/с"))) << rate->text().toStdString();
  EXPECT_FALSE(rate->text().startsWith(u'0')) << rate->text().toStdString();
  EXPECT_EQ(rate->text().contains(u'%'), GetParam().percentShown) << rate->text().toStdString();
  window->close();
  // Gone for good, so the next case gets a window of its own.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// These names already consist of letters and underscores and need no replacing.
INSTANTIATE_TEST_SUITE_P(Lines, StatisticsRate,
                         ::testing::Values(RateCase{"pseudo_terminal_without_a_rate", "", false},
                                           RateCase{"pseudo_terminal_with_a_rate_given", ",115200", true}),
                         [](const ::testing::TestParamInfo<RateCase>& param) { return std::string(param.param.name); });

TEST_F(EmulatorLink, TheTrafficMonitorShowsTheFramesInHex) {
  openLink({QStringLiteral("--wrong-address-rate"), QStringLiteral("1")});
  ASSERT_EQ(send(objectRead(kClock, kClockSize)), toCode(LinkError::WrongAddress));
  // The window is opened only after the exchange and must still show it, so the frames are
  // recorded whether or not a monitor is up.
  ASSERT_EQ(lib.dlgSetup(ZRV_DLG_TRAFFIC_MONITOR, kPort), 0);
  QWidget* window = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String("WndTraffic") && widget->isVisible()) window = widget;
  }
  ASSERT_NE(window, nullptr);
  const QString text = window->findChild<QPlainTextEdit*>(QStringLiteral("EdTraffic"))->toPlainText();
  // 21 is network number 33 in hex, followed by function 2, object 0x0C02 and length 8, both with
  // the low byte first.
  EXPECT_TRUE(text.contains(QStringLiteral("-> [   6] 21 02 02 0C 08 00"))) << text.toStdString();
  // The x marks a frame that was received and turned down. Its 14 bytes are 6 of head and the 8 of
  // the clock.
  EXPECT_TRUE(text.contains(QStringLiteral("x  [  14] "))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("другой сетевой номер"))) << text.toStdString();
  window->close();
}

}  // namespace
