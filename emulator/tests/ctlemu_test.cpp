// ctlemu as the programs meet it: a real process on a real pseudo-terminal (or
// TCP socket), frames through the codec.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <QProcess>
#include <QTemporaryDir>
#include <bit>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <iostream>
#include <set>
#include <span>
#include <thread>

#include "emulator/controller_content.h"
#include "emulator/tests/line_client.h"
#include "tests/support/emulator_process.h"
#include "wire/bytes.h"
#include "wire/hex.h"
#include "wire/objects.h"
#include "wire/payloads.h"
#include "zarven/journal_generator.h"

namespace {

using namespace ctlemu_test;
using wire::get16;
using wire::get32;
using namespace std::chrono;

// The number ctlemu serves when no --net is given, which the tests that start it without one rely
// on.
constexpr std::uint8_t kNet = 33;
constexpr std::size_t kSizeAnswerLength = wire::kAreaSizeAnswerLength;

// Runs one ctlemu process per test and talks to it through one line client. A test calls start()
// first, then ask() or line_ itself. Tests with another kind of line, or that expect the start to
// fail, call emulator_.start() directly, since start() also opens the pseudo-terminal's link.
class Ctlemu : public ::testing::Test {
 protected:
  void start(const QStringList& arguments) {
    ASSERT_TRUE(emulator_.start(arguments)) << emulator_.errorText().toStdString();
    openLine();
  }
  // Separate from start() so that a test can close the line and open it again on the same running
  // process.
  void openLine() {
    line_.emplace(LineClient::openDevice(emulator_.linkPath().toStdString()));
    ASSERT_TRUE(line_->isOpen());
  }
  void TearDown() override {
    // The process's own log is printed only for a failed test, where it helps to see what ctlemu
    // received.
    if (HasFailure()) std::cerr << "ctlemu said:\n" << emulator_.errorLog().toStdString();
  }

  // A missing answer fails the test without ending it and gives empty Bytes, so whoever goes on to
  // pick fields out of the result needs a check in between.
  Bytes ask(const Bytes& request) {
    const auto answer = line_->exchange(request);
    EXPECT_TRUE(answer) << "no answer to " << wire::toHex(request);
    return answer.value_or(Bytes{});
  }

  // The whole area, read as the programs read it: its size, then portions,
  // each answer checked field by field.
  Bytes readArea(std::uint16_t area, std::uint16_t portion) {
    const Bytes sizeRequest = wire::areaSizeRequest(kNet, area);
    const Bytes sizeAnswer = ask(sizeRequest);
    EXPECT_EQ(wire::checkAnswer(sizeRequest, sizeAnswer), wire::AnswerFault::None);
    // The check is made twice because ASSERT cannot be used in a function that returns a value:
    // EXPECT reports the fault, and the return keeps the size from being read out of a bad answer.
    if (wire::checkAnswer(sizeRequest, sizeAnswer) != wire::AnswerFault::None) return {};
    const std::uint32_t size = wire::answerAreaSize(sizeAnswer);
    Bytes bytes;
    while (bytes.size() < size) {
      const auto offset = static_cast<std::uint32_t>(bytes.size());
      // The last portion asks only for what is left: 1001 bytes in portions of 128 end with one of
      // 105. Asking for more would run past the end and be refused.
      const auto count = static_cast<std::uint16_t>(std::min<std::uint32_t>(portion, size - offset));
      const Bytes request = wire::portionRequest(kNet, area, count, offset);
      const Bytes answer = ask(request);
      EXPECT_EQ(wire::checkAnswer(request, answer), wire::AnswerFault::None) << wire::toHex(answer);
      if (wire::checkAnswer(request, answer) != wire::AnswerFault::None) return {};
      const auto data = wire::answerPortionData(answer);
      EXPECT_EQ(data.size(), count);
      // A portion shorter than asked can still pass checkAnswer, so its length is compared here.
      // It also ends the loop on an empty portion, which would never bring it forward.
      if (data.size() != count) return {};
      bytes.insert(bytes.end(), data.begin(), data.end());
    }
    return bytes;
  }

