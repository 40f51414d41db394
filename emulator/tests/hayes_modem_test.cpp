/*
 * Drives a modem through its command, dialling and online states on a clock moved by hand, so no
 * test sleeps. Text typed at the current time goes in through fromLine, which returns the bytes
 * let through to the controllers, while the modem's own replies pile up until output() takes them.
 * Dial results and the escape need time, so a test types, waits and then compares the whole reply.
 */
#include "emulator/hayes_modem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ctlemu::HayesModem;
using std::chrono::milliseconds;

class Modem : public ::testing::Test {
 protected:
  Modem() {
    // Punctuation does not count in the comparison: ATD5551234 and ATDT 555-1234 both meet this
    // entry.
    options_.busyNumbers = {"555-12-34"};
    options_.noCarrierNumbers = {"666"};
    options_.noAnswerNumbers = {"777"};
    options_.connectDelay = milliseconds(500);
    options_.guardTime = milliseconds(1000);
  }

  // Sends text at the current time and returns what passed to the controllers.
  std::string type(std::string_view text) {
    const wire::Bytes passed =
        modem().fromLine(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), now_);
    return std::string(passed.begin(), passed.end());
  }
  void wait(milliseconds time) {
    now_ += time;
    modem().advance(now_);
  }
  std::string output() { return modem().takeOutput(); }
  HayesModem& modem() {
    // Built at first use, so a test that changes options_ must do it before its first type, wait
    // or output.
    if (!modem_) modem_.emplace(options_, 9600, [](std::string_view) {});
    return *modem_;
  }
  void connect() {
    type("ATE0\r");
    output();
    type("ATD123\r");
    wait(milliseconds(500));
    ASSERT_EQ(output(), "\r\nCONNECT 9600\r\n");
    ASSERT_TRUE(modem().online());
  }

  ctlemu::ModemOptions options_;
  std::optional<HayesModem> modem_;
  HayesModem::TimePoint now_ = HayesModem::TimePoint(std::chrono::seconds(1000));
};

TEST_F(Modem, AnswersCommandsWithEchoOkAndError) {
  type("ATZ\r");
  EXPECT_EQ(output(), "ATZ\r\r\nOK\r\n");
  // Echo goes off only when the line ends, so this line is still echoed itself and the next one is
  // not.
  type("AT&FE0V1X4&C1&D2S0=0\r");
  EXPECT_EQ(output(), "AT&FE0V1X4&C1&D2S0=0\r\r\nOK\r\n");
  type("ATS0?\r");
  EXPECT_EQ(output(), "\r\n000\r\n\r\nOK\r\n");
  type("ATE2\r");
  EXPECT_EQ(output(), "\r\nERROR\r\n");
  type("ATG\r");
  EXPECT_EQ(output(), "\r\nERROR\r\n");
  // V0 turns results into digits: OK becomes 0 and a carriage return, with no line feeds around
  // it.
  type("ATV0\r");
  EXPECT_EQ(output(), "0\r");
}

TEST_F(Modem, PassesOverWhatComesBeforeAt) {
  type("ATE0\r");
  output();
  type("\x01garbage\r");
  EXPECT_EQ(output(), "");
  type("xxAT\r");
  EXPECT_EQ(output(), "\r\nOK\r\n");
}

struct DialCase {
  const char* command;
  const char* result;
};

class ModemDial : public Modem, public ::testing::WithParamInterface<DialCase> {};

TEST_P(ModemDial, GivesTheResultOfTheNumber) {
  type("ATE0\r");
  output();
  type(GetParam().command);
  type("\r");
  EXPECT_EQ(output(), "") << "the result comes after the dial time";
  // One millisecond short of connectDelay; the wait after it completes the 500.
  wait(milliseconds(499));
  EXPECT_EQ(output(), "");
  wait(milliseconds(1));
  EXPECT_EQ(output(), std::string("\r\n") + GetParam().result + "\r\n");
  EXPECT_EQ(modem().online(), std::string_view(GetParam().result).starts_with("CONNECT"));
}

