/*
 * Turns the command line into an Options value, or into an error text for the caller to print.
 * parseCommandLine() looks arguments up in two tables, flags without a value and options with one;
 * the entry found checks the text and writes straight into Options. The value entries are built by
 * small factories that share a few number readers and report failure as a non-empty string. Rules
 * that involve several options are checked by crossCheck() after the whole line is read, so they
 * do not depend on the order of the options.
 */
#include "emulator/options.h"

#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace ctlemu {
namespace {

constexpr uint32_t kMaxFlashSize = 64 * 1024 * 1024;
constexpr uint32_t kMaxBaud = 4000000;
// Enforced in crossCheck() rather than in the --baud entry, because 0 is allowed as well and means
// unpaced.
constexpr uint32_t kMinBaud = 50;
// Ten minutes, the shared ceiling of the delay, turnaround and modem time options.
constexpr int64_t kMaxMilliseconds = 600000;

// Decimal, or hexadecimal after 0x.
std::optional<uint64_t> readUnsigned(std::string_view text) {
  int base = 10;
  // The prefix is removed by hand, as std::from_chars does not skip it: "0x1F" becomes "1F" and
  // reads as 31. A bare "0x" leaves an empty text, which is refused below.
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be used up, so "12a" is refused. Signs and numbers beyond 64 bits make
  // std::from_chars report an error and are refused too.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> readRate(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Written as a negated range so that nan, for which both comparisons are false, is refused too.
  if (!(value >= 0.0 && value <= 1.0)) return std::nullopt;
  return value;
}

// What one option does with its value; returns an error text or nothing.
using ValueHandler = std::function<std::string(Options&, std::string_view)>;

std::string outOfRange(std::string_view name, uint64_t low, uint64_t high) {
  return std::string(name) + " needs a number from " + std::to_string(low) + " to " + std::to_string(high);
}

// Builds a handler for a whole number from low to high, both included. `store` runs only after the
// range check, so the cast loses nothing as long as `high` fits in Number, as 255 does in uint8_t.
// The closure keeps `name` as a view, so callers must pass text that outlives the handler, such as
// a literal.
template <typename Number>
ValueHandler number(std::string_view name, uint64_t low, uint64_t high, std::function<void(Options&, Number)> store) {
  return [=](Options& options, std::string_view text) -> std::string {
    const auto value = readUnsigned(text);
    if (!value || *value < low || *value > high) return outOfRange(name, low, high);
    store(options, static_cast<Number>(*value));
    return {};
  };
}

// Three numbers "V,F,T"; nan and inf are taken, to play a faulty sensor.
ValueHandler readings(std::string_view name) {
  return [=](Options& options, std::string_view text) -> std::string {
    // Collected here first and copied to the options only when the whole text has been read, so a
    // bad third number leaves the options unchanged.
    std::array<float, 3> values{};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (std::size_t i = 0; i < values.size(); ++i) {
      // For "230,50,21.5" the first number starts at once and the other two must follow a comma.
      // std::from_chars stops at the first character it cannot use, which is where the next round
      // looks for that comma.
      if (i > 0) {
        if (at == end || *at != ',') return std::string(name) + " needs three numbers V,F,T";
        ++at;
      }
      const auto [next, error] = std::from_chars(at, end, values[i]);
      if (error != std::errc()) return std::string(name) + " needs three numbers V,F,T";
      at = next;
    }
    // Anything after the third number is refused, so "1,2,3,4" fails here.
    if (at != end) return std::string(name) + " needs three numbers V,F,T";
    options.power = wire::PowerReadings{values[0], values[1], values[2]};
    return {};
  };
}

// The member pointer says which rate in options.faults to write, so one factory serves all the
// plain probability options.
ValueHandler rate(std::string_view name, double FaultOptions::*field) {
  return [=](Options& options, std::string_view text) -> std::string {
    const auto value = readRate(text);
    if (!value) return std::string(name) + " needs a probability from 0 to 1";
    options.faults.*field = *value;
    return {};
  };
}

// "BYTES:P": after BYTES bytes of answer frames, the bit flip rate becomes P.
ValueHandler bitFlipChange() {
  return [](Options& options, std::string_view text) -> std::string {
    const auto colon = text.find(':');
    uint64_t bytes = 0;
    // Without a colon the range is empty and the parse fails. With "1000:0.01" only "1000" is read
    // here, and the rest goes to readRate().
    const auto [end, error] = std::from_chars(text.data(), text.data() + (colon == std::string_view::npos ? 0 : colon), bytes);
    const auto later = colon == std::string_view::npos ? std::nullopt : readRate(text.substr(colon + 1));
    // The colon test comes first, so text.data() + colon is never computed from npos. `end` must
    // land on the colon, which refuses "10x:0.5".
    if (colon == std::string_view::npos || error != std::errc() || end != text.data() + colon || !later) {
      return "--bit-flip-change needs BYTES:P, P a probability from 0 to 1";
    }
    options.faults.bitFlipChangeAfter = bytes;
    options.faults.laterBitFlipRate = *later;
    return {};
  };
}

// "REQUESTS:MS": after REQUESTS requests to the controllers, each answer waits MS ms.
ValueHandler turnaroundChange() {
  // "10:500" stores 10 requests and 500 ms. Both halves go through readUnsigned(), so either may
  // be hexadecimal; only the wait has an upper limit, the request count may be any 64-bit number.
  return [](Options& options, std::string_view text) -> std::string {
    const auto colon = text.find(':');
    const auto requests = colon == std::string_view::npos ? std::nullopt : readUnsigned(text.substr(0, colon));
    const auto later = colon == std::string_view::npos ? std::nullopt : readUnsigned(text.substr(colon + 1));
    if (!requests || !later || *later > static_cast<uint64_t>(kMaxMilliseconds)) {
      return "--turnaround-change needs REQUESTS:MS, MS from 0 to " + std::to_string(kMaxMilliseconds);
    }
    options.turnaroundChange = TurnaroundChange{*requests, std::chrono::milliseconds(*later)};
    return {};
  };
}

// std::from_chars also accepts "inf" and "nan". They are refused here because the callers test
// abs(value) > limit, which is false for nan and would let it through.
std::optional<double> readReal(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Seconds, fractional and signed: "2.5", "-0.3". Up to ten years either way.
ValueHandler clockOffset() {
  // Every year is counted as 366 days, which makes the limit 316224000 seconds.
  constexpr double kLongestOffset = 10 * 366 * 86400.0;
  return [](Options& options, std::string_view text) -> std::string {
    const auto value = readReal(text);
    if (!value || std::abs(*value) > kLongestOffset) return "--clock-offset needs seconds, e.g. 2.5 or -0.3";
    options.clock.offset = std::chrono::duration<double>(*value);
    return {};
  };
}

// A rate with its unit: "20ppm", "-1%". At most 50 % either way.
ValueHandler clockRate() {
  constexpr double kFastestRate = 0.5;
  return [](Options& options, std::string_view text) -> std::string {
    // Stays 0 when no unit is found, and the number is then refused without being read, so a bare
    // "20" is an error and not a guess between ppm and %.
    double unit = 0;
    if (text.ends_with("ppm")) {
      unit = 1e-6;
      text.remove_suffix(3);
    } else if (text.ends_with('%')) {
      unit = 1e-2;
      text.remove_suffix(1);
    }
    const auto value = unit == 0 ? std::nullopt : readReal(text);
    // The limit applies after the unit has been worked in, so "60%" is 0.6 and refused, while
    // 60ppm passes.
    if (!value || std::abs(*value * unit) > kFastestRate) {
      return "--clock-rate needs a rate with its unit, ppm or %, e.g. 20ppm or 1% (at most 50 %)";
    }
    options.clock.rate = *value * unit;
    return {};
  };
}

// The parsed count is taken as whole milliseconds, from 0 to kMaxMilliseconds; `field` selects the
// member of Options that receives it.
ValueHandler millisecondsOption(std::string_view name, std::chrono::milliseconds Options::*field) {
  return number<int64_t>(name, 0, kMaxMilliseconds,
                         [=](Options& o, int64_t v) { o.*field = std::chrono::milliseconds(v); });
}

ValueHandler modemMilliseconds(std::string_view name, std::chrono::milliseconds ModemOptions::*field) {
  return number<int64_t>(name, 0, kMaxMilliseconds,
                         [=](Options& o, int64_t v) { o.modem.*field = std::chrono::milliseconds(v); });
}

// Refusing an empty value, as in "--flash-file=", lets crossCheck() take an empty file name in the
// options to mean that the option was not given.
ValueHandler text(std::string_view name, std::function<void(Options&, std::string)> store) {
  return [=](Options& options, std::string_view value) -> std::string {
    if (value.empty()) return std::string(name) + " needs a value";
    store(options, std::string(value));
    return {};
  };
}

// A later line option overwrites the kind and path of an earlier one without complaint;
// crossCheck() then refuses the command line.
ValueHandler line(LineKind kind, std::string_view name) {
  return text(name, [kind](Options& o, std::string path) {
    o.line = kind;
    o.linePath = std::move(path);
  });
}

// Appends to the chosen list instead of replacing it, which is what makes the phone number options
// repeatable.
ValueHandler phoneNumber(std::string_view name, std::vector<std::string> ModemOptions::*list) {
  return text(name, [list](Options& o, std::string number) { (o.modem.*list).push_back(std::move(number)); });
}

// Built on the first call and kept until the program ends, so its keys and handlers can be
// referred to freely. The name is written twice in most entries, once as the key and once for the
// error text, and the two must agree.
const std::map<std::string_view, ValueHandler>& valueOptions() {
  static const std::map<std::string_view, ValueHandler> handlers = {
      {"--pty-link", line(LineKind::Pty, "--pty-link")},
      {"--device", line(LineKind::Device, "--device")},
      {"--tcp-listen", line(LineKind::Tcp, "--tcp-listen")},
      {"--net", number<uint8_t>("--net", 1, 255, [](Options& o, uint8_t v) { o.netNumbers.push_back(v); })},
      {"--journal-records",
       number<uint32_t>("--journal-records", 0, 65535, [](Options& o, uint32_t v) { o.journal.records = v; })},
      {"--record-size",
       number<uint16_t>("--record-size", 0, 65535, [](Options& o, uint16_t v) { o.journal.recordSize = v; })},
      {"--journal-file", text("--journal-file", [](Options& o, std::string f) { o.journal.file = std::move(f); })},
      {"--flash-size",
       number<uint32_t>("--flash-size", 0, kMaxFlashSize, [](Options& o, uint32_t v) { o.flashSize = v; })},
      {"--flash-file", text("--flash-file", [](Options& o, std::string f) { o.flashFile = std::move(f); })},
      {"--baud", number<uint32_t>("--baud", 0, kMaxBaud, [](Options& o, uint32_t v) { o.baud = v; })},
      {"--turnaround-ms", millisecondsOption("--turnaround-ms", &Options::turnaround)},
      {"--turnaround-change", turnaroundChange()},
      {"--line-delay-ms", millisecondsOption("--line-delay-ms", &Options::lineDelay)},
      {"--power", readings("--power")},
      {"--clock-offset", clockOffset()},
      {"--clock-rate", clockRate()},
      {"--modem-busy", phoneNumber("--modem-busy", &ModemOptions::busyNumbers)},
      {"--modem-no-carrier", phoneNumber("--modem-no-carrier", &ModemOptions::noCarrierNumbers)},
      {"--modem-no-answer", phoneNumber("--modem-no-answer", &ModemOptions::noAnswerNumbers)},
      {"--modem-connect-ms", modemMilliseconds("--modem-connect-ms", &ModemOptions::connectDelay)},
      {"--modem-guard-ms", modemMilliseconds("--modem-guard-ms", &ModemOptions::guardTime)},
      {"--drop-rate", rate("--drop-rate", &FaultOptions::dropRate)},
      {"--corrupt-rate", rate("--corrupt-rate", &FaultOptions::corruptRate)},
      {"--wrong-address-rate", rate("--wrong-address-rate", &FaultOptions::wrongAddressRate)},
      {"--bit-flip-rate", rate("--bit-flip-rate", &FaultOptions::bitFlipRate)},
      {"--bit-flip-change", bitFlipChange()},
      {"--seed",
       number<uint64_t>("--seed", 0, std::numeric_limits<uint64_t>::max(), [](Options& o, uint64_t v) { o.seed = v; })},
      {"--silent-object",
       number<uint16_t>("--silent-object", 0, 65535, [](Options& o, uint16_t v) { o.faults.silentObject = v; })},
      {"--short-answer-area",
       number<uint16_t>("--short-answer-area", 0, 65535, [](Options& o, uint16_t v) { o.faults.shortAnswerArea = v; })},
      {"--wrong-answer-every", number<uint32_t>("--wrong-answer-every", 1, std::numeric_limits<uint32_t>::max(),
                                                [](Options& o, uint32_t v) { o.faults.wrongAnswerEvery = v; })},
      {"--cut-after-bytes", number<uint64_t>("--cut-after-bytes", 1, std::numeric_limits<uint64_t>::max(),
                                             [](Options& o, uint64_t v) { o.faults.cutAfterBytes = v; })},
  };
  return handlers;
}

// Options that take no value and set one fixed state, so giving one twice changes nothing.
// parseCommandLine() searches this table before valueOptions(), so a name should stand in only one
// of them.
const std::map<std::string_view, std::function<void(Options&)>>& flagOptions() {
  static const std::map<std::string_view, std::function<void(Options&)>> flags = {
      {"--no-handler-version", [](Options& o) { o.handlerVersion = false; }},
      {"--modem", [](Options& o) { o.modem.enabled = true; }},
      {"--modem-no-dialtone", [](Options& o) { o.modem.noDialtone = true; }},
      {"--noise-both-ways", [](Options& o) { o.faults.bothWays = true; }},
      {"--log", [](Options& o) { o.log = true; }},
  };
  return flags;
}

// Rules between options, once all are read.
std::string crossCheck(const Options& options, const std::map<std::string_view, int>& seen) {
  const auto given = [&](std::string_view name) { return seen.contains(name); };
  // Counts kinds of line, not uses: two --pty-link options still make 1 here and are caught by the
  // next check.
  const int lines = int{given("--pty-link")} + int{given("--device")} + int{given("--tcp-listen")};
  if (lines != 1) return "name exactly one line: --pty-link PATH, --device PATH or --tcp-listen HOST:PORT";
  // at() finds its key, because exactly one kind was given and its handler set options.line to
  // that same kind.
  if (seen.at(options.line == LineKind::Pty      ? "--pty-link"
              : options.line == LineKind::Device ? "--device"
                                                 : "--tcp-listen") > 1) {
    return "name the line only once";
  }
  if (!options.journal.file.empty() && (given("--journal-records") || given("--record-size"))) {
    return "--journal-file serves a journal as it is; it takes no --journal-records or --record-size";
  }
  if (!options.flashFile.empty() && given("--flash-size"))
    return "--flash-file takes its size from the file; drop --flash-size";
  // The handlers store these settings even without --modem, so the check waits until here; --modem
  // may therefore come after them on the command line.
  for (std::string_view name : {"--modem-busy", "--modem-no-carrier", "--modem-no-answer", "--modem-no-dialtone",
                                "--modem-connect-ms", "--modem-guard-ms"}) {
    if (given(name) && !options.modem.enabled) return std::string(name) + " needs --modem";
  }
  if (options.faults.bothWays && !given("--bit-flip-rate") && !given("--bit-flip-change") && !given("--corrupt-rate")) {
    return "--noise-both-ways needs --bit-flip-rate, --bit-flip-change or --corrupt-rate";
  }
  // The --baud entry has already limited the value to 0..kMaxBaud, which leaves 1 to 49 to refuse
  // here.
  if (options.baud != 0 && options.baud < kMinBaud) return outOfRange("--baud", kMinBaud, kMaxBaud) + ", or 0";
  // Compares each pair once. The default number is no longer in the list when --net was given, so
  // naming it explicitly is not a duplicate.
  for (std::size_t i = 0; i < options.netNumbers.size(); ++i) {
    for (std::size_t j = i + 1; j < options.netNumbers.size(); ++j) {
      if (options.netNumbers[i] == options.netNumbers[j]) {
        return "--net " + std::to_string(options.netNumbers[i]) + " is given twice";
      }
    }
  }
  return {};
}

}  // namespace

// Accepts both "--name value" and "--name=value". The first error ends the reading, and the
// options are present in the result only when every check has passed.
CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  Options options;
  std::map<std::string_view, int> seen;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    // Returns at once: arguments before it have been checked already, those after it are not
    // looked at.
    if (argument == "--help" || argument == "-h") return {std::nullopt, true, {}};
    std::optional<std::string_view> value;
    // Only the first '=' splits, so "--device=/a=b" gives the value "/a=b".
    if (const auto eq = argument.find('='); argument.starts_with("--") && eq != std::string_view::npos) {
      value = argument.substr(eq + 1);
      argument = argument.substr(0, eq);
    }
    if (const auto flag = flagOptions().find(argument); flag != flagOptions().end()) {
      // The test is for a value being present, not for its text, so "--log=" is refused as well.
      if (value) return {std::nullopt, false, std::string(argument) + " takes no value"};
      flag->second(options);
      ++seen[flag->first];
      continue;
    }
    const auto handler = valueOptions().find(argument);
    if (handler == valueOptions().end()) return {std::nullopt, false, "unknown option " + std::string(argument)};
    if (!value) {
      if (i + 1 >= arguments.size()) return {std::nullopt, false, std::string(argument) + " needs a value"};
      // The next argument is taken whatever it looks like. That is what lets "--clock-offset -0.3"
      // work, but it also means that "--device --log" takes "--log" as the path.
      value = arguments[++i];
    }
    // The first --net replaces the default controller.
    if (argument == "--net" && !seen.contains("--net")) options.netNumbers.clear();
    if (std::string error = handler->second(options, *value); !error.empty()) return {std::nullopt, false, error};
    // Counted only once the handler has accepted the value. For --net this count keeps the second
    // use from clearing the list again, so further numbers are added to the first.
    ++seen[handler->first];
  }
  if (std::string error = crossCheck(options, seen); !error.empty()) return {std::nullopt, false, error};
  return {std::move(options), false, {}};
}

