/*
 * Drives the portion loop and the whole transfer sequence over a scripted link, so no controller
 * is needed. The script records the request frames and hands them to a controller object that
 * computes its bytes from the offset asked for, which lets a test check both what was requested
 * and what arrived. The fixture gathers what the portion hooks are given, while the transfer tests
 * look at a sink. The loop runs only while Busy is nonzero, so the fixture sets it; tests that go
 * through RunTransfer put it back to 0 first, because that call takes the link itself.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

#include "ctlaccess/transfer/save_step.h"
#include "tests/support/scripted_link.h"
#include "tests/support/scripted_prompts.h"
#include "wire/payloads.h"

namespace {

using namespace ctlaccess;
using Bytes = std::vector<uint8_t>;

TEST(FormatElapsed, SecondsMinutesAndHours) {
  // The cases sit on the edges: 999 ms is cut to 0 seconds, not rounded up, and 60000 is the first
  // value to show minutes. 90000000 ms is 25 hours and must not wrap to 1.
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "00"},          {999, "00"},          {59999, "59"},        {60000, "01:00"},
      {3599999, "59:59"}, {3600000, "01:00:00"}, {3723000, "01:02:03"}, {90000000, "25:00:00"}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(FormatElapsed(ms), QString::fromLatin1(text)) << ms;
}

// An area of `size` bytes, byte i = i % 251; a portion may come back one short.
struct AreaController {
  uint32_t size = 0;
  // Index, from 0, of the request to answer one byte short. The default -1 matches none, since
  // `portions` starts at 0 and only grows.
  int shortPortion = -1;
  int portions = 0;

  scripted::Answer operator()(const Bytes& frame) {
    const uint16_t count = wire::get16(frame, wire::kCountOffset);
    const uint32_t offset = wire::get32(frame, wire::kPortionOffsetOffset);
    const uint16_t returned = portions++ == shortPortion ? static_cast<uint16_t>(count - 1) : count;
    Bytes data;
    // The value follows the offset in the area, not the place in the portion, so data fetched from
    // a wrong offset is noticed. 1024 is no multiple of 251: the portion at 1024 starts with 20,
    // not with 0 again.
    for (uint32_t i = 0; i < returned; ++i) data.push_back(static_cast<uint8_t>((offset + i) % 251));
    return {0, wire::portionAnswer(frame, data)};
  }
};

class PortionLoopTest : public ::testing::Test {
 protected:
  PortionLoopTest() {
    // The script is shared by the tests, so whatever an earlier one left in it is dropped before
    // this one adds its own.
    scripted::script() = {};
    // Held by reference: a test changes the size or the short portion later, and a copy would not
    // see that.
    scripted::script().controller = std::ref(controller_);
    state_.Start();
    state_.link.Busy = 1;
  }

  // The hooks append to the fixture's lists, so a second read in the same test adds to what the
  // first one collected.
  Outcome<uint32_t> read(uint32_t size, uint16_t portionSize, uint32_t from = 0) {
    controller_.size = size;
    PortionHooks hooks;
    hooks.beforePortion = [this](int index) { indices_.push_back(index); };
    hooks.takePortion = [this](std::span<const uint8_t> data) { taken_.insert(taken_.end(), data.begin(), data.end()); };
    hooks.afterRequest = [this](uint32_t done) { progress_.push_back(done); };
    FixedPortionSize sizer(portionSize);
    return ReadAreaPortions(state_.transport(), wire::AreaJournalHeader, size, sizer, Operation::JournalHeader,
                            hooks, from);
  }

  // The offsets of the portions asked for, in order.
  static std::vector<uint32_t> askedOffsets() {
    std::vector<uint32_t> offsets;
    for (const Bytes& frame : scripted::script().frames) offsets.push_back(wire::get32(frame, wire::kPortionOffsetOffset));
    return offsets;
  }

  QTemporaryDir program_;
  testsupport::ScriptedMessageBoxes boxes_;
  testsupport::CountingPendingMessages pending_;
  // Declared after the directory, the boxes and the pending messages because it is handed their
  // addresses; they are built before it and destroyed after it.
  ProgramState state_{ProgramHost{platform::ProgramLocation::fromPath(program_.filePath(QStringLiteral("ctlaccess"))),
                                  &boxes_, &pending_, nullptr, nullptr, nullptr, scripted::bind,
                                  [this] { return program_.path() + u'/'; }}};
  AreaController controller_;
  std::vector<int> indices_;
  Bytes taken_;
  std::vector<uint32_t> progress_;
};

TEST_F(PortionLoopTest, ReadsTheAreaInPortionsWithTheHooksInStep) {
  const auto read2500 = read(2500, 1024);
  ASSERT_TRUE(read2500);
  EXPECT_EQ(*read2500, 2500u);
  EXPECT_EQ(indices_, (std::vector<int>{0, 1, 2}));
  // 2500 bytes split into 1024, 1024 and 452, and the hook reports running totals rather than
  // portion sizes.
  EXPECT_EQ(progress_, (std::vector<uint32_t>{1024, 2048, 2500}));
  ASSERT_EQ(taken_.size(), 2500u);
  for (std::size_t i = 0; i < taken_.size(); ++i) ASSERT_EQ(taken_[i], i % 251) << i;
  EXPECT_EQ(pending_.count, 3) << "pending messages run before each portion";
}

TEST_F(PortionLoopTest, GoesOnFromAnOffset) {
  const auto rest = read(2500, 1024, 1000);
  ASSERT_TRUE(rest);
  // The result is the offset reached, not the number of bytes read, which is 1500 here: 1024 from
  // offset 1000 and 476 from 2024.
  EXPECT_EQ(*rest, 2500u);
  EXPECT_EQ(askedOffsets(), (std::vector<uint32_t>{1000, 2024}));
  EXPECT_EQ(progress_, (std::vector<uint32_t>{2024, 2500}));
  ASSERT_EQ(taken_.size(), 1500u);
  for (std::size_t i = 0; i < taken_.size(); ++i) ASSERT_EQ(taken_[i], (1000 + i) % 251) << i;

  scripted::script().frames.clear();
  EXPECT_EQ(*read(2500, 1024, 2500), 2500u) << "nothing left to read";
  EXPECT_TRUE(scripted::script().frames.empty());
}

// A sink that holds the first `held` bytes of an earlier read and records
// what it is given.
class HoldingSink final : public TransferSink {
 public:
  explicit HoldingSink(uint64_t held) : held_(held) {}
  Outcome<uint64_t> resumeFrom(const std::vector<TransferPhase>& phases) override {
    for (const TransferPhase& phase : phases) sizes.push_back(phase.byteCount);
    return held_;
  }
  Outcome<Done> begin() override { return Done{}; }
  Outcome<Done> write(std::span<const uint8_t> bytes) override {
    written.insert(written.end(), bytes.begin(), bytes.end());
    return Done{};
  }
  Outcome<QString> keep() override { return QStringLiteral("kept"); }
  void end() override {}

  std::vector<uint32_t> sizes;
  Bytes written;

 private:
  uint64_t held_;
};

TEST_F(PortionLoopTest, ATransferGoesOnAfterWhatItsSinkHolds) {
  state_.link.Busy = 0;
  controller_.size = 3000;
  // The held bytes count across both phases. With 2000 held, the first 1500 cover the header area
  // and 500 the data area, so one request at offset 500 fetches the last 700 bytes. With 2700 held
  // nothing is asked.
  struct Case {
    uint64_t held;
    std::vector<uint32_t> offsets;  // of the portions asked for, header area then data area
  };
  // Two phases of 1500 and 1200 bytes in portions of 1024.
  for (const Case& c : {Case{0, {0, 1024, 0, 1024}}, Case{700, {700, 0, 1024}}, Case{1500, {0, 1024}},
                        Case{2000, {500}}, Case{2700, {}}}) {
    scripted::script().frames.clear();
    controller_.portions = 0;
    // The size request keeps its default, which sends nothing, so the recorded frames are portion
    // requests alone.
    TransferJob job;
    job.phases.push_back({wire::AreaJournalHeader, 1500, Operation::JournalHeader});
    job.phases.push_back({wire::AreaJournalData, 1200, Operation::JournalData});
    HoldingSink sink(c.held);
    const auto done = RunTransfer(state_, job, sink);
    ASSERT_TRUE(done) << c.held;
    EXPECT_EQ(done->bytes, 2700u) << c.held;
    EXPECT_EQ(sink.sizes, (std::vector<uint32_t>{1500, 1200}));
    EXPECT_EQ(askedOffsets(), c.offsets) << c.held;
    EXPECT_EQ(sink.written.size(), 2700 - c.held) << c.held;
    // The first byte written is the one after those held.
    if (!sink.written.empty()) {
      // Offsets start again at 0 in the second phase: with 2000 held the next byte is at 500
      // there, with the value 500 % 251 = 249.
      const uint64_t next = c.held < 1500 ? c.held : c.held - 1500;
      EXPECT_EQ(sink.written.front(), next % 251) << c.held;
    }
  }
}

TEST_F(PortionLoopTest, AnEmptyAreaAsksNothing) {
  EXPECT_TRUE(read(0, 1024));
  EXPECT_TRUE(scripted::script().frames.empty());
}

TEST_F(PortionLoopTest, AShortPortionFailsWithoutAMessageAndIsNotTaken) {
  // The second request brings 1023 bytes. They count in the progress, 1024 + 1023 = 2047, because
  // that hook runs before the length is judged, but they are not handed on.
  controller_.shortPortion = 1;
  const auto shortRead = read(3000, 1024);
  ASSERT_FALSE(shortRead);
  const Failure& failure = shortRead.failure();
  EXPECT_EQ(failure.kind, FailureClass::ShortAnswer);
  EXPECT_EQ(failure.offset, 1024u);
  EXPECT_EQ(failure.received, 1023u);
  EXPECT_EQ(failure.expected, 1024u);
  EXPECT_EQ(taken_.size(), 1024u);
  EXPECT_EQ(progress_, (std::vector<uint32_t>{1024, 2047}));
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(PortionLoopTest, StopEndsTheLoopAndCountsAsFailed) {
  pending_.onRun = [this](int run) {
    // The second run comes just before the second request, after the loop has already tested Busy,
    // so that portion is still read and the third is not.
    if (run == 2) state_.link.Busy = 0;
  };
  EXPECT_EQ(read(3000, 1024).failure().kind, FailureClass::Stopped);
  EXPECT_EQ(taken_.size(), 2048u) << "the portion asked for as Stop was pressed still arrives";
  EXPECT_EQ(scripted::script().frames.size(), 2u);
}

TEST_F(PortionLoopTest, AFailedRequestGivesItsCode) {
  // The queued answer carries a nonzero result, which has to reach the caller as the failure's
  // code unchanged.
  scripted::script().answers.push_back({-30, {}});
  boxes_.setFallback(platform::BoxAnswer::Ok);
  EXPECT_EQ(read(100, 1024).failure().code, -30);
  EXPECT_TRUE(taken_.empty());
}

TEST_F(PortionLoopTest, AnExceptionInsideATransferLeavesNeitherBusyNorAStagingFile) {
  state_.link.Busy = 0;
  TransferJob job;
  // The status text is made after each request, so the throw comes from inside the portion loop,
  // with the sink already begun and the panel shown.
  job.phases.push_back({wire::AreaFlashSystem, 4000, Operation::Flash, [](uint32_t done) {
                          if (done >= 2048) throw std::runtime_error("boom");
                          return QString();
                        }});
  controller_.size = 4000;
  StagingSink sink(state_, SaveStep{});
  EXPECT_THROW(static_cast<void>(RunTransfer(state_, job, sink)), std::runtime_error);
  EXPECT_EQ(state_.link.Busy, 0);
  EXPECT_FALSE(state_.staging().TempFileHeld());
  // A name shows that a staging file had been set up; without this the check that no such file
  // exists would prove nothing.
  EXPECT_FALSE(state_.staging().TempFileName().isEmpty());
  EXPECT_FALSE(QFile::exists(state_.staging().TempFileName()));
}

}  // namespace
