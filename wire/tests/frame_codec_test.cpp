/*
 * Tests the line framing: the checksum, the encoder and above all the decoder under split, noisy
 * and damaged input. Bytes go in through feed, and completed payloads come out through a callback
 * that stores them for comparison. Where a frame is left unfinished, lineIdle stands for a silence
 * on the line and makes the decoder settle the bytes it still holds, so it has to come before the
 * final checks. The drop counts, and in the last group a second callback, show what was passed
 * over. Golden frames supply much of the input.
 */
#include "wire/frame_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "wire/tests/golden_test_support.h"

namespace {

using wire_test::bytes;
using wire_test::Bytes;

// A decoder that collects what it yields.
struct Collector {
  std::vector<Bytes> payloads;
  // The lambda holds this, so a Collector has to stay where it was made: the decoder of a copy
  // would still add to the payloads of the first. The span does not own its bytes, so they are
  // copied into a vector of their own.
  wire::FrameDecoder decoder{[this](std::span<const std::uint8_t> p) { payloads.emplace_back(p.begin(), p.end()); }};
};

Bytes concat(const Bytes& a, const Bytes& b) {
  Bytes all = a;
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

TEST(Crc16, GivesTheCheckValueOfItsCatalogueEntry) {
  // These nine ASCII digits are the customary check input of CRC catalogues. One comparison pins
  // polynomial, start value and bit order together, since a change in one of them gives another
  // result.
  const std::string_view text = "123456789";
  EXPECT_EQ(wire::crc16(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())), 0x29B1);
}

TEST(Crc16, ContinuesARun) {
  const Bytes data = bytes("31 32 33 34 35 36 37 38 39");
  // The result over the first four bytes becomes the start value for the other five. That must
  // equal one run over all nine, or a checksum could not be computed piece by piece.
  const std::uint16_t first = wire::crc16(std::span(data).first(4));
  EXPECT_EQ(wire::crc16(std::span(data).subspan(4), first), wire::crc16(data));
}

// A refusal is an empty vector. Sizes 0 and 1 lie below the minimum of 2, and 1072 lies one above
// the maximum; the two-byte payload at the end shows that the lower limit itself is accepted.
TEST(EncodeFrame, RefusesPayloadsOutsideTheLimits) {
  EXPECT_TRUE(wire::encodeFrame(Bytes{}).empty());
  EXPECT_TRUE(wire::encodeFrame(Bytes{0x21}).empty());
  EXPECT_TRUE(wire::encodeFrame(Bytes(wire::kMaxPayload + 1, 0x00)).empty());
  EXPECT_EQ(wire::encodeFrame(Bytes{0x21, 0x01}).size(), 2 + wire::kFrameOverhead);
}

TEST(FrameDecoder, CarriesTheLargestPayloadFullOfStartBytes) {
  // Each payload byte looks like the start of a frame. The decoder must go by the length in the
  // header and not begin anew at a start byte inside a frame, or this payload would be torn apart.
  const Bytes payload(wire::kMaxPayload, wire::kStartByte);
  Collector c;
  c.decoder.feed(wire::encodeFrame(payload));
  ASSERT_EQ(c.payloads.size(), 1u);
  EXPECT_EQ(c.payloads[0], payload);
  EXPECT_FALSE(c.decoder.inFrame());
}

TEST(FrameDecoder, DecodesBackToBackFramesInAnyChunking) {
  Bytes line;
  std::vector<Bytes> expected;
  for (const auto& golden : wire::kGoldenFrames) {
    line = concat(line, bytes(golden.line));
    expected.push_back(bytes(golden.payload));
  }
  // Chunks of one byte split each header and checksum, while the last size feeds the whole line at
  // once. No lineIdle follows, so all frames must come out during feeding, including the one that
  // has noise before it.
  for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{64}, line.size()}) {
    Collector c;
    for (std::size_t at = 0; at < line.size(); at += chunk) {
      // The last chunk may be shorter; without the min, subspan would reach past the end of the
      // line.
      c.decoder.feed(std::span(line).subspan(at, std::min(chunk, line.size() - at)));
    }
    EXPECT_EQ(c.payloads, expected) << "chunk " << chunk;
  }
}

