/*
 * Builds the content that controllers serve and computes the values that are not stored in it.
 * loadContent takes the FLASH area and the journal each from a file or from a generator, then
 * derives the journal layout from the header and notes the moment from which the supply readings
 * swing. Generated areas depend on the options alone, the swinging readings on the time passed as
 * well. Refused files and refused generator options both surface as std::runtime_error.
 */
#include "emulator/controller_content.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include "zarven/journal_format.h"

namespace ctlemu {

using wire::Bytes;

namespace {

// Files larger than this are not controller areas.
constexpr std::uintmax_t kMaxFileSize = 256 * 1024 * 1024;

// Opening at the end makes tellg give the size, which is checked before the buffer is allocated;
// the read then has to go back to 0. An empty file gives empty bytes, not an error.
Bytes readFile(const std::string& path, std::string_view what) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) throw std::runtime_error("cannot open the " + std::string(what) + " " + path);
  const std::streamoff size = file.tellg();
  if (size < 0 || static_cast<std::uintmax_t>(size) > kMaxFileSize) {
    throw std::runtime_error("the " + std::string(what) + " " + path + " is not a regular file of at most 256 MiB");
  }
  Bytes bytes(static_cast<std::size_t>(size));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) {
    throw std::runtime_error("cannot read the " + std::string(what) + " " + path);
  }
  return bytes;
}

// A journal file is its header area followed by its data area; the header's
// start says how long the header is. Only the start has to be sound, so a
// journal whose header is damaged further on can still be served. An empty
// file is a controller whose journal areas are both empty.
zarven::Journal splitJournalFile(const Bytes& file, const std::string& path) {
  if (file.empty()) return {};
  zarven::HeaderStart start;
  if (zarven::checkHeaderStart(file, start) != 0) {
    throw std::runtime_error("the journal file " + path + " does not start with a journal header");
  }
  // A header exactly as long as the file passes and leaves the data area empty; a longer one would
  // put the split past the end of the file.
  if (start.headerLength > file.size()) {
    throw std::runtime_error("the journal file " + path + " is shorter than its header");
  }
  const auto split = file.begin() + static_cast<std::ptrdiff_t>(start.headerLength);
  return {Bytes(file.begin(), split), Bytes(split, file.end())};
}

// Each step can be undone modulo 2^64, so different inputs give different words. No state is kept,
// so a block's word depends on nothing but its input.
std::uint64_t splitMix64(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

double swing(double seconds, double period) { return std::sin(2 * std::numbers::pi * seconds / period); }

}  // namespace

// Each reading starts from its middle value and swings with its own period: the voltage is 230 at
// 0 s and peaks at 231.5 after 9.25 s, a quarter of 37 s.
wire::PowerReadings powerReadings(std::chrono::system_clock::duration sinceEpoch) {
  const double t = std::chrono::duration<double>(sinceEpoch).count();
  return {static_cast<float>(230.0 + 1.5 * swing(t, 37)), static_cast<float>(50.0 + 0.04 * swing(t, 11)),
          static_cast<float>(36.5 + 0.8 * swing(t, 300))};
}

wire::PowerReadings powerReadingsAt(const ControllerContent& content, std::chrono::system_clock::time_point now) {
  if (content.fixedPower) return *content.fixedPower;
  return powerReadings(now - content.powerEpoch);
}

// Number 1 gives 1.5, bits 0x3FC00000. The half is held exactly for numbers below 2^23.
std::uint32_t variableValue(std::uint32_t number) {
  return std::bit_cast<std::uint32_t>(static_cast<float>(number) + 0.5f);
}

Bytes generatedFlash(std::uint32_t size, std::uint64_t seed) {
  // One generated word per eight bytes, least significant byte first.
  Bytes flash(size);
  // The 64-bit counter cannot wrap, however close the size is to 2^32. With size 10 the first word
  // fills bytes 0 to 7 and the second gives only its two low bytes.
  for (std::uint64_t at = 0; at < size; at += 8) {
    const std::uint64_t word = splitMix64(seed ^ (at / 8));
    std::array<std::uint8_t, 8> bytes{};
    wire::put32(bytes.data(), static_cast<std::uint32_t>(word));
    wire::put32(bytes.data() + 4, static_cast<std::uint32_t>(word >> 32));
    std::copy_n(bytes.begin(), std::min<std::uint64_t>(bytes.size(), size - at),
                flash.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return flash;
}

zarven::Journal generatedJournal(std::uint32_t records, std::uint16_t recordSize) {
  zarven::JournalDescription description;
  description.controllerName = "Эмулятор ctlemu";
  description.versionText = "ZRV-EMU 1.0";
  description.firstPowerOn = {2023, 12, 31, 23, 0, 0};
  description.lastPowerOn = {2024, 1, 1, 0, 0, 0};
  description.settingsSaved = {2023, 12, 31, 23, 30, 15};
  description.parametersRequested = {2024, 1, 1, 0, 0, 5};
  description.variables = {
      {1, zarven::VariableType::Int16, "Давление"},
      {7, zarven::VariableType::Float32, "T воды"},
      {12, zarven::VariableType::UInt32, "Расход"},
      {20, zarven::VariableType::UInt16, "Состояние"},
  };
  description.recordSize = recordSize;
  zarven::RecordRun run;
  run.count = records;
  run.start = {2024, 1, 1, 0, 0, 0, 0};
  run.stepMs = 60000;
  // The cases go by position in the variable list above, not by variable number, so the two must
  // keep the same order. Record 52 gives 122, about 55.6, 156 and 0.
  run.valueOf = [](std::uint32_t record, std::size_t variable) -> double {
    switch (variable) {
      case 0: return 120 + record % 50;
      case 1: return 60.0 + 5.0 * std::sin(record / 10.0);
      case 2: return 3.0 * record;
      default: return record % 4;
    }
  };
  return zarven::buildJournal(description, run);
}

ControllerContent loadContent(const Options& options) {
  ControllerContent content;
  content.flash = options.flashFile.empty() ? generatedFlash(options.flashSize, options.seed)
                                            : readFile(options.flashFile, "FLASH file");
  if (options.journal.file.empty()) {
    // std::invalid_argument is not a std::runtime_error, so it is converted here to keep to the
    // one exception type callers are told to expect.
    try {
      content.journal = generatedJournal(options.journal.records, options.journal.recordSize);
    } catch (const std::invalid_argument& refused) {
      throw std::runtime_error(std::string("cannot generate the journal: ") + refused.what());
    }
  } else {
    content.journal = splitJournalFile(readFile(options.journal.file, "journal file"), options.journal.file);
  }
  // Has to follow both branches, since it reads the header that either of them fills in.
  content.journalLayout = zarven::readJournalLayout(content.journal.header);
  content.handlerVersion = options.handlerVersion;
  // Taken once for the shared content, so controllers asked at the same moment report the same
  // swinging readings.
  content.powerEpoch = std::chrono::system_clock::now();
  content.fixedPower = options.power;
  content.clock = options.clock;
  return content;
}

}  // namespace ctlemu
