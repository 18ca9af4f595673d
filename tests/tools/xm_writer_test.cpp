/*
 * Checks the bytes WriteXm emits against fixed offsets of the Extended Module layout: module
 * header, pattern header with its cell packing, instrument header, sample header and delta-coded
 * sample data. It also checks overrides that write counts and sizes disagreeing with the data.
 * Small helpers read little-endian 16- and 32-bit fields and byte slices from the output, throwing
 * rather than reading past its end. The first pattern begins at 336 when the header size field at
 * 60 holds its usual 276.
 */
#include "tools/xmwriter/xm_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vorlane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The low byte comes first; at() throws on an offset past the end, so a short output fails the
// test instead of reading out of bounds.
std::uint32_t U16At(const Bytes& bytes, std::size_t offset) {
  return bytes.at(offset) | (bytes.at(offset + 1) << 8);
}

// Two 16-bit halves, the low half first.
std::uint32_t U32At(const Bytes& bytes, std::size_t offset) {
  return U16At(bytes, offset) | (U16At(bytes, offset + 2) << 16);
}

Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
               bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

constexpr std::size_t kFirstPattern = 336;

TEST(XmWriter, SmallModuleFollowsTheFileLayout) {
  XmModule module = XmModule::OneSample(XmSample::Pcm8({16, 32, 16}), 2);
  module.patterns[0].At(0, 0) = {49, 1};
  module.defaultSpeed = 3;
  module.defaultBpm = 140;
  const Bytes bytes = WriteXm(module);

  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 17), "Extended Module: ");
  EXPECT_EQ(bytes[37], 0x1A);
  EXPECT_EQ(U16At(bytes, 58), 0x0104u);
  // The header size counts from offset 60 itself: 60 + 276 = 336, which is kFirstPattern.
  EXPECT_EQ(U32At(bytes, 60), 276u);
  EXPECT_EQ(U16At(bytes, 64), 1u);    // song length
  EXPECT_EQ(U16At(bytes, 66), 0u);    // restart position
  EXPECT_EQ(U16At(bytes, 68), 1u);    // channels
  EXPECT_EQ(U16At(bytes, 70), 1u);    // patterns
  EXPECT_EQ(U16At(bytes, 72), 1u);    // instruments
  EXPECT_EQ(U16At(bytes, 74), 1u);    // linear frequency table
  EXPECT_EQ(U16At(bytes, 76), 3u);    // speed
  EXPECT_EQ(U16At(bytes, 78), 140u);  // BPM
  EXPECT_EQ(bytes[80], 0);            // order 0 plays pattern 0

  // Pattern: 9-byte header, then a packed note+instrument cell and an empty one.
  EXPECT_EQ(U32At(bytes, kFirstPattern), 9u);
  // Packing type 0, then 2 rows and 4 bytes of packed data.
  EXPECT_EQ(bytes[kFirstPattern + 4], 0);
  EXPECT_EQ(U16At(bytes, kFirstPattern + 5), 2u);
  EXPECT_EQ(U16At(bytes, kFirstPattern + 7), 4u);
  // 0x83 is the 0x80 packing flag with the note and instrument bits; 0x80 alone is an empty cell.
  EXPECT_EQ(Slice(bytes, kFirstPattern + 9, 4), (Bytes{0x83, 49, 1, 0x80}));

  const std::size_t instrument = kFirstPattern + 13;
  // The instrument starts 9 + 4 bytes past the pattern, and its header is 263 bytes long.
  EXPECT_EQ(U32At(bytes, instrument), 263u);
  EXPECT_EQ(U16At(bytes, instrument + 27), 1u);   // samples
  EXPECT_EQ(U32At(bytes, instrument + 29), 40u);  // sample header size
  // All 96 entries of the note-to-sample map point at sample 0.
  EXPECT_EQ(Slice(bytes, instrument + 33, 96), Bytes(96, 0));

  const std::size_t sample = instrument + 263;
  // Sample length 3, then loop start 0 and loop length 0.
  EXPECT_EQ(U32At(bytes, sample), 3u);
  EXPECT_EQ(U32At(bytes, sample + 4), 0u);
  EXPECT_EQ(U32At(bytes, sample + 8), 0u);
  EXPECT_EQ(bytes[sample + 12], 64);   // volume
  EXPECT_EQ(bytes[sample + 14], 0);    // 8-bit, no loop
  EXPECT_EQ(bytes[sample + 15], 128);  // panning
  // 16, 32, 16 delta-coded.
  EXPECT_EQ(Slice(bytes, sample + 40, 3), (Bytes{0x10, 0x10, 0xF0}));
  // Sample data ends the file: the 40-byte sample header, then 3 bytes.
  EXPECT_EQ(bytes.size(), sample + 43);
}