TEST(FrameDecoder, RefusesHeadersWithALengthOutOfRange) {
  for (std::uint16_t length : {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{wire::kMaxPayload + 1}}) {
    Collector c;
    // The length goes low byte first: 1072 is 0x0430 and is sent as 30 04. The header check is
    // right for the length, so only the range test is left to refuse the header.
    c.decoder.feed(Bytes{wire::kStartByte, static_cast<std::uint8_t>(length & 0xFF),
                         static_cast<std::uint8_t>(length >> 8), wire::headerCheck(length)});
    EXPECT_EQ(c.decoder.drops().badHeaders, 1u) << length;
    EXPECT_FALSE(c.decoder.inFrame());
  }
}

TEST(FrameDecoder, GivesUpAPartialFrameAtASilenceAndTakesTheNext) {
  const Bytes request = bytes(wire::kGoldenFrames[0].line);
  Collector c;
  c.decoder.feed(std::span(request).first(6));
  EXPECT_TRUE(c.decoder.inFrame());
  c.decoder.lineIdle();
  EXPECT_FALSE(c.decoder.inFrame());
  EXPECT_EQ(c.decoder.drops().cutFrames, 1u);
  c.decoder.feed(request);
  EXPECT_EQ(c.payloads.size(), 1u);
}

// A false header that claims more bytes than follow holds a good frame until
// the line falls silent; then the good frame is found among the bytes it held.
TEST(FrameDecoder, FindsAGoodFrameSwallowedByAFalseHeaderAtTheSilence) {
  // The header check fits the length 10, so the decoder believes the header and waits for ten
  // payload bytes and the checksum. The golden frame is too short to fill that, which is why
  // nothing comes out before lineIdle.
  const Bytes falseHeader{wire::kStartByte, 0x0A, 0x00, wire::headerCheck(0x0A)};
  Collector c;
  c.decoder.feed(concat(falseHeader, bytes(wire::kGoldenFrames[0].line)));
  EXPECT_TRUE(c.payloads.empty());
  c.decoder.lineIdle();
  ASSERT_EQ(c.payloads.size(), 1u);
  EXPECT_EQ(c.payloads[0], bytes(wire::kGoldenFrames[0].payload));
  EXPECT_EQ(c.decoder.drops().cutFrames, 1u);
}

TEST(FrameDecoder, ResetForgetsThePartialFrameAndTheCounts) {
  Collector c;
  // Two noise bytes, a header announcing four payload bytes, and the first of those four. The
  // second feed brings the remaining three and the checksum, so a decoder that kept its state over
  // reset would yield a payload here.
  c.decoder.feed(bytes("00 01 A5 04 00 FB 21"));
  c.decoder.reset();
  EXPECT_FALSE(c.decoder.inFrame());
  EXPECT_EQ(c.decoder.drops().noiseBytes, 0u);
  c.decoder.feed(bytes("01 00 0B 00 24"));
  EXPECT_TRUE(c.payloads.empty());
}

class DamagedFrame : public ::testing::TestWithParam<wire::GoldenFrame> {};

// Every byte of a frame lost in turn: the damaged frame never comes out, the
// frame after it always does.
TEST_P(DamagedFrame, ALostByteCostsOnlyItsOwnFrame) {
  const Bytes damaged = bytes(GetParam().line);
  const Bytes next = bytes(wire::kGoldenFrames[0].line);
  for (std::size_t lost = 0; lost < damaged.size(); ++lost) {
    Bytes line = damaged;
    line.erase(line.begin() + static_cast<std::ptrdiff_t>(lost));
    Collector c;
    // With a payload byte lost, the decoder takes the start byte of the next frame as the last
    // checksum byte. The next frame can then come out only if the decoder searches again through
    // bytes it has already taken.
    c.decoder.feed(concat(line, next));
    c.decoder.lineIdle();
    ASSERT_EQ(c.payloads.size(), 1u) << "lost byte " << lost;
    EXPECT_EQ(c.payloads[0], bytes(wire::kGoldenFrames[0].payload));
  }
}

