#include "emulator/controller.h"

#include <bit>

#include "wire/frame_codec.h"

namespace ctlemu {
namespace {

using wire::ErrorCode;

constexpr std::size_t kRecordKeySize = 11;
constexpr std::size_t kDateTimeSize = 8;
constexpr std::size_t kPowerSize = 12;
constexpr std::size_t kMaxObjectData = wire::kMaxPayload - wire::kObjectDataOffset;
constexpr std::size_t kMaxPortionData = wire::kMaxPayload - wire::kPortionDataOffset;

// The request's first bytes, which every normal answer echoes.
Bytes head(std::span<const std::uint8_t> request, std::size_t size) {
  return Bytes(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(size));
}

void putFloat(Bytes& bytes, float value) { put32(bytes, std::bit_cast<std::uint32_t>(value)); }

zarven::RecordTime keyTime(std::span<const std::uint8_t> key) {
  return {get16(key, 2), key[4], key[5], key[6], key[7], key[8], get16(key, 9)};
}

void putRecordTime(Bytes& bytes, const zarven::RecordTime& time) {
  put16(bytes, time.year);
  bytes.insert(bytes.end(), {time.month, time.day, time.hour, time.minute, time.second});
  put16(bytes, time.millisecond);
}

}  // namespace

Controller::Controller(std::uint8_t netNumber, const ControllerContent& content)
    : netNumber_(netNumber), content_(content) {}

Bytes Controller::answer(std::span<const std::uint8_t> request, std::chrono::system_clock::time_point now) {
  switch (static_cast<wire::FunctionCode>(request[wire::kFunctionOffset])) {
    case wire::FunctionCode::AreaSize: return areaSize(request);
    case wire::FunctionCode::ObjectRead: return objectRead(request, now);
    case wire::FunctionCode::AreaPortion: return areaPortion(request);
    case wire::FunctionCode::ObjectWrite: return objectWrite(request, now);
  }
  return error(request, ErrorCode::UnknownFunction);
}

Bytes Controller::areaSize(std::span<const std::uint8_t> request) const {
  if (request.size() != wire::kAreaSizeRequestLength) return error(request, ErrorCode::BadLength);
  const auto bytes = area(get16(request, wire::kNumberOffset));
  if (!bytes) return error(request, ErrorCode::UnknownAreaOrObject);
  Bytes answer = head(request, wire::kAreaSizeRequestLength);
  put32(answer, static_cast<std::uint32_t>(bytes->size()));
  return answer;
}

Bytes Controller::areaPortion(std::span<const std::uint8_t> request) const {
  if (request.size() != wire::kPortionRequestLength) return error(request, ErrorCode::BadLength);
  const auto bytes = area(get16(request, wire::kNumberOffset));
  if (!bytes) return error(request, ErrorCode::UnknownAreaOrObject);
  const std::uint16_t count = get16(request, wire::kCountOffset);
  const std::uint64_t offset = get32(request, wire::kPortionOffsetOffset);
  if (count > kMaxPortionData) return error(request, ErrorCode::BadLength);
  if (offset + count > bytes->size()) return error(request, ErrorCode::BadOffset);
  Bytes answer = head(request, wire::kPortionRequestLength);
  const auto portion = bytes->subspan(static_cast<std::size_t>(offset), count);
  answer.insert(answer.end(), portion.begin(), portion.end());
  return answer;
}

Bytes Controller::objectRead(std::span<const std::uint8_t> request, std::chrono::system_clock::time_point now) const {
  if (request.size() < wire::kObjectHeadLength) return error(request, ErrorCode::BadLength);
  const std::uint16_t number = get16(request, wire::kNumberOffset);
  const std::uint16_t length = get16(request, wire::kCountOffset);
  if (request.size() != wire::kObjectHeadLength && request.size() != std::size_t{wire::kObjectHeadLength} + length)
    return error(request, ErrorCode::BadLength);
  if (!knowsObject(number)) return error(request, ErrorCode::UnknownAreaOrObject);
  if (number == wire::ObjRecordSearch) return recordSearch(request);

  const bool withParameters = request.size() != wire::kObjectHeadLength;
  Bytes answer = head(request, wire::kObjectHeadLength);
  switch (number) {
    case wire::ObjHandlerVersion:
      if (withParameters || length != kHandlerVersion.size()) return error(request, ErrorCode::BadLength);
      answer.insert(answer.end(), kHandlerVersion.begin(), kHandlerVersion.end());
      return answer;
    case wire::ObjDateTime: {
      if (withParameters || length != kDateTimeSize) return error(request, ErrorCode::BadLength);
      const DateTimeBytes time = clock_.read(now);
      answer.insert(answer.end(), time.begin(), time.end());
      return answer;
    }
    case wire::ObjPower: {
      if (withParameters || length != kPowerSize) return error(request, ErrorCode::BadLength);
      const PowerReadings power = powerReadingsAt(content_, now);
      putFloat(answer, power.voltage);
      putFloat(answer, power.frequency);
      putFloat(answer, power.temperature);
      return answer;
    }
    default: break;
  }
  // A run of variables from the object number on, four bytes each.
  if (withParameters || length > kMaxObjectData) return error(request, ErrorCode::BadLength);
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint32_t value = variableValue(number + static_cast<std::uint32_t>(i / 4));
    answer.push_back(static_cast<std::uint8_t>(value >> (8 * (i % 4))));
  }
  return answer;
}

