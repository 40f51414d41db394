/*
 * Lays out request payloads, derives answers from the requests they serve, and checks answers
 * against requests. The build functions write into the caller's buffer, and the functions
 * returning Bytes run them on a local array and copy out the used part. Answers start with bytes
 * echoed from the request, which is what isAnswerTo() later compares. checkAnswer() must give None
 * before the field readers at the end are used, because they do no size checks of their own.
 */
#include "wire/payloads.h"

#include <algorithm>

namespace wire {
namespace {

// Network 21, function 01 and number 0B00 become 21 01 00 0B.
void writeHead(std::span<std::uint8_t> payload, std::uint8_t net, FunctionCode code, std::uint16_t number) {
  payload[kNetworkOffset] = net;
  payload[kFunctionOffset] = static_cast<std::uint8_t>(code);
  put16(payload, kNumberOffset, number);
}

std::uint16_t appendData(std::span<std::uint8_t> payload, std::span<const std::uint8_t> data) {
  // Data beyond kMaxObjectData are cut off without an error. The limit is applied before the
  // narrowing, as a size of 65537 would otherwise wrap to 1.
  const auto count = static_cast<std::uint16_t>(std::min<std::size_t>(data.size(), kMaxObjectData));
  std::copy_n(data.begin(), count, payload.begin() + kObjectDataOffset);
  return count;
}

Bytes built(std::uint16_t length, const std::array<std::uint8_t, kMaxPayload>& room) {
  return Bytes(room.begin(), room.begin() + length);
}

// A request shorter than the head is echoed as far as it goes, so the answer's later fields then
// move forward.
Bytes echoedHead(std::span<const std::uint8_t> request, std::size_t size) {
  return Bytes(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(std::min(size, request.size())));
}

FunctionCode functionOf(std::span<const std::uint8_t> payload) {
  return static_cast<FunctionCode>(payload[kFunctionOffset]);
}

// A field that either payload is too short to hold counts as equal; judging the length is left to
// checkAnswer().
bool sameField16(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, std::size_t at) {
  return a.size() < at + 2 || b.size() < at + 2 || get16(a, at) == get16(b, at);
}

bool sameField32(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, std::size_t at) {
  return a.size() < at + 4 || b.size() < at + 4 || get32(a, at) == get32(b, at);
}

// Function 01 is refused with 81. Both payloads must reach the function byte, which the callers
// ensure by testing kMinPayload first.
bool isErrorAnswerTo(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer) {
  return answer[kFunctionOffset] == (request[kFunctionOffset] | kErrorFlag);
}

}  // namespace

std::uint16_t buildAreaSizeRequest(std::span<std::uint8_t> payload, std::uint8_t net, std::uint16_t area) {
  writeHead(payload, net, FunctionCode::AreaSize, area);
  return kAreaSizeRequestLength;
}

std::uint16_t buildObjectReadRequest(std::span<std::uint8_t> payload, std::uint8_t net, std::uint16_t object,
                                     std::uint16_t length, std::span<const std::uint8_t> parameters) {
  writeHead(payload, net, FunctionCode::ObjectRead, object);
  // The count field holds the object's length, not the number of parameter bytes. A plain read of
  // 8 bytes is thus a 6-byte request with count 8, while a record search has count 11 and 11
  // parameter bytes, 17 in all.
  put16(payload, kCountOffset, length);
  return static_cast<std::uint16_t>(kObjectHeadLength + appendData(payload, parameters));
}

std::uint16_t buildPortionRequest(std::span<std::uint8_t> payload, std::uint8_t net, std::uint16_t area,
                                  std::uint16_t count, std::uint32_t offset) {
  writeHead(payload, net, FunctionCode::AreaPortion, area);
  put16(payload, kCountOffset, count);
  // Count 16 at offset 00012345 gives 10 00 45 23 01 00 after the number.
  put32(payload, kPortionOffsetOffset, offset);
  return kPortionRequestLength;
}

std::uint16_t buildObjectWriteRequest(std::span<std::uint8_t> payload, std::uint8_t net, std::uint16_t object,
                                      std::span<const std::uint8_t> data) {
  writeHead(payload, net, FunctionCode::ObjectWrite, object);
  // The data go in before the count, since only appendData() knows how many bytes were kept.
  const std::uint16_t count = appendData(payload, data);
  put16(payload, kCountOffset, count);
  return static_cast<std::uint16_t>(kObjectHeadLength + count);
}

Bytes areaSizeRequest(std::uint8_t net, std::uint16_t area) {
  std::array<std::uint8_t, kMaxPayload> room{};
  return built(buildAreaSizeRequest(room, net, area), room);
}

Bytes objectReadRequest(std::uint8_t net, std::uint16_t object, std::uint16_t length,
                        std::span<const std::uint8_t> parameters) {
  std::array<std::uint8_t, kMaxPayload> room{};
  return built(buildObjectReadRequest(room, net, object, length, parameters), room);
}

Bytes portionRequest(std::uint8_t net, std::uint16_t area, std::uint16_t count, std::uint32_t offset) {
  std::array<std::uint8_t, kMaxPayload> room{};
  return built(buildPortionRequest(room, net, area, count, offset), room);
}

Bytes objectWriteRequest(std::uint8_t net, std::uint16_t object, std::span<const std::uint8_t> data) {
  std::array<std::uint8_t, kMaxPayload> room{};
  return built(buildObjectWriteRequest(room, net, object, data), room);
}

Bytes areaSizeAnswer(std::span<const std::uint8_t> request, std::uint32_t size) {
  Bytes answer = echoedHead(request, kAreaSizeRequestLength);
  append32(answer, size);
  return answer;
}

Bytes objectReadAnswer(std::span<const std::uint8_t> request, std::span<const std::uint8_t> data) {
  // The echo stops before the count, because the answer states how many bytes it carries and not
  // how many were asked for.
  Bytes answer = echoedHead(request, kCountOffset);
  append16(answer, static_cast<std::uint16_t>(data.size()));
  answer.insert(answer.end(), data.begin(), data.end());
  return answer;
}

Bytes portionAnswer(std::span<const std::uint8_t> request, std::span<const std::uint8_t> data) {
  Bytes answer = echoedHead(request, kCountOffset);
  append16(answer, static_cast<std::uint16_t>(data.size()));
  // The minimum keeps subspan() within a request too short to hold an offset; nothing is echoed
  // then. In a full answer the offset takes four bytes, so 16 data bytes make 10 + 16 = 26.
  const auto offset = request.subspan(std::min(request.size(), kPortionOffsetOffset));
  answer.insert(answer.end(), offset.begin(), offset.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(offset.size(), 4)));
  answer.insert(answer.end(), data.begin(), data.end());
  return answer;
}

