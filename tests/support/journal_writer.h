#pragma once
// A journal file written by the tests themselves, byte by byte as
// docs/journal-format.md lays it out, with a checksum of their own: what the
// reader and exporter are checked against owes nothing to the generator.
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "platform/cp1251.h"
#include "wire/bytes.h"

namespace testsupport {

struct WrittenVariable {
  uint16_t number = 0;
  uint8_t type = 5;        // 1 i16, 2 u16, 3 i32, 4 u32, 5 float
  std::string nameCp1251;  // the descriptor's bytes
};

struct WrittenRecord {
  std::array<uint16_t, 7> time{};  // year, month, day, hour, minute, second, millisecond
  // One per variable: integers for the integer types, a float for type 5.
  std::vector<std::variant<int64_t, float>> values;
};

struct WrittenJournal {
  std::string controllerNameCp1251;
  std::string versionTextCp1251;
  std::vector<WrittenVariable> variables;
  uint16_t recordSize = 0;  // 0: just what the values need
  std::vector<WrittenRecord> records;
};

class JournalWriter {
 public:
  // The header area followed by the data area.
  static std::vector<uint8_t> write(const WrittenJournal& journal) {
    std::vector<uint8_t> out = header(journal, journal.records.size());
    for (const auto& record : journal.records) {
      const std::vector<uint8_t> bytes = recordBytes(journal, record);
      out.insert(out.end(), bytes.begin(), bytes.end());
      out.resize(out.size() + recordSize(journal) - bytes.size(), 0);
    }
    return out;
  }

  static uint16_t recordSize(const WrittenJournal& journal) {
    uint16_t size = 9;
    for (const auto& v : journal.variables) size = static_cast<uint16_t>(size + width(v.type));
    return journal.recordSize != 0 ? journal.recordSize : size;
  }

  // The header area of a journal of `count` records shaped as `journal`.
  static std::vector<uint8_t> header(const WrittenJournal& journal, std::size_t count) {
    const uint16_t size = recordSize(journal);
    const auto variables = static_cast<uint16_t>(journal.variables.size());
    std::vector<uint8_t> out(256 + 36 * std::size_t{variables}, 0);
    const uint8_t signature[8] = {'Z', 'R', 'V', 'J', 'R', 'N', 'L', 0x1A};
    std::copy(signature, signature + 8, out.begin());
    put16(out, 8, 1);
    put16(out, 10, variables);
    put32(out, 12, static_cast<uint32_t>(out.size()));
    put32(out, 16, uint32_t{size} * static_cast<uint16_t>(count));
    put16(out, 20, size);
    put16(out, 22, static_cast<uint16_t>(count));
    put32(out, 80, crc(out, 0, 80));
    putText(out, 84, 64, journal.versionTextCp1251);
    putText(out, 148, 76, journal.controllerNameCp1251);
    for (std::size_t i = 0; i < variables; ++i) {
      const std::size_t at = 252 + 36 * i;
      put16(out, at, journal.variables[i].number);
      out[at + 2] = journal.variables[i].type;
      putText(out, at + 4, 32, journal.variables[i].nameCp1251);
    }
    put32(out, out.size() - 4, crc(out, 0, out.size() - 4));
    return out;
  }

  // A record's time stamp and values, without the padding after them.
  static std::vector<uint8_t> recordBytes(const WrittenJournal& journal, const WrittenRecord& record) {
    std::vector<uint8_t> out(9, 0);
    put16(out, 0, record.time[0]);
    for (std::size_t f = 1; f < 6; ++f) out[1 + f] = static_cast<uint8_t>(record.time[f]);
    put16(out, 7, record.time[6]);
    for (std::size_t v = 0; v < journal.variables.size(); ++v) {
      const uint8_t type = journal.variables[v].type;
      const uint32_t bits = type == 5 ? std::bit_cast<uint32_t>(std::get<float>(record.values[v]))
                                      : static_cast<uint32_t>(std::get<int64_t>(record.values[v]));
      const std::size_t at = out.size();
      out.resize(at + width(type), 0);
      if (width(type) == 2) {
        put16(out, at, static_cast<uint16_t>(bits));
      } else {
        put32(out, at, bits);
      }
    }
    return out;
  }

  static std::size_t width(uint8_t type) { return type <= 2 ? 2 : 4; }

  static uint32_t crc(const std::vector<uint8_t>& bytes, std::size_t from, std::size_t to) {
    uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = from; i < to; ++i) {
      c ^= bytes[i];
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
  }

 private:
  static void put16(std::vector<uint8_t>& out, std::size_t at, uint16_t value) { wire::put16(out, at, value); }
  static void put32(std::vector<uint8_t>& out, std::size_t at, uint32_t value) { wire::put32(out, at, value); }
  static void putText(std::vector<uint8_t>& out, std::size_t at, std::size_t width, const std::string& text) {
    for (std::size_t i = 0; i < text.size() && i + 1 < width; ++i) out[at + i] = static_cast<uint8_t>(text[i]);
  }
};

// `count` records of all five types, 2.5 s apart from 2024-01-01 00:00:00.000
// (within one day for up to 34560 records), their values running through each
// type's edges: extreme integers, a negative zero, the smallest subnormal and
// largest float, a third, NaN and both infinities. One name needs quoting in
// CSV; record size 40 leaves padding after the values.
inline WrittenJournal fiveTypeJournal(std::size_t count) {
  using F = std::numeric_limits<float>;
  static const int64_t i16[] = {-32768, 32767, -1, 0, 120};
  static const int64_t u16[] = {0, 65535, 1, 40000};
  static const int64_t i32[] = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), -70000};
  static const int64_t u32[] = {0, 4294967295, 4000000000};
  static const float f32[] = {0.1f, -0.0f,  F::denorm_min(), F::max(), -F::max(), 16777216.0f,
                              1.0f / 3, F::quiet_NaN(), F::infinity(), -F::infinity(), 60.5f};
  WrittenJournal journal;
  journal.controllerNameCp1251 = platform::utf8ToCp1251("Котельная №3");
  journal.versionTextCp1251 = "ZRV-4.2";
  journal.variables = {{1, 1, platform::utf8ToCp1251("Давление")},
                       {2, 2, platform::utf8ToCp1251("Уровень")},
                       {3, 3, platform::utf8ToCp1251("Счётчик")},
                       {4, 4, platform::utf8ToCp1251("Импульсы")},
                       {7, 5, platform::utf8ToCp1251("Т \"подачи\", °C")}};
  journal.recordSize = 40;
  for (std::size_t i = 0; i < count; ++i) {
    const uint64_t ms = i * 2500;
    WrittenRecord record;
    record.time = {2024, 1, 1, static_cast<uint16_t>(ms / 3600000), static_cast<uint16_t>(ms / 60000 % 60),
                   static_cast<uint16_t>(ms / 1000 % 60), static_cast<uint16_t>(ms % 1000)};
    record.values = {i16[i % 5], u16[i % 4], i32[i % 3], u32[i % 3], f32[i % 11]};
    journal.records.push_back(record);
  }
  return journal;
}

}  // namespace testsupport
