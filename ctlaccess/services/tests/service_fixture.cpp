#include "ctlaccess/services/tests/service_fixture.h"

#include <QFile>

namespace servicetest {
namespace {

uint16_t get16(const Bytes& frame, std::size_t at) { return static_cast<uint16_t>(frame[at] | (frame[at + 1] << 8)); }
uint32_t get32(const Bytes& frame, std::size_t at) {
  return get16(frame, at) | (static_cast<uint32_t>(get16(frame, at + 2)) << 16);
}
void put16(Bytes& answer, uint16_t value) {
  answer.push_back(static_cast<uint8_t>(value));
  answer.push_back(static_cast<uint8_t>(value >> 8));
}
void put32(Bytes& answer, uint32_t value) {
  put16(answer, static_cast<uint16_t>(value));
  put16(answer, static_cast<uint16_t>(value >> 16));
}

}  // namespace

scripted::Answer AreaController::operator()(const Bytes& frame) {
  const uint16_t number = get16(frame, wire::kNumberOffset);
  Bytes answer(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(wire::kCountOffset));
  switch (static_cast<wire::FunctionCode>(frame[wire::kFunctionOffset])) {
    case wire::FunctionCode::AreaSize: {
      const Bytes& bytes = areas[number];
      const auto reported = reportedSizes.find(number);
      put32(answer, reported != reportedSizes.end() ? reported->second : static_cast<uint32_t>(bytes.size()));
      return {0, answer};
    }
    case wire::FunctionCode::AreaPortion: {
      const Bytes& bytes = areas[number];
      uint16_t count = get16(frame, wire::kCountOffset);
      const uint64_t offset = get32(frame, wire::kPortionOffsetOffset);
      if (offset + count > bytes.size()) return {beyondResult, {}};
      if (portions++ == shortPortion) --count;
      put16(answer, count);
      put32(answer, static_cast<uint32_t>(offset));
      answer.insert(answer.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
      return {0, answer};
    }
    case wire::FunctionCode::ObjectRead: {
      const auto object = objects.find(number);
      if (object == objects.end()) return {unknownResult, {}};
      put16(answer, static_cast<uint16_t>(object->second.size()));
      answer.insert(answer.end(), object->second.begin(), object->second.end());
      return {0, answer};
    }
    case wire::FunctionCode::ObjectWrite: break;
  }
  return {unknownResult, {}};
}

ServiceTest::ServiceTest()
    : state_(ctlaccess::ProgramHost{
          platform::ProgramLocation::fromPath(program_.filePath(QStringLiteral("ctlaccess"))), &boxes_, &pending_,
          &dialogs_, &panel_, nullptr, scripted::bind, [this] { return tmp_.path() + u'/'; }}) {
  scripted::script() = {};
  scripted::script().controller = std::ref(controller_);
  state_.Start();
}

Bytes ServiceTest::readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray all = file.readAll();
  return Bytes(all.begin(), all.end());
}

std::vector<Bytes> ServiceTest::framesOf(wire::FunctionCode code) const {
  std::vector<Bytes> frames;
  for (const Bytes& frame : scripted::script().frames) {
    if (frame[wire::kFunctionOffset] == static_cast<uint8_t>(code)) frames.push_back(frame);
  }
  return frames;
}

Bytes bytesOf(std::size_t count, int seed) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251 + static_cast<std::size_t>(seed));
  return bytes;
}

}  // namespace servicetest
