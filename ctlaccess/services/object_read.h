#pragma once
// Reading one data object of a known length (function code 2) for the
// operations that show it: the clock, the record search, the power readings.
#include <QString>
#include <cstdint>
#include <optional>
#include <span>

#include "ctlaccess/core/request_transport.h"

namespace ctlaccess {

// ReadObject of an object `length` bytes long, errors reported. Gives the
// object's `length` data bytes in Response, or nothing when the request failed
// (the transport has shown why) or the answer carries fewer bytes than the
// object has (shown here in an error box). The answer buffer is cleared first,
// so a frame too short to hold its own count reads as an empty answer, never
// as the rest of an earlier one.
std::optional<std::span<const uint8_t>> ReadWholeObject(RequestTransport& transport, uint16_t object, uint16_t length,
                                                        const QString& operation,
                                                        const uint8_t* parameters = nullptr);

// The text of the box for an answer with `returned` data bytes of `expected`.
QString ShortAnswerText(uint16_t returned, uint16_t expected);

}  // namespace ctlaccess