  // What arrives until the line stays silent.
  std::vector<Bytes> answersUntilSilence() {
    // Ends at the first gap of kSilence without a frame, so an empty result means that nothing was
    // answered. Tests that expect no answer, or fewer answers than requests, use this instead of
    // ask().
    std::vector<Bytes> answers;
    while (const auto answer = line_->receiveFrame(kSilence)) answers.push_back(*answer);
    return answers;
  }

  testsupport::EmulatorProcess emulator_;
  // Declared after emulator_ and so destroyed before it: the line is closed first.
  std::optional<LineClient> line_;
};

// The stream closes on return, so the whole content is in the file before ctlemu is started on it.
void writeFile(const QString& path, const Bytes& bytes) {
  std::ofstream file(path.toStdString(), std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Takes `a` by value, so one request head can be joined to several keys without being changed.
Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes searchKey(const wire::RecordSearchKey& key) {
  const auto bytes = key.toBytes();
  return Bytes(bytes.begin(), bytes.end());
}

TEST_F(Ctlemu, ServesAJournalFileByteForByte) {
  zarven::JournalDescription description;
  description.controllerName = "Котельная №3";
  description.variables = {{1, zarven::VariableType::Int16, "P"}, {7, zarven::VariableType::Float32, "T"}};
  zarven::RecordRun run;
  run.count = 300;
  run.start = {2005, 3, 7, 10, 20, 30, 250};
  // The value changes with the record and with the variable, so records or variables served in the
  // wrong place would show.
  run.valueOf = [](std::uint32_t record, std::size_t variable) { return record * 1.5 + static_cast<double>(variable); };
  const zarven::Journal journal = zarven::buildJournal(description, run);
  const QString file = emulator_.temporaryPath("journal.jrn");
  // The file is the header with the data right behind it; ctlemu has to find the border itself to
  // serve the two as separate areas.
  writeFile(file, concat(journal.header, journal.data));
  start({"--journal-file", file});

  EXPECT_EQ(readArea(wire::AreaJournalHeader, 1000), journal.header);
  EXPECT_EQ(readArea(wire::AreaJournalData, 1024), journal.data);
}

TEST_F(Ctlemu, ServesTheGeneratedJournalAndSearchesIt) {
  start({"--journal-records", "25", "--record-size", "40"});
  // The same generator with the same arguments gives the test the bytes that the process should
  // serve.
  const zarven::Journal expected = ctlemu::generatedJournal(25, 40);
  EXPECT_EQ(readArea(wire::AreaJournalHeader, 256), expected.header);
  EXPECT_EQ(readArea(wire::AreaJournalData, 512), expected.data);

  // Records are a minute apart from 01.01.2024 00:00:00.000.
  const Bytes head = wire::objectReadRequest(kNet, wire::ObjRecordSearch, wire::RecordSearchKey::Size);
  // The request and its answer share their head and differ only in the key. 00:05:30 falls between
  // records 6 and 7, stamped 00:05 and 00:06, so record 6 is found; the second search finds the
  // last record, 25, at 00:24. Before the first record the number stays 0 and the key comes back
  // as sent.
  EXPECT_EQ(ask(concat(head, searchKey({0, 2024, 1, 1, 0, 5, 30, 0}))),
            concat(head, searchKey({6, 2024, 1, 1, 0, 5, 0, 0})));
  EXPECT_EQ(ask(concat(head, searchKey({0, 65535, 12, 31, 23, 59, 59, 999}))),
            concat(head, searchKey({25, 2024, 1, 1, 0, 24, 0, 0})));
  EXPECT_EQ(ask(concat(head, searchKey({0, 2023, 12, 31, 23, 59, 59, 999}))),
            concat(head, searchKey({0, 2023, 12, 31, 23, 59, 59, 999})));
}

TEST_F(Ctlemu, ServesTheFlashAreaFromAFile) {
  Bytes image(1001);
  // Neighbouring portions of 128 bytes differ with this pattern, so one served twice or out of
  // turn would show. The length of 1001 is no multiple of the portion and also shows that the area
  // takes its size from the file.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
  const QString file = emulator_.temporaryPath("image.bin");
  writeFile(file, image);
  start({"--flash-file", file});
  EXPECT_EQ(readArea(wire::AreaFlashSystem, 128), image);
}

TEST_F(Ctlemu, ServesTheFlashAreaTheSeedGivesAndRefusesReadsPastItsEnd) {
  start({"--flash-size", "0x90000", "--seed", "5"});
  const Bytes expected = ctlemu::generatedFlash(0x90000, 5);
  EXPECT_EQ(wire::answerAreaSize(ask(wire::areaSizeRequest(kNet, wire::AreaFlashSystem))), 0x90000u);
  // The last 1024 bytes start at 0x8FC00 and end exactly at the area's end. The request after it
  // starts one byte later and is refused as a whole, not cut to what is there.
  const Bytes last = ask(wire::portionRequest(kNet, wire::AreaFlashSystem, 1024, 0x90000 - 1024));
  ASSERT_EQ(last.size(), wire::kPortionDataOffset + 1024);
  EXPECT_TRUE(std::ranges::equal(wire::answerPortionData(last), std::span(expected).last(1024)));
  const Bytes pastTheEnd = wire::portionRequest(kNet, wire::AreaFlashSystem, 1024, 0x90000 - 1023);
  EXPECT_EQ(ask(pastTheEnd), wire::errorAnswer(pastTheEnd, wire::ErrorCode::BadOffset));
}

// Seconds of the civil calendar, for comparing clock readings.
sys_seconds civil(const wire::ControllerDateTime& clock) {
  // Treats the fields as if they were UTC. That is enough for differences, as localCivilNow() does
  // the same with the PC's local time. The weekday plays no part.
  return sys_days{std::chrono::year{clock.year} / clock.month / clock.day} + hours{clock.hour} +
         minutes{clock.minute} + seconds{clock.second};
}

// The clock reading of a clock read's answer.
wire::ControllerDateTime clockOf(const Bytes& answer) {
  // first() needs at least a whole clock reading in the answer, so the answer is checked before it
  // comes here.
  return wire::ControllerDateTime::fromBytes(
      wire::answerObjectData(answer).first<wire::ControllerDateTime::Size>());
}

sys_seconds localCivilNow() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return sys_days{std::chrono::year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday} + hours{local.tm_hour} +
         minutes{local.tm_min} + seconds{local.tm_sec};
}

TEST_F(Ctlemu, KeepsAClockPerControllerOnTheLine) {
  start({"--net", "33", "--net", "34"});
  using wire::ControllerDateTime;
  const Bytes read33 = wire::objectReadRequest(33, wire::ObjDateTime, ControllerDateTime::Size);
  const Bytes read34 = wire::objectReadRequest(34, wire::ObjDateTime, ControllerDateTime::Size);
  const Bytes pcTime = ask(read33);
  ASSERT_EQ(wire::checkAnswer(read33, pcTime), wire::AnswerFault::None) << wire::toHex(pcTime);
  // The allowance of 5 s covers the time between the clock's answer and the look at the PC's own
  // time.
  EXPECT_LE(abs(civil(clockOf(pcTime)) - localCivilNow()), seconds(5));

  ControllerDateTime setting;  // 19.12.2001 09:05:07
  setting.second = 7;
  setting.minute = 5;
  setting.hour = 9;
  setting.day = 19;
  setting.month = 12;
  setting.year = 2001;
  // The weekday is not filled in: the clock works it out from the date, as the check for Wednesday
  // shows.
  const Bytes write = wire::objectWriteRequest(33, wire::ObjDateTime, setting.toBytes());
  EXPECT_EQ(ask(write), wire::objectWriteAnswer(write));
  const Bytes set = ask(read33);
  ASSERT_EQ(wire::checkAnswer(read33, set), wire::AnswerFault::None) << wire::toHex(set);
  // The clock runs on from the value written, so the reading may be up to 5 s later but never
  // earlier.
  EXPECT_LE(civil(clockOf(set)) - civil(setting), seconds(5));
  EXPECT_GE(civil(clockOf(set)), civil(setting));
  EXPECT_EQ(clockOf(set).weekday, 3) << "19.12.2001 is a Wednesday";

  // Writing to 33 must leave 34 on the PC's time; a clock shared by the two would now show 2001.
  const Bytes other = ask(read34);
  ASSERT_EQ(wire::checkAnswer(read34, other), wire::AnswerFault::None) << wire::toHex(other);
  EXPECT_LE(abs(civil(clockOf(other)) - localCivilNow()), seconds(5));
}

TEST_F(Ctlemu, AnswersOnlyIntactRequestsForItsOwnNumbers) {
  start({"--net", "33", "--net", "34"});
  const Bytes request = wire::areaSizeRequest(34, wire::AreaJournalHeader);
  // Nobody on the line has number 35, so this intact request has to stay unanswered.
  line_->sendFrame(wire::areaSizeRequest(35, wire::AreaJournalHeader));
  Bytes damaged = wire::encodeFrame(wire::areaSizeRequest(33, wire::AreaJournalHeader));
  // One flipped bit leaves the frame's length as it was, while the frame after it lacks a whole
  // byte.
  damaged[6] ^= 0x10;
  line_->send(damaged);
  Bytes shortened = wire::encodeFrame(wire::areaSizeRequest(33, wire::AreaJournalHeader));
  shortened.erase(shortened.begin() + 5);
  line_->send(shortened);
  // The good request goes last, right behind the broken frames, so its answer shows that ctlemu
  // finds the start of a frame again after them. It is the only answer allowed.
  line_->sendFrame(request);
  const std::vector<Bytes> answers = answersUntilSilence();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0][wire::kNetworkOffset], 34);
  EXPECT_EQ(answers[0][wire::kFunctionOffset], static_cast<std::uint8_t>(wire::FunctionCode::AreaSize));
}

