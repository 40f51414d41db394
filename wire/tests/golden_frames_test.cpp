/*
 * Holds the codec and the protocol document to the same golden frames. Each frame is encoded and
 * compared with its line, then decoded with the line cut in two at each possible place. The last
 * test parses the document and compares its frames with the table in the header, so a change to
 * one without the other fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "wire/frame_codec.h"
#include "wire/tests/golden_test_support.h"

namespace {

using wire_test::bytes;
using wire_test::Bytes;

std::vector<Bytes> decodeAll(std::span<const std::uint8_t> line, std::size_t splitAt) {
  std::vector<Bytes> payloads;
  wire::FrameDecoder decoder([&](std::span<const std::uint8_t> p) { payloads.emplace_back(p.begin(), p.end()); });
  // A split at 0 or at the full length makes one of the two feeds empty, which must change
  // nothing.
  decoder.feed(line.first(splitAt));
  decoder.feed(line.subspan(splitAt));
  return payloads;
}

class Golden : public ::testing::TestWithParam<wire::GoldenFrame> {};

TEST_P(Golden, EncodesToItsLine) {
  const Bytes frame = wire::encodeFrame(bytes(GetParam().payload));
  const Bytes line = bytes(GetParam().line);
  ASSERT_GE(line.size(), frame.size());
  // The line may open with noise, so the frame is compared with its tail. The size assertion above
  // keeps the start of that tail inside the line.
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), line.end() - static_cast<std::ptrdiff_t>(frame.size())));
  if (GetParam().name != "noise-before-frame") {
    EXPECT_EQ(line, frame);
  }
}

TEST_P(Golden, DecodesOnceWhereverTheLineIsSplit) {
  const Bytes line = bytes(GetParam().line);
  for (std::size_t split = 0; split <= line.size(); ++split) {
    EXPECT_EQ(decodeAll(line, split), std::vector<Bytes>{bytes(GetParam().payload)}) << "split at " << split;
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, Golden, ::testing::ValuesIn(wire::kGoldenFrames), wire_test::goldenName);

TEST(GoldenNoise, IsCountedAsTheDocumentSays) {
  wire::FrameDecoder decoder([](std::span<const std::uint8_t>) {});
  for (const auto& golden : wire::kGoldenFrames) {
    if (golden.name == "noise-before-frame") decoder.feed(bytes(golden.line));
  }
  // Only the noisy line was fed, and lineIdle was not called, so these counts come from feeding
  // alone.
  EXPECT_EQ(decoder.drops().noiseBytes, 8u);
  EXPECT_EQ(decoder.drops().badHeaders, 1u);
  EXPECT_EQ(decoder.drops().badChecksums, 1u);
}

struct DocumentedFrame {
  std::string name, payload, line;
  bool operator==(const DocumentedFrame&) const = default;
};

// The "### name" sections of the golden frames chapter, with their
// "payload:" and "line:" lines.
std::vector<DocumentedFrame> readDocument() {
  // If the file cannot be opened, the loop ends at once and the empty list fails the comparison
  // with the header's frames.
  std::ifstream file(CTL_WIRE_PROTOCOL_DOC);
  std::vector<DocumentedFrame> frames;
  bool inGolden = false;
  std::string text;
  while (std::getline(file, text)) {
    // The blank in the prefix matters: a "### " heading does not match it, so frame sections do
    // not end the chapter, while the next "## " heading does.
    if (text.starts_with("## ")) inGolden = text == "## Golden frames";
    if (!inGolden) continue;
    if (text.starts_with("### ")) {
      frames.push_back({text.substr(4), {}, {}});
    } else if (!frames.empty() && text.starts_with("    payload: ")) {
      // Both prefixes are 13 characters long, because "line:" is padded with blanks to the width
      // of "payload:".
      frames.back().payload = text.substr(13);
    } else if (!frames.empty() && text.starts_with("    line:    ")) {
      frames.back().line = text.substr(13);
    }
  }
  return frames;
}

TEST(GoldenDocument, ShowsExactlyTheFramesOfTheHeader) {
  std::vector<DocumentedFrame> expected;
  for (const auto& golden : wire::kGoldenFrames) {
    expected.push_back({std::string(golden.name), std::string(golden.payload), std::string(golden.line)});
  }
  // Names, hex text and order are compared as strings, so even different spacing between the bytes
  // is a mismatch.
  EXPECT_EQ(readDocument(), expected);
}

}  // namespace
