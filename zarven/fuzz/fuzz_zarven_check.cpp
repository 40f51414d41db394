// Any bytes, both modes of the check: no crash, no access outside the given
// buffers (every buffer is an exact-size heap block), a text for every code, a
// whole header accepted only with its start, and a summary that is either all
// zero or holds terminated texts. Each input is also checked with its
// checksums made right, so that mutations reach the checks behind them.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "zarven/journal_format.h"
#include "zarven/journal_generator.h"
#include "zarven/fuzz/resealed.h"
#include "zarven/journal_header_info.h"
#include "zarven/zarven.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool allZero(const uint8_t* bytes, std::size_t size) {
  return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}

void checkBothModes(const uint8_t* data, size_t size) {
  const auto count = static_cast<uint32_t>(std::min<size_t>(size, std::numeric_limits<uint32_t>::max()));
  const int32_t startCode = _zj_ChkHeadStart(data, count, nullptr);

  const auto summary = std::make_unique<JournalHeaderInfo>();
  std::memset(summary.get(), 0xA5, sizeof(JournalHeaderInfo));
  const int32_t wholeCode = _zj_ChkHeadStart(data, count, summary.get());

  if (wholeCode == ZJ_OK) {
    require(startCode == ZJ_OK);
    require(std::memchr(summary->VersionText, 0, sizeof summary->VersionText) != nullptr);
    require(std::memchr(summary->ControllerName, 0, sizeof summary->ControllerName) != nullptr);
    require(allZero(summary->Unused, sizeof summary->Unused));
    require(allZero(summary->Spare, sizeof summary->Spare));
  } else {
    require(allZero(reinterpret_cast<const uint8_t*>(summary.get()), sizeof(JournalHeaderInfo)));
  }
  for (const int32_t code : {startCode, wholeCode}) {
    const char* text = _zj_Err2str(code);
    require(text != nullptr && text[0] != '\0');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  checkBothModes(data, size);
  if (size >= zarven::layout::kStartSize) {
    const std::vector<uint8_t> bytes = zarven::fuzz::resealed(data, size);
    checkBothModes(bytes.data(), bytes.size());
  }
  return 0;
}