TEST_F(Ctlemu, AnswersTheNamedObjectsAndVariables) {
  start({});
  const Bytes versionRead = wire::objectReadRequest(kNet, wire::ObjHandlerVersion, wire::HandlerVersion::Size);
  EXPECT_EQ(ask(versionRead), wire::objectReadAnswer(versionRead, ctlemu::kHandlerVersion.toBytes()));

  const Bytes powerRead = wire::objectReadRequest(kNet, wire::ObjPower, wire::PowerReadings::Size);
  const Bytes answer = ask(powerRead);
  ASSERT_EQ(wire::checkAnswer(powerRead, answer), wire::AnswerFault::None) << wire::toHex(answer);
  ASSERT_EQ(wire::answerCount(answer), wire::PowerReadings::Size);
  const auto power =
      wire::PowerReadings::fromBytes(wire::answerObjectData(answer).first<wire::PowerReadings::Size>());
  // The bounds are a little wider than those the readings have in the controller's own tests,
  // since the moment of the reading is not known here.
  EXPECT_NEAR(power.voltage, 230.0f, 1.6f);
  EXPECT_NEAR(power.frequency, 50.0f, 0.05f);
  EXPECT_NEAR(power.temperature, 36.5f, 0.9f);

  // As linktest asks: variables 256 on, 16 bytes.
  const Bytes variablesRead = wire::objectReadRequest(kNet, 0x0100, 16);
  const Bytes variables = ask(variablesRead);
  ASSERT_EQ(wire::checkAnswer(variablesRead, variables), wire::AnswerFault::None) << wire::toHex(variables);
  const auto values = wire::answerObjectData(variables);
  ASSERT_EQ(values.size(), 16u);
  for (std::uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(wire::getFloat(&values[4 * i]), 256.5f + static_cast<float>(i));
  }

  // Function 9 does not exist. The refusal comes as an answer, not as silence, so a program need
  // not wait for its timeout.
  const Bytes unknown{kNet, 9, 0, 0};
  EXPECT_EQ(ask(unknown), wire::errorAnswer(unknown, wire::ErrorCode::UnknownFunction));
}

