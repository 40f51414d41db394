/*
 * Pins down what the emulator's command line accepts, what its options turn into and what is
 * refused. The tests pass a list of arguments through parse() and look at the result, which
 * carries filled options, an error text or a request for help. Good lines are checked field by
 * field; bad ones stand in a table, each with a piece of the message it must give.
 */
#include "emulator/options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "wire/protocol.h"

namespace {

// Takes a vector by value so that a test can write its arguments as a braced list. The program's
// own name is not among them.
ctlemu::CommandLine parse(std::vector<std::string_view> arguments) { return ctlemu::parseCommandLine(arguments); }

// Both spellings of a value are mixed, --net 33 and --net=0x22, and numbers may be decimal or
// hexadecimal: 0x22 is 34. A repeated --net adds a number in the order given, and the list
// replaces the default controller rather than joining it.
TEST(CommandLine, ReadsAFullLine) {
  const auto line =
      parse({"--pty-link", "/tmp/l", "--net", "33", "--net=0x22", "--baud", "9600", "--modem", "--modem-busy", "555",
             "--drop-rate", "0.25", "--silent-object", "0x0C02", "--seed", "42", "--cut-after-bytes", "100", "--log"});
  // Stops the test before empty options are dereferenced, and prints the parser's reason.
  ASSERT_TRUE(line.options) << line.error;
  const ctlemu::Options& o = *line.options;
  EXPECT_EQ(o.line, ctlemu::LineKind::Pty);
  EXPECT_EQ(o.linePath, "/tmp/l");
  EXPECT_EQ(o.netNumbers, (std::vector<std::uint8_t>{33, 34}));
  EXPECT_EQ(o.baud, 9600u);
  EXPECT_TRUE(o.modem.enabled);
  EXPECT_EQ(o.modem.busyNumbers, std::vector<std::string>{"555"});
  EXPECT_DOUBLE_EQ(o.faults.dropRate, 0.25);
  EXPECT_EQ(o.faults.silentObject, wire::ObjDateTime);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.faults.cutAfterBytes, 100u);
  EXPECT_TRUE(o.log);
}

// Naming the line is enough, since the rest has defaults. 0x80000 is 524288.
TEST(CommandLine, DefaultsToController33AndTheStandardFlash) {
  const auto line = parse({"--tcp-listen", "127.0.0.1:0"});
  ASSERT_TRUE(line.options) << line.error;
  EXPECT_EQ(line.options->netNumbers, std::vector<std::uint8_t>{33});
  EXPECT_EQ(line.options->flashSize, 0x80000u);
  EXPECT_EQ(line.options->journal.records, 1000u);
}

TEST(CommandLine, HoldsTheSupplyReadingsFixedNonFiniteIncluded) {
  // The order is voltage, frequency, temperature. Here nan and -inf are legal values, though the
  // probabilities and clock settings refuse such input.
  const auto line = parse({"--pty-link", "/tmp/l", "--power", "230.5,nan,-inf"});
  ASSERT_TRUE(line.options) << line.error;
  ASSERT_TRUE(line.options->power);
  const auto& power = *line.options->power;
  // 230.5 is exact in a float, so plain equality holds.
  EXPECT_EQ(power.voltage, 230.5f);
  // NaN is unequal even to itself, so only isnan can find it.
  EXPECT_TRUE(std::isnan(power.frequency));
  // isinf accepts both signs, hence the second condition.
  EXPECT_TRUE(std::isinf(power.temperature) && power.temperature < 0);
  EXPECT_FALSE(parse({"--pty-link", "/tmp/l"}).options->power) << "the readings swing by default";
}

// Two option values as typed and the numbers they become. A percentage is divided by 100 and ppm
// by a million, so 1% gives 0.01 and 20ppm gives 0.00002.
struct ClockLine {
  std::string_view offset;
  std::string_view rate;
  double seconds;
  double perSecond;
};

class ClockCommandLine : public ::testing::TestWithParam<ClockLine> {};

