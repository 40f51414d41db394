#pragma once
// What the controllers on a line serve: the FLASH system area, the journal,
// the handler version, the supply readings, and how their clocks stray (each
// controller keeps a clock of its own). All controllers of one ctlemu share it.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "emulator/options.h"
#include "wire/bytes.h"
#include "wire/objects.h"
#include "zarven/journal_generator.h"
#include "zarven/journal_reader.h"

namespace ctlemu {

// Version 2.1.0.7 of 15.03.2024.
inline constexpr wire::HandlerVersion kHandlerVersion{{2, 1, 0, 7}, 2024, 3, 15};

struct ControllerContent {
  wire::Bytes flash;
  zarven::Journal journal;
  // The layout the record search reads; nothing when the header is not one the
  // journal library accepts whole, and the search then finds nothing.
  std::optional<zarven::JournalLayout> journalLayout;
  bool handlerVersion = true;
  // The supply readings vary from this moment on, unless they are fixed
  // (voltage, frequency, temperature).
  std::chrono::system_clock::time_point powerEpoch;
  std::optional<wire::PowerReadings> fixedPower;
  // How each controller's clock strays from the PC's.
  ClockSetup clock;
};

// Around 230 V, 50 Hz and 36.5 degrees, each swinging slowly by a little.
wire::PowerReadings powerReadings(std::chrono::system_clock::duration sinceEpoch);
// What the content's controllers read at `now`: the fixed readings, or the swing.
wire::PowerReadings powerReadingsAt(const ControllerContent& content, std::chrono::system_clock::time_point now);

// The value of controller variable n: the single-precision number n + 0.5, as
// its 32 bits. Variable numbers run on past 65535.
std::uint32_t variableValue(std::uint32_t number);

// The FLASH contents the seed gives: the same bytes for the same seed.
wire::Bytes generatedFlash(std::uint32_t size, std::uint64_t seed);

// The journal ctlemu generates: four variables, `records` records one minute
// apart from 01.01.2024 00:00:00.000 (see emulator/README.md).
zarven::Journal generatedJournal(std::uint32_t records, std::uint16_t recordSize);

// Throws std::runtime_error with a message for the user when a file cannot be
// served or the generator refuses the options.
ControllerContent loadContent(const Options& options);

}  // namespace ctlemu