TEST_F(Ctlemu, PlaysAnOldControllerWithoutHandlerVersion) {
  start({"--no-handler-version"});
  const Bytes versionRead = wire::objectReadRequest(kNet, wire::ObjHandlerVersion, wire::HandlerVersion::Size);
  // An old controller answers with an error here, so a program can tell a missing object from a
  // dead line.
  EXPECT_EQ(ask(versionRead), wire::errorAnswer(versionRead, wire::ErrorCode::UnknownAreaOrObject));
}

TEST_F(Ctlemu, HoldsAConversationThroughTheModem) {
  // The short connect and guard times keep the test quick, and the pauses below are fitted to the
  // 200 ms guard time.
  start({"--modem", "--modem-busy", "555", "--modem-connect-ms", "50", "--modem-guard-ms", "200", "--log"});
  const Bytes request = wire::areaSizeRequest(kNet, wire::AreaJournalHeader);
  line_->send("ATZ\r");
  ASSERT_TRUE(line_->receiveText("OK\r\n"));
  line_->send("AT&FE0V1X4&C1&D2\r");
  ASSERT_TRUE(line_->receiveText("OK\r\n"));
  // Before a call the modem is in command mode and the frame reaches no controller. The AT right
  // behind it must still be understood, although the frame's bytes came first.
  line_->sendFrame(request);
  line_->send("AT\r");
  EXPECT_TRUE(line_->receiveText("OK\r\n"));
  EXPECT_FALSE(line_->receiveFrame(kSilence)) << "a controller answered before CONNECT";

  // 555 is on the busy list given at the start. The next number is on no list and is accepted with
  // its blank and dashes.
  line_->send("ATDT555\r");
  EXPECT_TRUE(line_->receiveText("BUSY\r\n"));
  EXPECT_FALSE(line_->receiveFrame(kSilence));
  line_->send("ATDT 8-800-1234\r");
  EXPECT_TRUE(line_->receiveText("CONNECT 9600\r\n"));
  EXPECT_EQ(ask(request).size(), kSizeAnswerLength);

  // +++ between guard times of silence: the controllers are cut off.
  EXPECT_FALSE(line_->receiveFrame(milliseconds(250)));
  // The 250 ms of silence before this exceed the guard time of 200 ms, and nothing may follow the
  // +++ until OK has come, or it would count as plain data.
  line_->send("+++");
  EXPECT_TRUE(line_->receiveText("OK\r\n"));
  line_->sendFrame(request);
  EXPECT_FALSE(line_->receiveFrame(kSilence));
  line_->send("ATH\r");
  EXPECT_TRUE(line_->receiveText("OK\r\n"));

  // Closing the line hangs up too, as a dropped DTR does: the next program
  // meets a modem in command mode.
  line_->send("ATDT123\r");
  EXPECT_TRUE(line_->receiveText("CONNECT 9600\r\n"));
  // Closes the device. The wait for the log line makes sure that ctlemu has noticed it before the
  // line is opened again; otherwise the AT could go out while the call still stood.
  line_.reset();
  EXPECT_TRUE(emulator_.waitForLog("hung up"));
  openLine();
  line_->send("AT\r");
  EXPECT_TRUE(line_->receiveText("OK\r\n"));
}

