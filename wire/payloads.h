#pragma once
// Request and answer payloads (docs/wire-protocol.md, "Payloads"): how the
// programs build each request, how a controller answers it, and the check
// every answer passes before any of its bytes is used. The one place for
// these layouts: the programs' transport, linktest, the link library, the
// emulator, the tests and the benchmarks all build and read payloads here.
#include <cstddef>
#include <cstdint>
#include <span>

#include "wire/bytes.h"
#include "wire/protocol.h"

namespace wire {

// Each builder writes its request from the start of `payload` (room for
// kMaxPayload bytes) and gives the request's length.
std::uint16_t buildAreaSizeRequest(std::span<std::uint8_t> payload, std::uint8_t net, std::uint16_t area);
// Parameter bytes go after the head only when given, at most kMaxObjectData
// of them; `length` is the object's length whether or not they are given.
std::uint16_t buildObjectReadRequest(std::span<std::uint8_t> payload, std::uint8_t net, std::uint16_t object,
                                     std::uint16_t length, std::span<const std::uint8_t> parameters = {});
std::uint16_t buildPortionRequest(std::span<std::uint8_t> payload, std::uint8_t net, std::uint16_t area,
                                  std::uint16_t count, std::uint32_t offset);
// At most kMaxObjectData data bytes; the count field says how many went.
std::uint16_t buildObjectWriteRequest(std::span<std::uint8_t> payload, std::uint8_t net, std::uint16_t object,
                                      std::span<const std::uint8_t> data);

// The same requests as byte runs of their own.
Bytes areaSizeRequest(std::uint8_t net, std::uint16_t area);
Bytes objectReadRequest(std::uint8_t net, std::uint16_t object, std::uint16_t length,
                        std::span<const std::uint8_t> parameters = {});
Bytes portionRequest(std::uint8_t net, std::uint16_t area, std::uint16_t count, std::uint32_t offset);
Bytes objectWriteRequest(std::uint8_t net, std::uint16_t object, std::span<const std::uint8_t> data);

// The answers a controller gives to a request it serves: the request's head
// echoed, then the answer's own fields.
Bytes areaSizeAnswer(std::span<const std::uint8_t> request, std::uint32_t size);
Bytes objectReadAnswer(std::span<const std::uint8_t> request, std::span<const std::uint8_t> data);
Bytes portionAnswer(std::span<const std::uint8_t> request, std::span<const std::uint8_t> data);
Bytes objectWriteAnswer(std::span<const std::uint8_t> request);
Bytes errorAnswer(std::span<const std::uint8_t> request, ErrorCode code);

// Whether a decoded payload is the answer to `request` and not another
// controller's, or a late answer to an earlier request: the same network
// number and function code (or the error flag), and in a normal answer the
// echoed area or object number and a portion's echoed offset, as far as the
// payload holds them.
bool isAnswerTo(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer);

enum class AnswerFault {
  None,
  NotTheAnswer,   // another network number or function, or an echo of another request
  ErrorAnswer,    // the controller refused: the link library reports these itself
  WrongLength,    // shorter than its head, or not as long as its count says
  CountTooLarge,  // more data than were asked for
};

// The check of an answer handed over as the answer to `request`: a size
// answer is 8 bytes; an object answer 6 + its count and a portion answer 10 +
// its count, the count at most what was asked; a write's acknowledgement is
// its 6-byte head. Echoes as isAnswerTo. Anything else is a damaged answer,
// and none of its bytes may be used.
AnswerFault checkAnswer(std::span<const std::uint8_t> request, std::span<const std::uint8_t> answer);

// The fields of an answer that passed checkAnswer.
std::uint32_t answerAreaSize(std::span<const std::uint8_t> answer);
std::uint16_t answerCount(std::span<const std::uint8_t> answer);
std::span<const std::uint8_t> answerObjectData(std::span<const std::uint8_t> answer);
std::span<const std::uint8_t> answerPortionData(std::span<const std::uint8_t> answer);

}  // namespace wire
