#pragma once
// The journal library's C interface. It checks a controller's journal header
// (layout in docs/journal-format.md) and turns its result codes into text.
#include <stdint.h>

#if defined(__GNUC__) && !defined(_WIN32)
#define ZJ_EXPORT __attribute__((visibility("default")))
#else
#define ZJ_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

// 5448 bytes of room; the layout is in zarven/journal_header_info.h.
struct JournalHeaderInfo;

// Result codes of _zj_ChkHeadStart.
enum {
  ZJ_OK = 0,
  ZJ_ERR_NO_HEADER = 1,        // count 0 or no bytes at all
  ZJ_ERR_TOO_SHORT = 2,        // fewer bytes than the 84 of the header start
  ZJ_ERR_SIGNATURE = 3,        // not a journal header
  ZJ_ERR_VERSION = 4,          // a format version this library does not know
  ZJ_ERR_START_DAMAGED = 5,    // the header start's checksum does not match
  ZJ_ERR_SIZES = 6,            // lengths, record size and counts disagree
  ZJ_ERR_TRUNCATED = 7,        // fewer bytes than the header declares
  ZJ_ERR_HEADER_DAMAGED = 8,   // the whole header's checksum does not match
  ZJ_ERR_VARIABLE_TYPE = 9     // a variable of a type this library does not know
};

// Checks a journal header held in `bytes` (`count` bytes; null with count 0 is
// allowed). With `summary` null only the 84-byte header start is checked and
// bytes past it are not looked at. With `summary` given, the whole header is
// checked and, for ZJ_OK, the summary is filled; the room is zeroed first in
// every case. Never reads past `count` bytes.
ZJ_EXPORT int32_t _zj_ChkHeadStart(const uint8_t* bytes, uint32_t count, struct JournalHeaderInfo* summary);

// A zero-terminated Windows-1251 text for any code; static, never null.
ZJ_EXPORT const char* _zj_Err2str(int32_t code);

#ifdef __cplusplus
}
#endif