// One raw string, printed by main() as it stands. The limits and defaults in it are plain text and
// not taken from the constants or tables above, so a change there has to be made here as well.
std::string helpText() {
  return R"(Usage: ctlemu LINE [OPTIONS]
Emulates controllers of the ZARVEN family on one serial line, speaking the
protocol of docs/wire-protocol.md. Prints "ready NAME" on standard output once
it listens; ends cleanly on SIGINT or SIGTERM.

Line (exactly one):
  --pty-link PATH        create a pseudo-terminal and make PATH a symbolic link
                         to it (an existing symbolic link of ours is replaced,
                         anything else is refused); removed at exit
  --device PATH          use an existing serial device
  --tcp-listen HOST:PORT accept one connection at a time (port 0: any free)

Controllers:
  --net N                a controller with network number N (1..255); repeat
                         for several controllers on the line (default 33)
  --journal-records N    generated journal: N records (0..65535, default 1000)
  --record-size N        generated journal: bytes per record (default: the
                         smallest that holds the values)
  --journal-file F       serve the journal file F (header area, then data area;
                         an empty file: both areas empty)
  --flash-size N         FLASH system area of N bytes (default 0x80000)
  --flash-file F         serve the file F as the FLASH system area
  --no-handler-version   object 0x0B03 unknown, as on an old controller
  --power V,F,T          fixed supply readings: voltage, frequency and
                         temperature (nan and inf allowed)
  --clock-offset S       the clock starts S seconds ahead of the PC's local
                         time (fractional; negative: behind), e.g. 2.5
  --clock-rate R         the clock runs fast by R, in ppm or %, e.g. 20ppm or
                         1% (negative: slow); from start and from each set

Line rate:
  --baud N               hold N baud both ways, 10 bits a byte (0: unpaced)
  --turnaround-ms N      wait N ms before each answer
  --turnaround-change REQUESTS:MS
                         after REQUESTS requests, wait MS ms before each answer
  --line-delay-ms N      every byte takes N ms longer on its way, each way

Modem:
  --modem                a Hayes-style modem in front of the controllers
  --modem-busy NUMBER    dialling NUMBER gives BUSY (repeatable)
  --modem-no-carrier NUMBER   ... gives NO CARRIER
  --modem-no-answer NUMBER    ... gives NO ANSWER
  --modem-no-dialtone    every dial gives NO DIALTONE
  --modem-connect-ms N   time from ATD to its result (default 1000)
  --modem-guard-ms N     guard time around +++ (default 1000)

Faults (reproducible with --seed):
  --seed N               seed of the fault rolls and of the FLASH contents
  --drop-rate P          leave an answer unsent with probability P
  --corrupt-rate P       damage one byte of an answer frame with probability P
  --wrong-address-rate P answer with another network number with probability P
  --bit-flip-rate P      flip one bit of each byte of an answer frame with probability P
  --bit-flip-change BYTES:P   after BYTES bytes of answer frames, flip with probability P
  --noise-both-ways      the bit flips and --corrupt-rate hit the requests on
                         their way to the controllers as well
  --silent-object N      never answer requests for object or area N
  --short-answer-area N  portions of area N come back one byte short
  --wrong-answer-every N the first answer to every Nth request is wrong, in a
                         sound frame: in turn cut to its head, half its data,
                         and an earlier request's answer; a repeat of that
                         request is answered truly
  --cut-after-bytes N    close the line after N bytes received, then end

  --log                  print every frame received and sent, in hex, on
                         standard error
  --help                 this text

Numbers are decimal or hexadecimal after 0x. Bad values end the program with
exit code 2. What the controllers serve is described in emulator/README.md.
)";
}

}  // namespace ctlemu