// Offsets of the portion requests that got an answer, of 16 sent at once.
std::set<std::uint32_t> answeredPortions(const std::vector<Bytes>& answers) {
  std::set<std::uint32_t> offsets;
  // Each portion answer repeats the offset that was asked for, which tells whose answer it is. A
  // set compares two runs whatever the order of arrival.
  for (const Bytes& answer : answers) offsets.insert(get32(answer, wire::kPortionOffsetOffset));
  return offsets;
}

class CtlemuFaults : public Ctlemu {
 protected:
  // Sends 16 portion requests at once and collects the answers.
  std::vector<Bytes> askSixteen() {
    // The offsets 0, 16 and so on to 240 are all different, so each answer can be matched to its
    // request. Each run sends the same requests in the same order, which leaves the seed to decide
    // what happens to them.
    for (std::uint32_t i = 0; i < 16; ++i)
      line_->sendFrame(wire::portionRequest(kNet, wire::AreaFlashSystem, 16, 16 * i));
    return answersUntilSilence();
  }
};

TEST_F(CtlemuFaults, DropAnswersTheSameWayForTheSameSeed) {
  start({"--drop-rate", "0.5", "--seed", "7"});
  const std::set<std::uint32_t> first = answeredPortions(askSixteen());
  // The second run needs a new process, so that its random numbers start again from the seed.
  ASSERT_EQ(emulator_.stop(), 0);
  start({"--drop-rate", "0.5", "--seed", "7"});
  const std::set<std::uint32_t> second = answeredPortions(askSixteen());
  EXPECT_EQ(first, second);
  // Both bounds are needed: with none or all answered, two equal runs would say nothing about the
  // seed. A fixed seed also keeps the result from changing between test runs.
  EXPECT_GT(first.size(), 0u);
  EXPECT_LT(first.size(), 16u);
}