// Values such as -0.3 stand as separate arguments after their option, so a leading minus must not
// make the parser take them for an option.
TEST_P(ClockCommandLine, SetsTheClocksOffsetAndRate) {
  const auto line = parse({"--pty-link", "/tmp/l", "--clock-offset", GetParam().offset, "--clock-rate", GetParam().rate});
  ASSERT_TRUE(line.options) << line.error;
  // Scaling by the unit may leave a rounding error in the last bits, which this comparison allows.
  EXPECT_DOUBLE_EQ(line.options->clock.offset.count(), GetParam().seconds);
  EXPECT_DOUBLE_EQ(line.options->clock.rate, GetParam().perSecond);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockCommandLine,
                         ::testing::Values(ClockLine{"2.5", "1%", 2.5, 0.01}, ClockLine{"-0.3", "20ppm", -0.3, 20e-6},
                                           ClockLine{"0", "-1.5ppm", 0, -1.5e-6}, ClockLine{"3600", "0%", 3600, 0}));

TEST(CommandLine, KeepsThePcsClockByDefault) {
  const auto line = parse({"--pty-link", "/tmp/l"});
  ASSERT_TRUE(line.options);
  EXPECT_EQ(line.options->clock.offset.count(), 0);
  EXPECT_EQ(line.options->clock.rate, 0);
}

TEST(CommandLine, ReadsTheLineTimingAndTheNoiseOfBothWays) {
  // 40:800 splits into a count of requests and the turnaround in milliseconds that follows them.
  // --noise-both-ways is refused when no noise is asked for, so a bit-flip rate stands beside it.
  const auto line = parse({"--pty-link", "/tmp/l", "--turnaround-ms", "5", "--turnaround-change", "40:800",
                           "--line-delay-ms", "50", "--bit-flip-rate", "1e-3", "--noise-both-ways"});
  ASSERT_TRUE(line.options) << line.error;
  const ctlemu::Options& o = *line.options;
  EXPECT_EQ(o.turnaround, std::chrono::milliseconds(5));
  ASSERT_TRUE(o.turnaroundChange);
  EXPECT_EQ(o.turnaroundChange->afterRequests, 40u);
  EXPECT_EQ(o.turnaroundChange->turnaround, std::chrono::milliseconds(800));
  EXPECT_EQ(o.lineDelay, std::chrono::milliseconds(50));
  EXPECT_TRUE(o.faults.bothWays);
  EXPECT_FALSE(parse({"--pty-link", "/tmp/l"}).options->faults.bothWays);
}

// The line is named as well: help is reported even where the rest would be enough to run.
TEST(CommandLine, AsksForHelp) { EXPECT_TRUE(parse({"--pty-link", "x", "--help"}).help); }

// The message is only a piece of the expected error, so the wording around it may change without
// touching the table.
struct BadLine {
  std::vector<std::string_view> arguments;
  const char* message;
};

class BadCommandLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLine, IsRefusedWithAClearMessage) {
  const auto line = parse(GetParam().arguments);
  // A refusal must leave the options empty and must not pass for a request for help.
  EXPECT_FALSE(line.options);
  EXPECT_FALSE(line.help);
  EXPECT_NE(line.error.find(GetParam().message), std::string::npos) << line.error;
}

