/*
 * Turns one request payload into one answer payload: answer() picks a handler by the function
 * byte, and the handler checks the length and the area or object number before it builds a normal
 * or an error answer. Area requests are served as views into the shared content; object reads draw
 * on the clock, the supply readings, the journal search or computed variable values. The one write
 * accepted sets the date and time, which changes this controller's own clock and so its later
 * reads, while the shared content is only read.
 */
#include "emulator/controller.h"

#include "wire/objects.h"
#include "wire/payloads.h"

namespace ctlemu {
namespace {

using wire::Bytes;
using wire::ErrorCode;
using wire::errorAnswer;

// The object of type T after the request's head; the caller has checked the length.
template <typename T>
std::span<const std::uint8_t, T::Size> objectData(std::span<const std::uint8_t> request) {
  return request.subspan(wire::kObjectDataOffset).first<T::Size>();
}

// Drops the key's record number, so the search goes by time alone.
zarven::RecordTime keyTime(const wire::RecordSearchKey& key) {
  return {key.year, key.month, key.day, key.hour, key.minute, key.second, key.millisecond};
}

wire::RecordSearchKey foundRecord(std::uint16_t record, const zarven::RecordTime& time) {
  return {record, time.year, time.month, time.day, time.hour, time.minute, time.second, time.millisecond};
}

}  // namespace

// Holds a reference to the content, which must outlive the controller. The clock gets its own copy
// of the setup and starts at the moment of construction.
Controller::Controller(std::uint8_t netNumber, const ControllerContent& content)
    : netNumber_(netNumber), content_(content), clock_(content.clock) {}

// The request must reach at least the function byte, which is read here before a handler has
// checked the length.
Bytes Controller::answer(std::span<const std::uint8_t> request, std::chrono::system_clock::time_point now) {
  switch (static_cast<wire::FunctionCode>(request[wire::kFunctionOffset])) {
    case wire::FunctionCode::AreaSize: return areaSize(request);
    case wire::FunctionCode::ObjectRead: return objectRead(request, now);
    case wire::FunctionCode::AreaPortion: return areaPortion(request);
    case wire::FunctionCode::ObjectWrite: return objectWrite(request, now);
  }
  return errorAnswer(request, ErrorCode::UnknownFunction);
}

Bytes Controller::areaSize(std::span<const std::uint8_t> request) const {
  if (request.size() != wire::kAreaSizeRequestLength) return errorAnswer(request, ErrorCode::BadLength);
  const auto bytes = area(wire::get16(request, wire::kNumberOffset));
  if (!bytes) return errorAnswer(request, ErrorCode::UnknownAreaOrObject);
  return wire::areaSizeAnswer(request, static_cast<std::uint32_t>(bytes->size()));
}

Bytes Controller::areaPortion(std::span<const std::uint8_t> request) const {
  if (request.size() != wire::kPortionRequestLength) return errorAnswer(request, ErrorCode::BadLength);
  const auto bytes = area(wire::get16(request, wire::kNumberOffset));
  if (!bytes) return errorAnswer(request, ErrorCode::UnknownAreaOrObject);
  const std::uint16_t count = wire::get16(request, wire::kCountOffset);
  // Widened to 64 bits so that the sum below cannot wrap: offset 0xFFFFFFFF with count 2 makes
  // 0x100000001 and is refused, where 32 bits would make 1.
  const std::uint64_t offset = wire::get32(request, wire::kPortionOffsetOffset);
  if (count > wire::kMaxPortionData) return errorAnswer(request, ErrorCode::BadLength);
  // A count of 0 exactly at the area's end passes and gives an empty portion.
  if (offset + count > bytes->size()) return errorAnswer(request, ErrorCode::BadOffset);
  return wire::portionAnswer(request, bytes->subspan(static_cast<std::size_t>(offset), count));
}

Bytes Controller::objectRead(std::span<const std::uint8_t> request, std::chrono::system_clock::time_point now) const {
  if (request.size() < wire::kObjectHeadLength) return errorAnswer(request, ErrorCode::BadLength);
  const std::uint16_t number = wire::get16(request, wire::kNumberOffset);
  const std::uint16_t length = wire::get16(request, wire::kCountOffset);
  // The count field is the number of data bytes wanted; when parameters follow the head, it must
  // be their length as well.
  if (request.size() != wire::kObjectHeadLength && request.size() != std::size_t{wire::kObjectHeadLength} + length)
    return errorAnswer(request, ErrorCode::BadLength);
  if (!knowsObject(number)) return errorAnswer(request, ErrorCode::UnknownAreaOrObject);
  // Handled ahead of the switch because the search key arrives as parameters, which the reads
  // below refuse.
  if (number == wire::ObjRecordSearch) return recordSearch(request);

  const bool withParameters = request.size() != wire::kObjectHeadLength;
  switch (number) {
    case wire::ObjHandlerVersion:
      if (withParameters || length != wire::HandlerVersion::Size) return errorAnswer(request, ErrorCode::BadLength);
      return wire::objectReadAnswer(request, kHandlerVersion.toBytes());
    case wire::ObjDateTime:
      if (withParameters || length != wire::ControllerDateTime::Size) return errorAnswer(request, ErrorCode::BadLength);
      return wire::objectReadAnswer(request, clock_.read(now).toBytes());
    case wire::ObjPower:
      if (withParameters || length != wire::PowerReadings::Size) return errorAnswer(request, ErrorCode::BadLength);
      return wire::objectReadAnswer(request, powerReadingsAt(content_, now).toBytes());
    default: break;
  }
  // A run of variables from the object number on, four bytes each; the last
  // one cut short when the length asks so.
  if (withParameters || length > wire::kMaxObjectData) return errorAnswer(request, ErrorCode::BadLength);
  Bytes data;
  // Six bytes from object 10 append variables 10 and 11, eight bytes, and the resize keeps six.
  // The 32-bit counter lets a run that starts at 65535 go on to 65536 instead of back to 0.
  for (std::uint32_t variable = number; data.size() < length; ++variable) wire::append32(data, variableValue(variable));
  data.resize(length);
  return wire::objectReadAnswer(request, data);
}

Bytes Controller::recordSearch(std::span<const std::uint8_t> request) const {
  using Key = wire::RecordSearchKey;
  // objectData takes a fixed-size view on the strength of this check, so the whole key must be
  // present before it is decoded.
  if (wire::get16(request, wire::kCountOffset) != Key::Size || request.size() != wire::kObjectHeadLength + Key::Size) {
    return errorAnswer(request, ErrorCode::BadLength);
  }
  Key key = Key::fromBytes(objectData<Key>(request));
  const auto& layout = content_.journalLayout;
  const std::uint16_t found =
      layout ? zarven::findRecordAtOrBefore(content_.journal.data, *layout, keyTime(key)) : std::uint16_t{0};
  if (found == 0) {
    // Nothing at or before the key: number 0, the key itself after it.
    key.record = 0;
    return wire::objectReadAnswer(request, key.toBytes());
  }
  // The search counts records from 1, which leaves 0 free for no match, while recordTime takes an
  // index from 0: record 5 is read at index 4. The layout is present here, since without it found
  // is 0.
  const Key record = foundRecord(found, zarven::recordTime(content_.journal.data, *layout, found - 1u));
  return wire::objectReadAnswer(request, record.toBytes());
}

Bytes Controller::objectWrite(std::span<const std::uint8_t> request, std::chrono::system_clock::time_point now) {
  using DateTime = wire::ControllerDateTime;
  // The order of the two tests matters: the count field may be read only once the head is known to
  // be there.
  if (request.size() < wire::kObjectHeadLength ||
      request.size() != std::size_t{wire::kObjectHeadLength} + wire::get16(request, wire::kCountOffset)) {
    return errorAnswer(request, ErrorCode::BadLength);
  }
  const std::uint16_t number = wire::get16(request, wire::kNumberOffset);
  if (!knowsObject(number)) return errorAnswer(request, ErrorCode::UnknownAreaOrObject);
  if (number != wire::ObjDateTime) return errorAnswer(request, ErrorCode::WriteRefused);
  if (request.size() != wire::kObjectHeadLength + DateTime::Size) return errorAnswer(request, ErrorCode::BadLength);
  // A refused date, such as 30 February, leaves the clock as it was, so the error answer means
  // that nothing changed.
  if (!clock_.set(DateTime::fromBytes(objectData<DateTime>(request)), now)) {
    return errorAnswer(request, ErrorCode::WriteRefused);
  }
  return wire::objectWriteAnswer(request);
}

// The optional keeps an unknown area apart from an empty one: an empty journal area still answers
// with size 0, not with an error. The spans point into content_ and copy nothing.
std::optional<std::span<const std::uint8_t>> Controller::area(std::uint16_t number) const {
  switch (number) {
    case wire::AreaFlashSystem: return std::span<const std::uint8_t>(content_.flash);
    case wire::AreaJournalHeader: return std::span<const std::uint8_t>(content_.journal.header);
    case wire::AreaJournalData: return std::span<const std::uint8_t>(content_.journal.data);
    default: return std::nullopt;
  }
}

// Only the handler version can be absent. Any other number counts as known, because objectRead
// takes a number without a case of its own as the start of a run of variables.
bool Controller::knowsObject(std::uint16_t number) const {
  return number != wire::ObjHandlerVersion || content_.handlerVersion;
}

}  // namespace ctlemu