// The echo includes the count, which checkAnswer() compares with the one requested.
Bytes objectWriteAnswer(std::span<const std::uint8_t> request) { return echoedHead(request, kObjectHeadLength); }

// The request must hold at least its network and function bytes.
Bytes errorAnswer(std::span<const std::uint8_t> request, ErrorCode code) {
  return {request[kNetworkOffset], static_cast<std::uint8_t>(request[kFunctionOffset] | kErrorFlag),
          static_cast<std::uint8_t>(code)};
}

bool isAnswerTo(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer) {
  if (request.size() < kMinPayload || answer.size() < kMinPayload) return false;
  if (answer[kNetworkOffset] != request[kNetworkOffset]) return false;
  // This comes before the number test because an error answer has no number: its third byte is the
  // error code. It therefore matches on network and function alone.
  if (isErrorAnswerTo(request, answer)) return true;
  if (answer[kFunctionOffset] != request[kFunctionOffset]) return false;
  if (!sameField16(request, answer, kNumberOffset)) return false;
  // Only portions carry an offset here. In object payloads these bytes are parameters or data,
  // which may rightly differ: a search sends record 0 and gets back record 57.
  return functionOf(request) != FunctionCode::AreaPortion || sameField32(request, answer, kPortionOffsetOffset);
}

AnswerFault checkAnswer(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer) {
  if (answer.size() < kMinPayload || request.size() < kMinPayload) return AnswerFault::WrongLength;
  if (!isAnswerTo(request, answer)) return AnswerFault::NotTheAnswer;
  // An error answer is sorted out before the length tests, as it has none of the fields they read.
  if (isErrorAnswerTo(request, answer)) return AnswerFault::ErrorAnswer;
  // The head size is tested before the count is read, and the total must then match exactly. A
  // count below the one requested passes, so callers must go by the answer's count and not by
  // their own.
  const auto countWithin = [&](std::size_t head) {
    if (answer.size() < head) return AnswerFault::WrongLength;
    const std::uint16_t count = answerCount(answer);
    if (answer.size() != head + count) return AnswerFault::WrongLength;
    if (request.size() >= kCountOffset + 2 && count > get16(request, kCountOffset)) return AnswerFault::CountTooLarge;
    return AnswerFault::None;
  };
  switch (functionOf(request)) {
    case FunctionCode::AreaSize:
      return answer.size() == kAreaSizeAnswerLength ? AnswerFault::None : AnswerFault::WrongLength;
    case FunctionCode::ObjectRead: return countWithin(kObjectDataOffset);
    case FunctionCode::AreaPortion: return countWithin(kPortionDataOffset);
    case FunctionCode::ObjectWrite:
      // With the full head present, a differing count means that another write was acknowledged.
      if (answer.size() != kObjectHeadLength) return AnswerFault::WrongLength;
      return sameField16(request, answer, kCountOffset) ? AnswerFault::None : AnswerFault::NotTheAnswer;
  }
  // A function code added to the protocol needs its own case above, since up to here only echoed
  // fields have been compared.
  return AnswerFault::None;
}

// The size stands where other answers have their count, and takes four bytes: 1C 0C 00 00 is 3100.
std::uint32_t answerAreaSize(std::span<const std::uint8_t> answer) { return get32(answer, kCountOffset); }

std::uint16_t answerCount(std::span<const std::uint8_t> answer) { return get16(answer, kCountOffset); }

// Gives a view into the answer, so the answer's bytes must outlive it. The count must already be
// known to fit, as subspan() does not cut it to size.
std::span<const std::uint8_t> answerObjectData(std::span<const std::uint8_t> answer) {
  return answer.subspan(kObjectDataOffset, answerCount(answer));
}

std::span<const std::uint8_t> answerPortionData(std::span<const std::uint8_t> answer) {
  return answer.subspan(kPortionDataOffset, answerCount(answer));
}

}  // namespace wire