INSTANTIATE_TEST_SUITE_P(Numbers, ModemDial,
                         ::testing::Values(DialCase{"ATDT84951234567", "CONNECT 9600"},
                                           DialCase{"ATDP 8 (495) 123-45-67", "CONNECT 9600"},
                                           DialCase{"ATD5551234", "BUSY"}, DialCase{"ATDT 555-1234", "BUSY"},
                                           DialCase{"ATDT666", "NO CARRIER"}, DialCase{"ATDT777", "NO ANSWER"}));

TEST_F(Modem, RefusesADialWithoutDigitsOrWithStrangeCharacters) {
  type("ATE0\r");
  output();
  type("ATDT\r");
  EXPECT_EQ(output(), "\r\nERROR\r\n");
  type("ATDT123;rm\r");
  EXPECT_EQ(output(), "\r\nERROR\r\n");
}

TEST_F(Modem, GivesNoDialtoneWhenTheLineIsDead) {
  options_.noDialtone = true;
  type("ATE0\r");
  output();
  type("ATDT123\r");
  wait(milliseconds(500));
  EXPECT_EQ(output(), "\r\nNO DIALTONE\r\n");
}

TEST_F(Modem, AbandonsADialOnAKey) {
  type("ATE0\r");
  output();
  type("ATDT123\r");
  // The key ends the dial for good: 600 ms later, past the 500 ms delay, no connection comes.
  type("x");
  EXPECT_EQ(output(), "\r\nNO CARRIER\r\n");
  wait(milliseconds(600));
  EXPECT_FALSE(modem().online());
  EXPECT_EQ(output(), "");
}

TEST_F(Modem, PassesNothingBeforeConnectAndEverythingAfter) {
  EXPECT_EQ(type("\xA5\x04\x00\xFB"), "");
  connect();
  // The length is given because the third byte is zero, where a view of the bare literal would
  // end.
  EXPECT_EQ(type(std::string_view("\xA5\x04\x00\xFB", 4)), std::string_view("\xA5\x04\x00\xFB", 4));
  EXPECT_EQ(output(), "");
}

TEST_F(Modem, EscapesOnPlusesBetweenGuardTimesAndHangsUp) {
  connect();
  wait(milliseconds(1000));
  // The pluses pass on as data at once; whether they were an escape is settled only by the 1000 ms
  // of silence that follow.
  EXPECT_EQ(type("+++"), "+++");
  wait(milliseconds(999));
  EXPECT_TRUE(modem().online());
  wait(milliseconds(1));
  EXPECT_EQ(output(), "\r\nOK\r\n");
  EXPECT_FALSE(modem().online());
  EXPECT_EQ(type("xyz"), "");
  // Ends the line that holds xyz. It has no AT in it, so it gets no reply.
  type("\r");
  type("ATO\r");
  EXPECT_EQ(output(), "\r\nCONNECT 9600\r\n");
  EXPECT_TRUE(modem().online());
  wait(milliseconds(1000));
  type("+++");
  wait(milliseconds(1000));
  output();
  type("ATH\r");
  EXPECT_EQ(output(), "\r\nOK\r\n");
  // ATH ended the call, so unlike after the first escape there is nothing to go back to.
  type("ATO\r");
  EXPECT_EQ(output(), "\r\nERROR\r\n");
}

TEST_F(Modem, KeepsTheConnectionForPlusesInsideData) {
  connect();
  wait(milliseconds(1000));
  type("x+++");  // no silence before
  wait(milliseconds(2000));
  EXPECT_TRUE(modem().online());
  type("+++");
  wait(milliseconds(500));
  type("y");  // no silence after
  wait(milliseconds(2000));
  EXPECT_TRUE(modem().online());
  EXPECT_EQ(output(), "");
}

TEST_F(Modem, HangsUpWhenThePeerDropsTheLine) {
  connect();
  modem().hangUp();
  EXPECT_FALSE(modem().online());
  // Output was not taken after hangUp, so the lone OK also shows that hangUp itself writes
  // nothing.
  type("AT\r");
  EXPECT_EQ(output(), "\r\nOK\r\n");
}

}  // namespace
