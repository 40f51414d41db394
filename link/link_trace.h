#pragma once
// The trace of a link's traffic for support: a text file with one line per
// frame each way, per run of noise bytes and per exchange's end, written as
// it goes (each line in one write, straight to the file), so a crash keeps
// all that came before it. The file is created exclusively and never through
// a symbolic link. The link library writes it; `ctltool trace` reads it back.
//
// A line: the time in microseconds since the trace began (a monotonic clock),
// a tag, the bytes in hex, then after " ; " what they mean:
//
//   1520 -> 21 03 01 0B 00 04 00 A0 00 00 ; net=33 fn=3 area=0x0B01 offset=40960 count=1024
//   94211 <- 21 03 01 0B 00 04 00 A0 00 00 ... ; net=33 fn=3 area=0x0B01 offset=40960 count=1024 result=ok
//   94230 x 21 83 02 ; reason=foreign net=33 fn=3 result=refused:2
//   95001 ~ 3F 00 ; noise
//   95020 = ; result=-14
//
// Tags: "->" a request sent, "<-" the answer taken, "x" a frame not taken
// (with why), "~" bytes that made no frame, "=" how the exchange ended (0, or
// the library's code). Payloads are shown without their framing.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/append_file.h"

namespace linklib {

enum class TraceTag { Sent, Received, Dropped, Noise, Result };

// What a payload means, from the protocol's own layout: "net=33 fn=3
// area=0x0B01 offset=40960 count=1024", an answer with its result.
std::string DescribeRequest(std::span<const std::uint8_t> payload);
std::string DescribeAnswer(std::span<const std::uint8_t> payload);

class TraceWriter {
 public:
  using Microseconds = std::function<std::int64_t()>;

  // `now` gives a monotonic time in microseconds; the steady clock by default.
  explicit TraceWriter(Microseconds now = {});

  // Fails when the file exists, is a link, or cannot be made.
  platform::Expected<platform::Done> open(const QString& path);
  bool isOpen() const { return file_.isOpen(); }

  void sent(std::span<const std::uint8_t> payload);
  void received(std::span<const std::uint8_t> payload);
  // `reason`: a word of ASCII letters ("checksum", "foreign", "late").
  void dropped(std::span<const std::uint8_t> bytes, std::string_view reason);
  void noise(std::span<const std::uint8_t> bytes);
  void result(std::int32_t code);

 private:
  void line(TraceTag tag, std::span<const std::uint8_t> bytes, const std::string& meaning);

  Microseconds now_;
  std::int64_t start_ = 0;
  platform::AppendFile file_;
};

// One line read back; nothing for a line that is not one.
struct TraceLine {
  std::int64_t time = 0;
  TraceTag tag = TraceTag::Sent;
  std::vector<std::uint8_t> bytes;
  std::string reason;        // a dropped frame's
  std::int32_t result = 0;   // an exchange's end
};
std::optional<TraceLine> ParseTraceLine(std::string_view line);

struct TraceExchange {
  std::int64_t sentAt = 0;    // microseconds
  std::int64_t endedAt = 0;
  std::string request;        // DescribeRequest
  std::int32_t result = 0;
};

struct TraceGap {
  std::int64_t at = 0;        // where the silence began
  std::int64_t length = 0;    // microseconds
};

struct TraceSummary {
  std::uint64_t exchanges = 0;  // requests sent
  std::uint64_t answers = 0;    // exchanges that ended with 0
  std::uint64_t retries = 0;    // a request sent again after its exchange failed
  std::map<std::int32_t, std::uint64_t> failures;       // exchanges' ends by code
  std::map<std::int32_t, std::uint64_t> retryCauses;    // what ended the attempt that was retried
  std::map<std::string, std::uint64_t> droppedFrames;   // by reason
  std::uint64_t noiseBytes = 0;
  std::vector<TraceExchange> slowest;  // the longest exchanges that ended with an answer, longest first
  std::vector<TraceGap> gaps;          // silences longer than the gap asked for, longest first
  std::uint64_t badLines = 0;          // lines that are no trace line: skipped, never trusted
};

struct TraceSummaryOptions {
  std::size_t slowest = 5;
  std::int64_t gap = 1'000'000;  // microseconds
  std::size_t gaps = 5;
};

TraceSummary SummariseTrace(const QByteArray& text, const TraceSummaryOptions& options = {});

}  // namespace linklib
