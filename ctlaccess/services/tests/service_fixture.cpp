/*
 * Plays the controller for tests that transfer areas and objects. A frame sent through the
 * scripted link reaches AreaController, which picks the answer by function code and number from
 * the maps a test has filled. The remaining helpers look at the results: files on disk, frames
 * sent, and byte patterns to compare with.
 */
#include "ctlaccess/services/tests/service_fixture.h"

#include <QFile>

#include "wire/payloads.h"

namespace servicetest {
scripted::Answer AreaController::operator()(const Bytes& frame) {
  const uint16_t number = wire::get16(frame, wire::kNumberOffset);
  switch (static_cast<wire::FunctionCode>(frame[wire::kFunctionOffset])) {
    case wire::FunctionCode::AreaSize: {
      // Indexing adds an empty area for an unknown number, so its size is answered as 0 rather
      // than as an error.
      const Bytes& bytes = areas[number];
      const auto reported = reportedSizes.find(number);
      return {0, wire::areaSizeAnswer(frame, reported != reportedSizes.end() ? reported->second
                                                                               : static_cast<uint32_t>(bytes.size()))};
    }
    case wire::FunctionCode::AreaPortion: {
      const Bytes& bytes = areas[number];
      uint16_t count = wire::get16(frame, wire::kCountOffset);
      // 64 bits keep offset + count from wrapping for offsets near the 32-bit limit.
      const uint64_t offset = wire::get32(frame, wire::kPortionOffsetOffset);
      if (offset + count > bytes.size()) return {beyondResult, {}};
      // Only portions inside the area are counted, so a refused one does not shift which portion
      // comes back short.
      if (portions++ == shortPortion) --count;
      const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
      return {0, wire::portionAnswer(frame, Bytes(from, from + count))};
    }
    case wire::FunctionCode::ObjectRead: {
      const auto object = objects.find(number);
      if (object == objects.end()) return {unknownResult, {}};
      return {0, wire::objectReadAnswer(frame, object->second)};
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
  // Passed by reference so that areas and settings a test changes later are seen, and `portions`
  // can be read back.
  scripted::script().controller = std::ref(controller_);
  state_.Start();
}

Bytes ServiceTest::readFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened and an empty file give the same result.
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

// The i / 251 term breaks the 256-byte period of i * 7: with seed 0, byte 0 is 0 but byte 256 is
// 1792 + 1, cut to 1. A block taken from the wrong offset therefore shows up.
Bytes bytesOf(std::size_t count, int seed) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251 + static_cast<std::size_t>(seed));
  return bytes;
}

}  // namespace servicetest
