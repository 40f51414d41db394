#pragma once
// The command line of ctlemu.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/controller_clock.h"
#include "wire/objects.h"

namespace ctlemu {

enum class LineKind { Pty, Device, Tcp };

struct JournalOptions {
  uint32_t records = 1000;
  uint16_t recordSize = 0;  // 0: the smallest that holds a record
  std::string file;         // served as it is when set
};

struct ModemOptions {
  bool enabled = false;
  std::vector<std::string> busyNumbers;
  std::vector<std::string> noCarrierNumbers;
  std::vector<std::string> noAnswerNumbers;
  bool noDialtone = false;
  std::chrono::milliseconds connectDelay{1000};
  std::chrono::milliseconds guardTime{1000};
};

struct FaultOptions {
  double dropRate = 0;
  double corruptRate = 0;
  // Each byte of an answer frame has one bit flipped with this chance; after
  // `bitFlipChangeAfter` bytes of answer frames, with `laterBitFlipRate`.
  double bitFlipRate = 0;
  std::optional<uint64_t> bitFlipChangeAfter;
  double laterBitFlipRate = 0;
  double wrongAddressRate = 0;
  std::optional<uint16_t> silentObject;
  std::optional<uint16_t> shortAnswerArea;
  // The first answer to every Nth request is a wrong one (cut short, half its
  // data, or an earlier request's answer), its frame sound; a repeat of that
  // request gets the true answer.
  std::optional<uint32_t> wrongAnswerEvery;
  std::optional<uint64_t> cutAfterBytes;
  // The bit flips and the damaged frames hit the requests on their way to the
  // controllers as well, as noise on a real line hits both wires.
  bool bothWays = false;
};

// After `afterRequests` requests to the controllers, each answer waits `turnaround`.
struct TurnaroundChange {
  uint64_t afterRequests = 0;
  std::chrono::milliseconds turnaround{0};
};

struct Options {
  LineKind line = LineKind::Pty;
  std::string linePath;  // the pty link, the device, or HOST:PORT
  std::vector<uint8_t> netNumbers{33};
  JournalOptions journal;
  uint32_t flashSize = 0x80000;
  std::string flashFile;
  bool handlerVersion = true;
  // Supply readings held fixed.
  std::optional<wire::PowerReadings> power;
  uint32_t baud = 0;  // 0: as fast as the device goes
  std::chrono::milliseconds turnaround{0};
  std::optional<TurnaroundChange> turnaroundChange;
  // Every byte takes this much longer on its way, each way: a line through a
  // network or a satellite.
  std::chrono::milliseconds lineDelay{0};
  ClockSetup clock;
  ModemOptions modem;
  FaultOptions faults;
  uint64_t seed = 1;
  bool log = false;
};

struct CommandLine {
  std::optional<Options> options;  // set when the line was good and no help was asked
  bool help = false;
  std::string error;  // what was wrong, for the user
};

// The arguments after the program name.
CommandLine parseCommandLine(std::span<const std::string_view> arguments);
std::string helpText();

}  // namespace ctlemu