Bytes Controller::recordSearch(std::span<const std::uint8_t> request) const {
  if (get16(request, wire::kCountOffset) != kRecordKeySize ||
      request.size() != wire::kObjectHeadLength + kRecordKeySize) {
    return error(request, ErrorCode::BadLength);
  }
  const auto key = request.subspan(wire::kObjectDataOffset, kRecordKeySize);
  Bytes answer = head(request, wire::kObjectHeadLength);
  const auto& layout = content_.journalLayout;
  const std::uint16_t found =
      layout ? zarven::findRecordAtOrBefore(content_.journal.data, *layout, keyTime(key)) : std::uint16_t{0};
  if (found == 0) {
    // Nothing at or before the key: number 0, the key itself after it.
    answer.insert(answer.end(), key.begin(), key.end());
    answer[wire::kObjectDataOffset] = 0;
    answer[wire::kObjectDataOffset + 1] = 0;
    return answer;
  }
  put16(answer, found);
  putRecordTime(answer, zarven::recordTime(content_.journal.data, *layout, found - 1u));
  return answer;
}

Bytes Controller::objectWrite(std::span<const std::uint8_t> request, std::chrono::system_clock::time_point now) {
  if (request.size() < wire::kObjectHeadLength ||
      request.size() != std::size_t{wire::kObjectHeadLength} + get16(request, wire::kCountOffset)) {
    return error(request, ErrorCode::BadLength);
  }
  const std::uint16_t number = get16(request, wire::kNumberOffset);
  if (!knowsObject(number)) return error(request, ErrorCode::UnknownAreaOrObject);
  if (number != wire::ObjDateTime) return error(request, ErrorCode::WriteRefused);
  if (request.size() != wire::kObjectHeadLength + kDateTimeSize) return error(request, ErrorCode::BadLength);
  if (!clock_.set(request.subspan(wire::kObjectDataOffset).first<kDateTimeSize>(), now))
    return error(request, ErrorCode::WriteRefused);
  return head(request, wire::kObjectHeadLength);
}

std::optional<std::span<const std::uint8_t>> Controller::area(std::uint16_t number) const {
  switch (number) {
    case wire::AreaFlashSystem: return std::span<const std::uint8_t>(content_.flash);
    case wire::AreaJournalHeader: return std::span<const std::uint8_t>(content_.journal.header);
    case wire::AreaJournalData: return std::span<const std::uint8_t>(content_.journal.data);
    default: return std::nullopt;
  }
}

bool Controller::knowsObject(std::uint16_t number) const {
  return number != wire::ObjHandlerVersion || content_.handlerVersion;
}

Bytes Controller::error(std::span<const std::uint8_t> request, wire::ErrorCode code) const {
  return {netNumber_, static_cast<std::uint8_t>(request[wire::kFunctionOffset] | wire::kErrorFlag),
          static_cast<std::uint8_t>(code)};
}

}  // namespace ctlemu
