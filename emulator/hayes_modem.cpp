/*
 * Turns the bytes of a phone line into modem behaviour, driven by one state that says whether a
 * byte is a command character, a key that abandons a call, or data to hand on. A finished command
 * line runs at once, but a dial only notes its result and due time, and advance reports it later.
 * The same advance ends data mode when three plus signs have been followed by enough silence, so
 * the caller must keep calling it, by the time deadline gives. Echo and results gather in output_
 * until takeOutput empties it.
 */
#include "emulator/hayes_modem.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace ctlemu {
namespace {

constexpr std::uint8_t kCarriageReturn = '\r';
constexpr std::uint8_t kLineFeed = '\n';
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kDelete = 127;
constexpr std::size_t kMaxCommandLine = 80;

// The dialled digits alone, so that "8-495-123 45 67" and "84951234567" match.
std::string dialDigits(std::string_view number) {
  std::string digits;
  for (char c : number) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (std::isdigit(static_cast<unsigned char>(c)) || upper == '*' || upper == '#' || (upper >= 'A' && upper <= 'D')) {
      digits.push_back(upper);
    }
  }
  return digits;
}

// `digits` must already have been through dialDigits; the configured numbers are reduced here, so
// they may be written with dashes or spaces.
bool listed(const std::vector<std::string>& numbers, const std::string& digits) {
  return std::any_of(numbers.begin(), numbers.end(), [&](const std::string& n) { return dialDigits(n) == digits; });
}

// Reads the decimal digits at `at`; none give 0.
unsigned readNumber(std::string_view text, std::size_t& at) {
  unsigned value = 0;
  // The bound is tested before each digit is added, so the value stays at 999999 or less and
  // cannot overflow; digits beyond that are left unread and the caller meets them next.
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && value < 100000) {
    value = value * 10 + static_cast<unsigned>(text[at++] - '0');
  }
  return value;
}

}  // namespace

HayesModem::HayesModem(const ModemOptions& options, std::uint32_t connectRate, Logger logger)
    : options_(options), connectRate_(connectRate), logger_(std::move(logger)) {}

wire::Bytes HayesModem::fromLine(std::span<const std::uint8_t> bytes, TimePoint now) {
  wire::Bytes passed;
  for (std::uint8_t byte : bytes) {
    switch (state_) {
      case State::Online:
        dataByte(byte, now);
        // The plus signs of an escape are passed on as well, since nobody can tell yet whether
        // silence will follow.
        passed.push_back(byte);
        break;
      case State::Dialling:
        // A key pressed while dialling abandons the call.
        state_ = State::Command;
        report(Result::NoCarrier);
        break;
      case State::Command:
      case State::OnlineCommand: commandByte(byte, now); break;
    }
  }
  return passed;
}

void HayesModem::advance(TimePoint now) {
  if (state_ == State::Dialling && now >= dialDone_) {
    state_ = dialResult_ == Result::Connect ? State::Online : State::Command;
    // Counting the guard time from the connection means that plus signs sent at once after CONNECT
    // are plain data.
    lastDataByte_ = now;
    plusCount_ = 0;
    report(dialResult_);
  } else if (state_ == State::Online && plusCount_ == 3 && now - lastDataByte_ >= options_.guardTime) {
    state_ = State::OnlineCommand;
    plusCount_ = 0;
    report(Result::Ok);
  }
}

std::optional<HayesModem::TimePoint> HayesModem::deadline() const {
  if (state_ == State::Dialling) return dialDone_;
  if (state_ == State::Online && plusCount_ == 3) return lastDataByte_ + options_.guardTime;
  return std::nullopt;
}

std::string HayesModem::takeOutput() { return std::exchange(output_, {}); }

// Settings and registers survive a dropped line; the call, the escape count and a half-typed
// command go.
void HayesModem::hangUp() {
  if (state_ != State::Command) logger_("modem: line dropped, hung up");
  state_ = State::Command;
  plusCount_ = 0;
  line_.clear();
}

void HayesModem::dataByte(std::uint8_t byte, TimePoint now) {
  if (byte == '+') {
    // With a guard time of 1 s, a pause of 1.2 s and then three quick plus signs count 1, 2, 3,
    // while a plus right after other data leaves the count at 0.
    const bool afterGuard = now - lastDataByte_ >= options_.guardTime;
    if (plusCount_ == 0) {
      plusCount_ = afterGuard ? 1 : 0;
    } else if (plusCount_ < 3 && !afterGuard) {
      ++plusCount_;
    } else {
      // A fourth plus, or one after a pause: it may start a new escape.
      plusCount_ = afterGuard ? 1 : 0;
    }
  } else {
    plusCount_ = 0;
  }
  lastDataByte_ = now;
}

void HayesModem::commandByte(std::uint8_t byte, TimePoint now) {
  if (echo_) output_.push_back(static_cast<char>(byte));
  if (byte == kCarriageReturn) {
    runCommandLine(std::exchange(line_, {}), now);
  } else if (byte == kBackspace || byte == kDelete) {
    if (!line_.empty()) line_.pop_back();
  } else if (byte != kLineFeed && line_.size() <= kMaxCommandLine) {
    line_.push_back(static_cast<char>(byte));
  }
}

void HayesModem::runCommandLine(const std::string& line, TimePoint now) {
  // A modem waits for "AT" and passes over whatever comes before it.
  std::size_t at = 0;
  while (at + 1 < line.size() && !(std::toupper(static_cast<unsigned char>(line[at])) == 'A' &&
                                   std::toupper(static_cast<unsigned char>(line[at + 1])) == 'T')) {
    ++at;
  }
  // A line without AT gets neither a result nor a log entry.
  if (at + 1 >= line.size()) return;
  logger_("modem <- " + line.substr(at));
  if (line.size() > kMaxCommandLine) {
    report(Result::Error);
    return;
  }
  if (const auto result = runCommands(std::string_view(line).substr(at + 2), now)) report(*result);
}