// The flag byte is 0x80 plus one bit per non-zero field (note 1, instrument 2, volume 4, effect 8,
// parameter 16), and only those fields follow, in that order.
TEST(XmWriter, PackedCellsCarryOnlyTheirNonZeroFields) {
  struct Case {
    XmCell cell;
    Bytes packed;
  };
  const Case cases[] = {
      {{}, {0x80}},
      {{49, 2, 0, 0, 0}, {0x83, 49, 2}},
      {{0, 0, 0x40, 0, 0}, {0x84, 0x40}},
      {{0, 0, 0, 0x0F, 0x06}, {0x98, 0x0F, 0x06}},
      {{97, 3, 0x20, 0x0B, 0x01}, {0x9F, 97, 3, 0x20, 0x0B, 0x01}},
  };
  for (const Case& c : cases) {
    XmModule module = XmModule::OneSample(XmSample::Pcm8({}), 1);
    module.patterns[0].At(0, 0) = c.cell;
    const Bytes bytes = WriteXm(module);
    // With one row of one channel, the pattern's data size is exactly the packed cell.
    EXPECT_EQ(U16At(bytes, kFirstPattern + 7), c.packed.size());
    EXPECT_EQ(Slice(bytes, kFirstPattern + 9, c.packed.size()), c.packed);
  }
}

TEST(XmWriter, UnpackedAndOmittedPatternData) {
  XmModule module = XmModule::OneSample(XmSample::Pcm8({}), 1);
  module.patterns[0].At(0, 0) = {49, 1, 0, 0, 0};
  module.patterns[0].encoding = XmEncoding::Unpacked;
  Bytes bytes = WriteXm(module);
  // Unpacked writes all five fields of every cell, zeros included.
  EXPECT_EQ(U16At(bytes, kFirstPattern + 7), 5u);
  EXPECT_EQ(Slice(bytes, kFirstPattern + 9, 5), (Bytes{49, 1, 0, 0, 0}));

  module.patterns[0].encoding = XmEncoding::None;
  bytes = WriteXm(module);
  // Encoding None writes a data size of 0 and no cell bytes at all.
  EXPECT_EQ(U16At(bytes, kFirstPattern + 7), 0u);
  EXPECT_EQ(U32At(bytes, kFirstPattern + 9), 263u);  // the instrument follows the 9-byte header
}

TEST(XmWriter, SixteenBitPingPongSampleIsDeltaCodedInBytes) {
  XmSample sample = XmSample::Pcm16({1000, -1000, 32767, 0});
  sample.loop = XmLoop::PingPong;
  sample.loopStart = 1;
  sample.loopLength = 2;
  sample.finetune = -16;
  sample.relativeNote = -12;
  const Bytes bytes = WriteXm(XmModule::OneSample(sample, 1));
  // Past the 9-byte pattern header, the single 0x80 empty cell and the 263-byte instrument header.
  const std::size_t header = kFirstPattern + 10 + 263;
  // Lengths are in bytes: 4 values of 2 bytes give 8, and loop start 1 and loop length 2 double to
  // 2 and 4.
  EXPECT_EQ(U32At(bytes, header), 8u);
  EXPECT_EQ(U32At(bytes, header + 4), 2u);
  EXPECT_EQ(U32At(bytes, header + 8), 4u);
  // Finetune -16 is stored as the byte 0xF0.
  EXPECT_EQ(bytes[header + 13], 0xF0);
  // 0x12 is the 16-bit flag 0x10 with loop type 2 for ping-pong.
  EXPECT_EQ(bytes[header + 14], 0x12);
  // Relative note -12 is stored as 0xF4.
  EXPECT_EQ(bytes[header + 16], 0xF4);
  // Deltas 1000, -2000, 33767 (wraps to -31769), -32767, little-endian.
  EXPECT_EQ(Slice(bytes, header + 40, 8), (Bytes{0xE8, 0x03, 0x30, 0xF8, 0xE7, 0x83, 0x01, 0x80}));
}

