// docs/journal-format.md shows a journal in hex; it must be what the generator
// makes of the description below, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "zarven/journal_format.h"
#include "zarven/journal_generator.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The description the document gives in words.
zarven::Journal documentedExample() {
  zarven::JournalDescription d;
  d.controllerName = "Котельная №3";
  d.versionText = "ZRV-4.2";
  d.firstPowerOn = {2001, 12, 19, 10, 0, 0};
  d.lastPowerOn = {2005, 3, 7, 8, 15, 42};
  d.settingsSaved = {2005, 3, 1, 16, 30, 5};
  d.parametersRequested = {2005, 3, 7, 9, 0, 12};
  d.variables = {{1, zarven::VariableType::Int16, "Давление"}, {7, zarven::VariableType::Float32, "T воды"}};
  d.recordSize = 16;
  return zarven::buildJournal(
      d, zarven::RecordRun{3, {2005, 3, 7, 10, 20, 30, 250}, 1500,
                           [](uint32_t record, std::size_t variable) {
                             return variable == 0 ? 120.0 + record : 60.5 + record * 0.25;
                           }});
}

// Lines of "OOOO  xx xx ... xx  |text|", as the document shows them.
std::string dump(const Bytes& bytes) {
  std::ostringstream out;
  out << std::hex << std::setfill('0');
  for (std::size_t line = 0; line < bytes.size(); line += 16) {
    out << std::setw(4) << line << ' ';
    std::string text;
    for (std::size_t i = line; i < line + 16; ++i) {
      if (i < bytes.size()) {
        out << ' ' << std::setw(2) << int{bytes[i]};
        text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
      } else {
        out << "   ";
      }
    }
    out << "  |" << text << "|\n";
  }
  return out.str();
}

// The fenced block that follows the marker line in the document.
std::string documentBlock(const std::string& marker) {
  std::ifstream in(ZARVEN_FORMAT_DOC);
  if (!in) throw std::runtime_error("cannot open " ZARVEN_FORMAT_DOC);
  std::string line;
  while (std::getline(in, line) && line != marker) {
  }
  std::getline(in, line);  // the opening fence
  std::string block;
  while (std::getline(in, line) && line.rfind("```", 0) != 0) block += line + '\n';
  return block;
}

TEST(JournalFormatDocument, WorkedExampleIsWhatTheGeneratorMakes) {
  const zarven::Journal journal = documentedExample();
  EXPECT_EQ(documentBlock("<!-- example: header -->"), dump(journal.header))
      << "paste the dump above into docs/journal-format.md if the format changed on purpose";
  EXPECT_EQ(documentBlock("<!-- example: data -->"), dump(journal.data));
}

TEST(JournalFormatDocument, ChecksumIsTheNamedCrc32) {
  const std::string check = "123456789";
  EXPECT_EQ(zarven::crc32(std::span(reinterpret_cast<const uint8_t*>(check.data()), check.size())), 0xCBF43926u);
  EXPECT_EQ(zarven::crc32({}), 0u);
}

}  // namespace