std::optional<HayesModem::Result> HayesModem::runCommands(std::string_view commands, TimePoint now) {
  std::size_t at = 0;
  // Commands run from left to right and keep their effect even if a later one fails: in ATE0V5 the
  // echo is off before V5 gives ERROR.
  while (at < commands.size()) {
    const char command = static_cast<char>(std::toupper(static_cast<unsigned char>(commands[at++])));
    switch (command) {
      case ' ': break;
      case 'D': return dial(commands.substr(at), now);
      case 'Z':
        readNumber(commands, at);
        resetSettings();
        state_ = State::Command;
        break;
      case 'E':
      case 'V':
      case 'Q': {
        const unsigned value = readNumber(commands, at);
        if (value > 1) return Result::Error;
        (command == 'E' ? echo_ : command == 'V' ? verbose_ : quiet_) = value == 1;
        break;
      }
      case 'H':
        if (readNumber(commands, at) == 0) state_ = State::Command;
        break;
      case 'O':
        readNumber(commands, at);
        if (state_ != State::OnlineCommand) return Result::Error;
        state_ = State::Online;
        lastDataByte_ = now;
        // Returning here leaves the rest of the line unrun, since the modem is back in data mode.
        return Result::Connect;
      case 'I':
        readNumber(commands, at);
        output_ += "\r\nctlemu modem\r\n";
        break;
      case 'S': {
        const unsigned reg = readNumber(commands, at);
        if (at < commands.size() && commands[at] == '=') {
          ++at;
          registers_[reg] = readNumber(commands, at);
        } else if (at < commands.size() && commands[at] == '?') {
          ++at;
          // Asking for a register that was never set gives 000, because the map creates it as 0.
          const std::string value = std::to_string(registers_[reg]);
          // Pads to three digits, 7 becoming 007; the min keeps the unsigned subtraction from
          // wrapping when the value is longer.
          output_ += "\r\n" + std::string(3 - std::min<std::size_t>(3, value.size()), '0') + value + "\r\n";
        } else {
          return Result::Error;
        }
        break;
      }
      case '&':
      case '\\':
      case '%': {
        if (at >= commands.size() || !std::isalpha(static_cast<unsigned char>(commands[at]))) return Result::Error;
        const char setting = static_cast<char>(std::toupper(static_cast<unsigned char>(commands[at++])));
        readNumber(commands, at);
        if (command == '&' && setting == 'F') resetSettings();
        break;
      }
      case '+':
        // An extended command (+MS=...): taken as it is, up to the next ';'.
        at = commands.find(';', at);
        at = at == std::string_view::npos ? commands.size() : at + 1;
        break;
      default:
        // Speaker, dial mode, result set, protocol choices: nothing to emulate.
        if (std::string_view("BCFKLMNPRTWXY").find(command) == std::string_view::npos) return Result::Error;
        readNumber(commands, at);
        break;
    }
  }
  return Result::Ok;
}

std::optional<HayesModem::Result> HayesModem::dial(std::string_view dialString, TimePoint now) {
  // A second call is refused while the first is only suspended by an escape; H or Z must end it
  // first.
  if (state_ != State::Command) return Result::Error;
  static constexpr std::string_view kDialCharacters = "0123456789*#ABCDabcdTtPpWw,@!;-() .+";
  if (dialString.find_first_not_of(kDialCharacters) != std::string_view::npos) return Result::Error;
  if (!dialString.empty() && std::string_view("TtPp").find(dialString.front()) != std::string_view::npos) {
    dialString.remove_prefix(1);
  }
  const std::string digits = dialDigits(dialString);
  if (digits.empty()) return Result::Error;
  // The outcome is settled now, and the first match wins: a number listed as both busy and without
  // carrier is busy.
  dialResult_ = options_.noDialtone                         ? Result::NoDialtone
                : listed(options_.busyNumbers, digits)      ? Result::Busy
                : listed(options_.noCarrierNumbers, digits) ? Result::NoCarrier
                : listed(options_.noAnswerNumbers, digits)  ? Result::NoAnswer
                                                            : Result::Connect;
  state_ = State::Dialling;
  dialDone_ = now + options_.connectDelay;
  // Nothing yet: runCommandLine stays silent and advance reports the stored result.
  return std::nullopt;
}

void HayesModem::report(Result result) {
  struct Text {
    const char* verbose;
    int numeric;
  };
  // Result is the index, so this table must keep the order of the enum; NoCarrier, for example, is
  // index 2 and gives NO CARRIER or 3.
  static constexpr Text kTexts[] = {{"OK", 0},          {"CONNECT", 1}, {"NO CARRIER", 3}, {"ERROR", 4},
                                    {"NO DIALTONE", 6}, {"BUSY", 7},    {"NO ANSWER", 8}};
  const Text& text = kTexts[static_cast<int>(result)];
  std::string verbose = text.verbose;
  if (result == Result::Connect) verbose += " " + std::to_string(connectRate_);
  logger_("modem -> " + verbose);
  if (quiet_) return;
  output_ += verbose_ ? "\r\n" + verbose + "\r\n" : std::to_string(text.numeric) + "\r";
}

void HayesModem::resetSettings() {
  echo_ = true;
  verbose_ = true;
  quiet_ = false;
  registers_.clear();
}

}  // namespace ctlemu