TEST(XmWriter, InstrumentFieldsSitAtTheirOffsets) {
  XmInstrument instrument = XmInstrument::WithSample(XmSample::Pcm8({1}));
  instrument.sampleMap[95] = 1;
  instrument.volumeEnvelope.points = {{0, 64}, {10, 32}, {20, 0}};
  instrument.volumeEnvelope.sustain = 1;
  instrument.volumeEnvelope.loopEnd = 2;
  instrument.volumeEnvelope.type = kEnvelopeOn | kEnvelopeSustain | kEnvelopeLoop;
  instrument.panningEnvelope.points = {{0, 0}, {8, 64}};
  instrument.panningEnvelope.loopEnd = 1;
  instrument.panningEnvelope.type = kEnvelopeOn;
  instrument.vibratoType = 1;
  instrument.vibratoSweep = 2;
  instrument.vibratoDepth = 3;
  instrument.vibratoRate = 4;
  instrument.fadeout = 0x8001;
  XmModule module = XmModule::OneSample(XmSample::Pcm8({}), 1);
  module.instruments[0] = instrument;
  const Bytes bytes = WriteXm(module);
  // Past the 9-byte pattern header and its one packed empty cell.
  const std::size_t start = kFirstPattern + 10;

  // Entry 95 of the sample map, which starts 33 bytes into the instrument.
  EXPECT_EQ(bytes[start + 33 + 95], 1);
  // Volume points as 16-bit x, y pairs from offset 129; room for 12 points puts the panning points
  // 48 bytes later.
  EXPECT_EQ(Slice(bytes, start + 129, 12), (Bytes{0, 0, 64, 0, 10, 0, 32, 0, 20, 0, 0, 0}));
  EXPECT_EQ(Slice(bytes, start + 177, 8), (Bytes{0, 0, 0, 0, 8, 0, 64, 0}));
  // Volume and panning point counts, volume sustain, loop start and loop end, the same three for
  // panning, both envelope types, then vibrato type, sweep, depth and rate.
  EXPECT_EQ(Slice(bytes, start + 225, 14), (Bytes{3, 2, 1, 0, 2, 0, 0, 1, 7, 1, 1, 2, 3, 4}));
  EXPECT_EQ(U16At(bytes, start + 239), 0x8001u);
  // 22 zero bytes close the header: 241 + 22 = 263.
  EXPECT_EQ(Slice(bytes, start + 241, 22), Bytes(22, 0));
}

TEST(XmWriter, OverridesWriteOddModules) {
  XmModule module = XmModule::OneSample(XmSample::Pcm8({5, 6}), 1);
  module.headerSizeOverride = 300;
  module.storedPatternCountOverride = 3;
  module.instruments[0].declaredSampleCountOverride = 4;
  module.instruments[0].samples[0].rawData = Bytes{0xAA, 0xBB, 0xCC};
  module.instruments[0].samples[0].byteLengthOverride = 7;
  Bytes bytes = WriteXm(module);
  EXPECT_EQ(U32At(bytes, 60), 300u);
  // The stored pattern count is 3 although one pattern is written.
  EXPECT_EQ(U16At(bytes, 70), 3u);
  // A 300-byte header puts the pattern at 360, so the 24 bytes from 336 are zero padding.
  EXPECT_EQ(Slice(bytes, 336, 24), Bytes(24, 0));
  const std::size_t instrument = 360 + 10;
  // The header declares 4 samples, yet one sample header follows.
  EXPECT_EQ(U16At(bytes, instrument + 27), 4u);
  // The stored length is 7 while only the 3 raw bytes are written, and they replace the
  // delta-coded values.
  EXPECT_EQ(U32At(bytes, instrument + 263), 7u);
  EXPECT_EQ(Slice(bytes, instrument + 263 + 40, 3), (Bytes{0xAA, 0xBB, 0xCC}));
  EXPECT_EQ(bytes.size(), instrument + 263 + 43);

  // A short header cuts the order table: the pattern starts at 60 + size.
  module.headerSizeOverride = 20;
  bytes = WriteXm(module);
  EXPECT_EQ(U32At(bytes, 80), 9u);
}

TEST(XmWriter, InstrumentWithoutSamplesIsItsShortHeader) {
  XmModule module = XmModule::OneSample(XmSample::Pcm8({}), 1);
  module.instruments.push_back(XmInstrument{});
  module.instruments[1].name = "empty";
  const Bytes bytes = WriteXm(module);
  // Past the first instrument's header, its 40-byte sample header and its empty sample data.
  const std::size_t second = kFirstPattern + 10 + 263 + 40;
  // An instrument with no samples stores only its 29-byte header, with a sample count of 0.
  EXPECT_EQ(U32At(bytes, second), 29u);
  EXPECT_EQ(std::string(bytes.begin() + second + 4, bytes.begin() + second + 9), "empty");
  EXPECT_EQ(U16At(bytes, second + 27), 0u);
  // No sample header or data follows the short header.
  EXPECT_EQ(bytes.size(), second + 29);
}

}  // namespace
}  // namespace vorlane