TEST_F(CtlemuFaults, DamageAnswersTheSameWayForTheSameSeed) {
  start({"--corrupt-rate", "0.5", "--seed", "3"});
  const std::set<std::uint32_t> first = answeredPortions(askSixteen());
  // Taken now, because start() below replaces line_ and its counts with it.
  const std::uint64_t damaged = line_->drops().badChecksums + line_->drops().badHeaders;
  ASSERT_EQ(emulator_.stop(), 0);
  start({"--corrupt-rate", "0.5", "--seed", "3"});
  EXPECT_EQ(answeredPortions(askSixteen()), first);
  EXPECT_LT(first.size(), 16u);
  // Shows that missing answers did arrive but were damaged, and were not simply left out as with
  // --drop-rate.
  EXPECT_GT(damaged + line_->drops().noiseBytes, 0u);
}

TEST_F(CtlemuFaults, AnswerUnderAnotherNetworkNumber) {
  // At a rate of 1 the only answer is hit for certain. The frame is sound and the size is the true
  // default one, so only the network number, 34 for 33, gives the answer away.
  start({"--wrong-address-rate", "1"});
  const Bytes answer = ask(wire::areaSizeRequest(kNet, wire::AreaFlashSystem));
  ASSERT_EQ(answer.size(), kSizeAnswerLength);
  EXPECT_EQ(answer[wire::kNetworkOffset], 34);
  EXPECT_EQ(wire::answerAreaSize(answer), 0x80000u);
}

TEST_F(CtlemuFaults, AnswerEveryNthRequestWronglyInASoundFrameAndItsRepeatTruly) {
  // Repeats are not counted: the new requests for 64, 192 and 320 are the second, fourth and
  // sixth, and each gets another kind of wrong answer. The order of the calls below is therefore
  // part of the test.
  start({"--wrong-answer-every", "2"});
  const auto portion = [](std::uint32_t offset) {
    return wire::portionRequest(kNet, wire::AreaFlashSystem, 64, offset);
  };
  EXPECT_EQ(wire::checkAnswer(portion(0), ask(portion(0))), wire::AnswerFault::None);
  const Bytes cut = ask(portion(64));
  EXPECT_EQ(cut.size(), wire::kPortionDataOffset) << "cut to its head, its count unchanged";
  EXPECT_EQ(wire::checkAnswer(portion(64), cut), wire::AnswerFault::WrongLength);
  EXPECT_EQ(wire::checkAnswer(portion(64), ask(portion(64))), wire::AnswerFault::None) << "the repeat is true";
  EXPECT_EQ(wire::checkAnswer(portion(128), ask(portion(128))), wire::AnswerFault::None);
  // Half of the 64 bytes asked for, behind a whole head.
  const Bytes half = ask(portion(192));
  EXPECT_EQ(half.size(), wire::kPortionDataOffset + 32);
  EXPECT_EQ(wire::checkAnswer(portion(192), ask(portion(192))), wire::AnswerFault::None);
  EXPECT_EQ(wire::checkAnswer(portion(256), ask(portion(256))), wire::AnswerFault::None);
  // The answer to the portion at 256 comes again. It is sound in itself, and only its repeated
  // offset shows that it does not belong to this request.
  const Bytes earlier = ask(portion(320));
  EXPECT_EQ(wire::get32(earlier, wire::kPortionOffsetOffset), 256u) << "the previous portion's answer, echo and all";
  EXPECT_EQ(wire::checkAnswer(portion(320), earlier), wire::AnswerFault::NotTheAnswer);
}

TEST_F(CtlemuFaults, KeepTheSilentObjectSilent) {
  // 0x0C02 is the clock. The second request shows that ctlemu keeps quiet about this one object
  // only and still serves the line.
  start({"--silent-object", "0x0C02"});
  line_->sendFrame(wire::objectReadRequest(kNet, wire::ObjDateTime, wire::ControllerDateTime::Size));
  line_->sendFrame(wire::objectReadRequest(kNet, wire::ObjHandlerVersion, wire::HandlerVersion::Size));
  const std::vector<Bytes> answers = answersUntilSilence();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(get16(answers[0], wire::kNumberOffset), wire::ObjHandlerVersion);
}

