// The modem's command waits, below the line: a modem that keeps talking
// without ever giving a result ends each wait at its deadline.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "zrvclnk/event_pump.h"
#include "zrvclnk/modem_transport.h"
#include "zrvclnk/tests/scripted_line.h"

namespace {

using namespace std::chrono_literals;
using zrvclnk::Duration;
using zrvclnk::LinkError;
using zrvclnk::testing::FakeTime;
using zrvclnk::testing::ScriptedLine;

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ModemCommands, AModemThatTalksWithoutEndIsSilentAtTheCommandsDeadline) {
  struct Talk {
    const char* name;
    std::string_view bytes;
  };
  for (const Talk& talk : {Talk{"ringing", "RING\r\n"}, Talk{"one endless line", "CONNECTION PENDING "}}) {
    SCOPED_TRACE(talk.name);
    FakeTime time;
    auto owned = std::make_unique<ScriptedLine>(time);
    ScriptedLine& line = *owned;
    zrvclnk::NoEventPump pump;
    const zrvclnk::PortSettings settings = zrvclnk::defaultSettings(1);
    zrvclnk::ModemTransport modem(std::move(owned), nullptr, settings, "123", pump);
    line.floodWith(bytesOf(talk.bytes), 1ms);

    const auto start = time.now();
    EXPECT_EQ(modem.open(zrvclnk::Deadline(time, settings.connectTimeout)), LinkError::ModemSilent);
    // The init command waits three seconds for its OK; the modem is then left alone.
    EXPECT_LE(time.now() - start, 3s + 1ms);
    EXPECT_GT(line.floodReads, 0U);
  }
}

}  // namespace