// Many rows sit just past an edge: 0 and 256 around the 1 to 255 of --net, 0x10000 one above
// sixteen bits. An empty value counts as missing. The whole text must be a number, so 3x and 2,5
// both fail. For --clock-rate, 20 lacks a unit, ppm lacks a number and 60% is too large. In
// 40:700000 the form is right but the delay is too long. Other rows refuse options that clash,
// such as a journal file with a record count, or that lack their partner, such as --modem-busy
// without --modem.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    ::testing::Values(
        BadLine{{}, "exactly one line"}, BadLine{{"--pty-link", "a", "--device", "b"}, "exactly one line"},
        BadLine{{"--pty-link", "a", "--pty-link", "b"}, "only once"},
        BadLine{{"--pty-link"}, "--pty-link needs a value"}, BadLine{{"--pty-link", ""}, "--pty-link needs a value"},
        BadLine{{"--pty-link", "a", "--frobnicate"}, "unknown option --frobnicate"},
        BadLine{{"--pty-link", "a", "--net", "0"}, "--net needs a number from 1 to 255"},
        BadLine{{"--pty-link", "a", "--net", "256"}, "--net needs a number from 1 to 255"},
        BadLine{{"--pty-link", "a", "--net", "33", "--net", "33"}, "--net 33 is given twice"},
        BadLine{{"--pty-link", "a", "--net", "3x"}, "--net needs a number"},
        BadLine{{"--pty-link", "a", "--baud", "-9600"}, "--baud needs a number"},
        BadLine{{"--pty-link", "a", "--baud", "10"}, "--baud needs a number from 50"},
        BadLine{{"--pty-link", "a", "--drop-rate", "1.5"}, "--drop-rate needs a probability"},
        BadLine{{"--pty-link", "a", "--corrupt-rate", "nan"}, "--corrupt-rate needs a probability"},
        BadLine{{"--pty-link", "a", "--journal-records", "70000"}, "--journal-records needs a number"},
        BadLine{{"--pty-link", "a", "--flash-size", "0x10000000"}, "--flash-size needs a number"},
        BadLine{{"--pty-link", "a", "--silent-object", "0x10000"}, "--silent-object needs a number"},
        BadLine{{"--pty-link", "a", "--cut-after-bytes", "0"}, "--cut-after-bytes needs a number"},
        BadLine{{"--pty-link", "a", "--log=yes"}, "--log takes no value"},
        BadLine{{"--pty-link", "a", "--power", "230,50"}, "--power needs three numbers V,F,T"},
        BadLine{{"--pty-link", "a", "--power", "230,50,36,1"}, "--power needs three numbers V,F,T"},
        BadLine{{"--pty-link", "a", "--power", "230;50;36"}, "--power needs three numbers V,F,T"},
        BadLine{{"--pty-link", "a", "--power", "230,,36"}, "--power needs three numbers V,F,T"},
        BadLine{{"--pty-link", "a", "--clock-offset", "2,5"}, "--clock-offset needs seconds"},
        BadLine{{"--pty-link", "a", "--clock-offset", "inf"}, "--clock-offset needs seconds"},
        BadLine{{"--pty-link", "a", "--clock-offset", "1e12"}, "--clock-offset needs seconds"},
        BadLine{{"--pty-link", "a", "--clock-rate", "20"}, "--clock-rate needs a rate with its unit"},
        BadLine{{"--pty-link", "a", "--clock-rate", "ppm"}, "--clock-rate needs a rate with its unit"},
        BadLine{{"--pty-link", "a", "--clock-rate", "60%"}, "--clock-rate needs a rate with its unit"},
        BadLine{{"--pty-link", "a", "--clock-rate", "nan%"}, "--clock-rate needs a rate with its unit"},
        BadLine{{"--pty-link", "a", "--modem-busy", "555"}, "--modem-busy needs --modem"},
        BadLine{{"--pty-link", "a", "--journal-file", "j", "--journal-records", "5"}, "takes no --journal-records"},
        BadLine{{"--pty-link", "a", "--flash-file", "f", "--flash-size", "5"}, "drop --flash-size"},
        BadLine{{"--pty-link", "a", "--turnaround-change", "40"}, "--turnaround-change needs REQUESTS:MS"},
        BadLine{{"--pty-link", "a", "--turnaround-change", "40:700000"}, "--turnaround-change needs REQUESTS:MS"},
        BadLine{{"--pty-link", "a", "--turnaround-change", ":8"}, "--turnaround-change needs REQUESTS:MS"},
        BadLine{{"--pty-link", "a", "--line-delay-ms", "-1"}, "--line-delay-ms needs a number"},
        BadLine{{"--pty-link", "a", "--noise-both-ways"}, "--noise-both-ways needs --bit-flip-rate"}));

}  // namespace