TEST_F(CtlemuFaults, AnswerPortionsOfTheShortAreaOneByteShort) {
  start({"--short-answer-area", "0x0B01"});
  const Bytes request = wire::portionRequest(kNet, wire::AreaJournalData, 16, 0);
  const Bytes data = ask(request);
  // Count and data agree on 15 bytes, so checkAnswer finds nothing wrong. Only a comparison with
  // the 16 asked for shows the missing byte, as readArea() makes it.
  EXPECT_EQ(wire::checkAnswer(request, data), wire::AnswerFault::None) << "a short answer, but a sound one";
  EXPECT_EQ(data.size(), wire::kPortionDataOffset + 15);
  EXPECT_EQ(wire::answerCount(data), 15);
  EXPECT_EQ(ask(wire::portionRequest(kNet, wire::AreaJournalHeader, 16, 0)).size(), wire::kPortionDataOffset + 16);
}

TEST_F(CtlemuFaults, CutTheLineAfterTheBytesAsked) {
  // Two requests make 20 bytes, so the 25th falls inside the third. Only the way to the
  // controllers can be counted here: with the answers added, the second exchange would already
  // pass 25.
  start({"--cut-after-bytes", "25"});
  const Bytes request = wire::areaSizeRequest(kNet, wire::AreaFlashSystem);  // 10 bytes framed
  EXPECT_EQ(ask(request).size(), kSizeAnswerLength);
  EXPECT_EQ(ask(request).size(), kSizeAnswerLength);
  line_->sendFrame(request);
  EXPECT_TRUE(line_->waitForHangUp());
  EXPECT_EQ(emulator_.waitForExit(kAnswerDeadline), 0);
  // isSymLink() is asked because a link left behind would point to a terminal that is gone, and
  // exists() follows links.
  EXPECT_FALSE(QFileInfo(emulator_.linkPath()).isSymLink()) << "the link outlived ctlemu";
}

TEST_F(Ctlemu, LogsEveryFrameInHex) {
  start({"--log"});
  ask(wire::areaSizeRequest(kNet, wire::AreaFlashSystem));
  // The process is stopped before its log is read, so that the log is complete.
  ASSERT_EQ(emulator_.stop(), 0);
  const QString log = emulator_.errorLog();
  EXPECT_TRUE(log.contains("<- 21 01 00 09")) << log.toStdString();
  // The size 0x80000 stands low byte first as 00 00 08 00, after the request's own four bytes.
  EXPECT_TRUE(log.contains("-> 21 01 00 09 00 00 08 00")) << log.toStdString();
}

TEST_F(Ctlemu, ServesAProgramThatOpensTheLineAgain) {
  start({});
  const Bytes request = wire::areaSizeRequest(kNet, wire::AreaFlashSystem);
  EXPECT_EQ(ask(request).size(), kSizeAnswerLength);
  line_.reset();
  openLine();
  EXPECT_EQ(ask(request).size(), kSizeAnswerLength);
}

TEST_F(Ctlemu, ServesAnExistingDevice) {
  // The test holds the master side itself and gives ctlemu the other end as an existing device.
  // O_NOCTTY keeps the terminal from becoming the test's controlling one.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  // The other end cannot be opened until it is unlocked, so this has to come before ctlemu starts.
  ASSERT_EQ(unlockpt(master), 0);
  line_.emplace(LineClient::adopt(master));
  ASSERT_TRUE(emulator_.start({"--device", QString::fromLocal8Bit(ptsname(master))}))
      << emulator_.errorText().toStdString();
  EXPECT_EQ(ask(wire::areaSizeRequest(kNet, wire::AreaFlashSystem)).size(), kSizeAnswerLength);
}

TEST_F(Ctlemu, ServesTcpConnectionsOneAfterAnother) {
  // With port 0 the system picks a free port; readyName() then gives the address to connect to.
  ASSERT_TRUE(emulator_.start({"--tcp-listen", "127.0.0.1:0"})) << emulator_.errorText().toStdString();
  const Bytes request = wire::areaSizeRequest(kNet, wire::AreaFlashSystem);
  for (int connection = 0; connection < 2; ++connection) {
    // The new connection is made before emplace() closes the old one, so the second client may
    // have to wait until ctlemu is done with the first.
    line_.emplace(LineClient::connectTcp(emulator_.readyName().toStdString()));
    ASSERT_TRUE(line_->isOpen());
    EXPECT_EQ(ask(request).size(), kSizeAnswerLength) << "connection " << connection;
  }
}

