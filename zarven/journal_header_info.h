#pragma once
// The summary record _zj_ChkHeadStart fills from a whole journal header. The
// program reads the fields at offsets 5..178; the library zeroes the rest of
// the room. The record is packed: read its 16-bit fields by value, never
// through a reference or pointer (they are not aligned).
#include <bit>
#include <cstddef>
#include <cstdint>

#include "zarven/zarven.h"

static_assert(std::endian::native == std::endian::little,
              "the summary's 16-bit fields are little-endian, read in place");

#pragma pack(push, 1)

struct HeaderDateTime {
  uint16_t Year;
  uint8_t Month;  // 1..12 when valid; the library passes on whatever the header holds
  uint8_t Day;
  uint8_t Hour;
  uint8_t Minute;
  uint8_t Second;
};

struct JournalHeaderInfo {
  uint8_t Unused[5];
  char VersionText[64];  // Windows-1251, zero-terminated within the field
  HeaderDateTime FirstPowerOn;
  HeaderDateTime LastPowerOn;
  HeaderDateTime SettingsSaved;
  HeaderDateTime ParametersRequested;
  char ControllerName[76];  // Windows-1251, zero-terminated within the field
  uint16_t RecordCount;
  uint16_t RecordSize;
  uint16_t MaxVariablesPerRecord;
  uint8_t Spare[5448 - 179];
};

#pragma pack(pop)

static_assert(sizeof(HeaderDateTime) == 7);
static_assert(offsetof(HeaderDateTime, Year) == 0);
static_assert(offsetof(HeaderDateTime, Month) == 2);
static_assert(offsetof(HeaderDateTime, Day) == 3);
static_assert(offsetof(HeaderDateTime, Hour) == 4);
static_assert(offsetof(HeaderDateTime, Minute) == 5);
static_assert(offsetof(HeaderDateTime, Second) == 6);

static_assert(offsetof(JournalHeaderInfo, VersionText) == 5);
static_assert(offsetof(JournalHeaderInfo, FirstPowerOn) == 69);
static_assert(offsetof(JournalHeaderInfo, LastPowerOn) == 76);
static_assert(offsetof(JournalHeaderInfo, SettingsSaved) == 83);
static_assert(offsetof(JournalHeaderInfo, ParametersRequested) == 90);
static_assert(offsetof(JournalHeaderInfo, ControllerName) == 97);
static_assert(offsetof(JournalHeaderInfo, RecordCount) == 173);
static_assert(offsetof(JournalHeaderInfo, RecordSize) == 175);
static_assert(offsetof(JournalHeaderInfo, MaxVariablesPerRecord) == 177);
static_assert(offsetof(JournalHeaderInfo, Spare) == 179);
static_assert(sizeof(JournalHeaderInfo) == 5448);