TEST_P(DamagedFrame, ACorruptedByteCostsOnlyItsOwnFrame) {
  const Bytes damaged = bytes(GetParam().line);
  const Bytes next = bytes(wire::kGoldenFrames[0].line);
  for (std::size_t at = 0; at < damaged.size(); ++at) {
    // The masks flip the lowest bit, the highest bit and all bits. None is zero, so the byte does
    // change each time.
    for (std::uint8_t flip : {std::uint8_t{0x01}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
      Bytes line = damaged;
      line[at] ^= flip;
      Collector c;
      c.decoder.feed(concat(line, next));
      c.decoder.lineIdle();
      ASSERT_EQ(c.payloads.size(), 1u) << "byte " << at << " xor " << int{flip};
      EXPECT_EQ(c.payloads[0], bytes(wire::kGoldenFrames[0].payload));
    }
  }
}

// The frames that carry no noise: each one is exactly a frame.
std::vector<wire::GoldenFrame> cleanGoldenFrames() {
  std::vector<wire::GoldenFrame> frames;
  for (const auto& golden : wire::kGoldenFrames) {
    // Losing or changing a noise byte would leave the frame behind it whole, and two payloads
    // would come out where the damage tests expect one.
    if (golden.name != "noise-before-frame") frames.push_back(golden);
  }
  return frames;
}

// Test names in gtest may not contain dashes, so goldenName turns those of the frame names into
// underscores.
INSTANTIATE_TEST_SUITE_P(Golden, DamagedFrame, ::testing::ValuesIn(cleanGoldenFrames()), wire_test::goldenName);

}  // namespace

namespace {

// What the decoder passed over, as a trace hears it: each kind with its bytes.
struct DropListener {
  std::vector<Bytes> payloads;
  std::vector<std::pair<wire::DropKind, Bytes>> drops;
  wire::FrameDecoder decoder{
      [this](std::span<const std::uint8_t> p) { payloads.emplace_back(p.begin(), p.end()); },
      [this](wire::DropKind kind, std::span<const std::uint8_t> b) { drops.emplace_back(kind, Bytes(b.begin(), b.end())); }};

  std::size_t count(wire::DropKind kind) const {
    // Counts calls of the drop callback, not bytes. Comparing this with noiseBytes therefore
    // requires that noise is reported one byte per call.
    return static_cast<std::size_t>(std::ranges::count_if(drops, [kind](const auto& drop) { return drop.first == kind; }));
  }
};

TEST(FrameDecoderDrops, EachKindIsHeardAsTheCountsCountIt) {
  const Bytes good = wire::encodeFrame(bytes("21 02 02 0C 08 00"));
  Bytes damaged = good;
  damaged[6] ^= 0x10;  // a payload byte: the checksum fails
  DropListener listener;
  listener.decoder.feed(bytes("3F 00"));
  listener.decoder.feed(damaged);
  listener.decoder.feed(good);
  // A start byte and half of a length: even a header that is not complete counts as a cut frame
  // once the line falls silent.
  listener.decoder.feed(bytes("A5 06"));
  listener.decoder.lineIdle();

  ASSERT_EQ(listener.payloads.size(), 1u);
  const wire::DropCounts& counts = listener.decoder.drops();
  EXPECT_EQ(listener.count(wire::DropKind::Noise), counts.noiseBytes);
  EXPECT_EQ(listener.count(wire::DropKind::BadChecksum), counts.badChecksums);
  EXPECT_EQ(listener.count(wire::DropKind::BadHeader), counts.badHeaders);
  EXPECT_EQ(listener.count(wire::DropKind::CutFrame), counts.cutFrames);
  EXPECT_EQ(counts.badChecksums, 1u);
  EXPECT_EQ(counts.cutFrames, 1u);
  // The damaged frame is heard whole, from its start byte.
  const auto checksum = std::ranges::find_if(listener.drops, [](const auto& d) { return d.first == wire::DropKind::BadChecksum; });
  EXPECT_EQ(checksum->second, damaged);
  // The bytes 3F 00 were fed together, yet the first drop holds 3F alone.
  EXPECT_EQ(listener.drops.front(), (std::pair{wire::DropKind::Noise, bytes("3F")}));
}

}  // namespace