TEST_F(Ctlemu, ReplacesOnlyASymbolicLinkOfItsOwn) {
  const QString path = emulator_.temporaryPath("COM2");
  // The link points nowhere, like one left by a ctlemu that could not tidy up. Being a symbolic
  // link, it may be replaced.
  ASSERT_TRUE(QFile::link("/dev/null/stale", path));
  ASSERT_TRUE(emulator_.start({"--pty-link", path})) << emulator_.errorText().toStdString();
  EXPECT_EQ(QFileInfo(path).symLinkTarget(), emulator_.readyName());
  ASSERT_EQ(emulator_.stop(), 0);
  // Both questions are needed: exists() follows a link and so misses one whose target is gone.
  EXPECT_FALSE(QFileInfo::exists(path) || QFileInfo(path).isSymLink());
}

TEST_F(Ctlemu, RefusesToReplaceAFile) {
  const QString path = emulator_.temporaryPath("COM2");
  writeFile(path, Bytes{1, 2, 3});
  EXPECT_FALSE(emulator_.start({"--pty-link", path}));
  EXPECT_EQ(emulator_.waitForExit(kAnswerDeadline), 2);
  EXPECT_TRUE(emulator_.errorLog().contains("refusing to replace")) << emulator_.errorLog().toStdString();
  // The refusal has to leave the file as it was, so its content is checked, not just its presence.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("\x01\x02\x03"));
}

// Whether process `pid` still runs: gone, or ended and not yet reaped, is not.
bool stillRuns(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray fields = stat.readAll();
  // The command name stands in brackets and may itself hold blanks or brackets, so the state is
  // looked for after the last one: in "123 (ctlemu) S 1" the bracket is at 11 and the S at 13. For
  // an empty file this gives 1, which the size check below turns into "not running".
  const qsizetype state = fields.lastIndexOf(')') + 2;
  return state < fields.size() && fields[state] != 'Z' && fields[state] != 'X';
}

TEST(CtlemuOfAKilledTest, EndsWithIt) {
  // The test's stand-in runs in a temporary folder of ours, which then also
  // holds the emulator's own folder that the killed stand-in cannot remove.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QProcess parent;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("TMPDIR"), folder.path());
  parent.setProcessEnvironment(environment);
  parent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  parent.start(QStringLiteral(CTL_EMULATOR_PARENT_PATH), QStringList());
  const QDeadlineTimer ready(std::chrono::seconds(20));
  while (!parent.canReadLine() && parent.state() != QProcess::NotRunning && !ready.hasExpired()) {
    // Waits again until a whole line is there, since a part of one also ends the wait. The lower
    // bound of 1 ms covers a deadline that passes just before this call.
    parent.waitForReadyRead(static_cast<int>(std::max<qint64>(1, ready.remainingTime())));
  }
  // Text that is no number, or no line at all, gives 0, which the check below catches.
  const qint64 emulator = parent.readLine().trimmed().toLongLong();
  ASSERT_GT(emulator, 0) << "the stand-in did not start ctlemu";
  // Without this, an emulator that had ended by itself would pass as one that ended with its
  // parent.
  ASSERT_TRUE(stillRuns(emulator));

  parent.kill();
  ASSERT_TRUE(parent.waitForFinished());
  const QDeadlineTimer gone(std::chrono::seconds(10));
  while (stillRuns(emulator) && !gone.hasExpired()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const bool ended = !stillRuns(emulator);
  // Leaves no process behind when the test fails. The result is kept in `ended` beforehand, so
  // this cannot turn a failure into a pass.
  if (!ended) ::kill(static_cast<pid_t>(emulator), SIGKILL);
  EXPECT_TRUE(ended) << "ctlemu outlived the test that started it";
}

TEST_F(Ctlemu, EndsWithCode2OnABadValue) {
  // A network number is a single byte on the wire, so 300 cannot be one. ctlemu ends before it
  // opens a line, and emulator_.start() reports that as a failure.
  EXPECT_FALSE(emulator_.start({"--net", "300"}));
  EXPECT_EQ(emulator_.waitForExit(kAnswerDeadline), 2);
  EXPECT_TRUE(emulator_.errorLog().contains("--net needs a number from 1 to 255"))
      << emulator_.errorLog().toStdString();
}

}  // namespace
