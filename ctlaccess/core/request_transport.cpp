#include "ctlaccess/core/request_transport.h"

#include <algorithm>
#include <cstring>

#include "platform/cp1251_qt.h"

namespace ctlaccess {
namespace {

constexpr int kAttempts = 10;
constexpr int kPauseMilliseconds = 100;
// Caption and text of the request boxes are cut to 1159 characters, the
// caption of ShowLinkError to 511.
constexpr qsizetype kBoxRoom = 1159;
constexpr qsizetype kLinkErrorCaptionRoom = 511;
// What a frame may carry after its 6-byte head.
constexpr uint16_t kMaxFrameData = LinkBufferSize - wire::kObjectHeadLength;

void put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
void put32(uint8_t* at, uint32_t value) {
  put16(at, static_cast<uint16_t>(value));
  put16(at + 2, static_cast<uint16_t>(value >> 16));
}
uint16_t get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
uint32_t get32(const uint8_t* at) { return get16(at) | (static_cast<uint32_t>(get16(at + 2)) << 16); }

}  // namespace

RequestTransport::RequestTransport(LinkContext& context, TransportHost host) : context_(context), host_(std::move(host)) {}

int32_t RequestTransport::ExecuteRequest(uint16_t frameLength, uint16_t* answerLength, const QString& operation,
                                         bool report) {
  uint16_t unusedLength = 0;
  if (answerLength == nullptr) answerLength = &unusedLength;
  const linklib::LinkFunctions& link = *host_.link;
  for (;;) {
    int32_t result = 0;
    bool worthRetrying = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      result = link.request(context_.Port, context_.Request.data(), frameLength, context_.Response.data(),
                            static_cast<uint16_t>(LinkBufferSize), answerLength);
      if (result == 0) break;
      worthRetrying = link.chkErrType(result) == 0;
      if (!worthRetrying) break;
      host_.pause(kPauseMilliseconds);
      host_.pending->letRun();
      if (context_.Busy == 0) {
        result = ErrStopped;
        worthRetrying = false;
        break;
      }
    }
    if (result == 0 || !report) return result;

    const QString caption = (operation.isNull() ? host_.programFileName
                                                : QStringLiteral("%1 :\"%2\"").arg(host_.programFileName, operation))
                                .left(kBoxRoom);
    const QString head = QStringLiteral("COM%1: [Ош=%2] \"").arg(context_.Port + 1).arg(result);
    const QString question = QStringLiteral("\nПовторить операцию?");
    const bool ask = worthRetrying && result != ErrStopped;
    // An over-long library text is cut so that the box keeps its end and question.
    const qsizetype room = kBoxRoom - head.size() - 1 - (ask ? question.size() : 0);
    const QString text = head + platform::fromCp1251(link.err2str(result)).left(std::max<qsizetype>(room, 0)) + u'"';
    if (!ask) {
      host_.boxes->show(text, caption, platform::BoxType::Error);
      return result;
    }
    if (host_.boxes->show(text + question, caption, platform::BoxType::Question) != platform::BoxAnswer::Yes) {
      return result;
    }
  }
}

void RequestTransport::writeHead(wire::FunctionCode code, uint16_t number) {
  context_.Request[wire::kNetworkOffset] = context_.NetNumber;
  context_.Request[wire::kFunctionOffset] = static_cast<uint8_t>(code);
  put16(&context_.Request[wire::kNumberOffset], number);
}

int32_t RequestTransport::ReadAreaSize(uint16_t area, uint32_t* size, const QString& operation, bool report) {
  *size = 0;
  writeHead(wire::FunctionCode::AreaSize, area);
  uint16_t answerLength = 0;
  const int32_t result = ExecuteRequest(wire::kAreaSizeRequestLength, &answerLength, operation, report);
  if (result == 0) *size = get32(&context_.Response[wire::kCountOffset]);
  return result;
}

int32_t RequestTransport::ReadObject(uint16_t object, uint16_t length, const QString& operation, bool report,
                                     uint16_t* dataOffset, uint16_t* returnedLength, const uint8_t* parameters) {
  *dataOffset = 0;
  *returnedLength = 0;
  writeHead(wire::FunctionCode::ObjectRead, object);
  put16(&context_.Request[wire::kCountOffset], length);
  uint16_t frameLength = wire::kObjectHeadLength;
  if (parameters != nullptr) {
    const uint16_t count = std::min(length, kMaxFrameData);
    std::memcpy(&context_.Request[wire::kObjectDataOffset], parameters, count);
    frameLength = static_cast<uint16_t>(frameLength + count);
  }
  *dataOffset = wire::kObjectDataOffset;
  const int32_t result = ExecuteRequest(frameLength, returnedLength, operation, report);
  if (result == 0) *returnedLength = get16(&context_.Response[wire::kCountOffset]);
  return result;
}

int32_t RequestTransport::ReadAreaPortion(uint16_t area, uint16_t count, const QString& operation, bool report,
                                          uint16_t* dataOffset, uint16_t* returnedCount, uint32_t offset) {
  *dataOffset = 0;
  *returnedCount = 0;
  writeHead(wire::FunctionCode::AreaPortion, area);
  put16(&context_.Request[wire::kCountOffset], count);
  put32(&context_.Request[wire::kPortionOffsetOffset], offset);
  *dataOffset = wire::kPortionDataOffset;
  const int32_t result = ExecuteRequest(wire::kPortionRequestLength, returnedCount, operation, report);
  if (result == 0) *returnedCount = get16(&context_.Response[wire::kCountOffset]);
  return result;
}

int32_t RequestTransport::WriteObject(uint16_t object, const uint8_t* data, const QString& operation, bool report,
                                      uint16_t count) {
  count = std::min(count, kMaxFrameData);
  writeHead(wire::FunctionCode::ObjectWrite, object);
  put16(&context_.Request[wire::kCountOffset], count);
  if (count > 0) std::memcpy(&context_.Request[wire::kObjectDataOffset], data, count);
  uint16_t answerLength = 0;
  return ExecuteRequest(static_cast<uint16_t>(wire::kObjectHeadLength + count), &answerLength, operation, report);
}

void RequestTransport::ShowLinkError(int32_t code, const QString& context) const {
  if (code >= 0) return;
  const char* text = host_.link->err2str(code);
  if (text == nullptr || text[0] == '\0') return;
  const QString caption =
      context.isNull() ? QStringLiteral("ctlaccess") : QStringLiteral("ctlaccess:%1").arg(context);
  host_.boxes->show(platform::fromCp1251(text), caption.left(kLinkErrorCaptionRoom), platform::BoxType::Error);
}

}  // namespace ctlaccess
