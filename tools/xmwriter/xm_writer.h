// Builds XM modules in memory, for the track composer and for test fixtures.
// Every field has a sensible default; the optional overrides let tests write deliberately odd files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlane {

// One pattern cell as the file stores it: note 1..96, 97 = key-off, 0 = none.
struct XmCell {
  std::uint8_t note = 0;
  std::uint8_t instrument = 0;
  std::uint8_t volume = 0;
  std::uint8_t effect = 0;
  std::uint8_t parameter = 0;

  friend bool operator==(const XmCell&, const XmCell&) = default;
};

inline constexpr std::uint8_t kXmKeyOff = 97;

// How a pattern's cells are stored: Packed writes a flag byte and only the non-zero fields;
// Unpacked writes five raw bytes per cell; None writes no cell bytes at all (packed size 0).
enum class XmEncoding { Packed, Unpacked, None };

struct XmPattern {
  std::uint16_t rowCount = 64;
  int channelCount = 1;
  std::vector<XmCell> cells;  // row by row, channel by channel: rowCount x channelCount
  XmEncoding encoding = XmEncoding::Packed;
  std::uint32_t headerLength = 9;  // as declared; write 8 for version 1.02's shorter header
  std::uint32_t headerPadding = 0;  // zero bytes written after the header's fields, before the cells
  std::uint8_t packingType = 0;
  std::optional<std::uint16_t> packedSizeOverride;

  XmPattern() = default;
  XmPattern(std::uint16_t rows, int channels);
  XmCell& At(int row, int channel);
  const XmCell& At(int row, int channel) const;
};

// Envelope type bits as the file stores them.
inline constexpr std::uint8_t kEnvelopeOn = 1;
inline constexpr std::uint8_t kEnvelopeSustain = 2;
inline constexpr std::uint8_t kEnvelopeLoop = 4;

struct XmEnvelopePoint {
  std::uint16_t x = 0;  // ticks
  std::uint16_t y = 0;  // 0..64
};

struct XmEnvelope {
  std::vector<XmEnvelopePoint> points;  // the file holds 12; later points are dropped
  std::uint8_t sustain = 0;
  std::uint8_t loopStart = 0;
  std::uint8_t loopEnd = 0;
  std::uint8_t type = 0;  // kEnvelopeOn | kEnvelopeSustain | kEnvelopeLoop
  std::optional<std::uint8_t> pointCountOverride;
};

enum class XmLoop { None, Forward, PingPong };

// Sample values are signed: -128..127 for 8-bit samples, the full 16-bit range for 16-bit ones.
// Loop start and length count samples; the writer turns them into the file's byte counts.
struct XmSample {
  std::string name;
  int bits = 8;
  std::vector<std::int16_t> values;
  XmLoop loop = XmLoop::None;
  std::uint32_t loopStart = 0;
  std::uint32_t loopLength = 0;
  std::uint8_t volume = 64;
  std::int8_t finetune = 0;
  std::uint8_t panning = 128;
  std::int8_t relativeNote = 0;

  // Header fields written as given (byte counts and the type byte) instead of derived from the above.
  std::optional<std::uint32_t> byteLengthOverride;
  std::optional<std::uint32_t> loopStartBytesOverride;
  std::optional<std::uint32_t> loopLengthBytesOverride;
  std::optional<std::uint8_t> typeOverride;
  // Data bytes written verbatim instead of the delta-coded values.
  std::optional<std::vector<std::uint8_t>> rawData;

  static XmSample Pcm8(std::vector<std::int8_t> values);
  static XmSample Pcm16(std::vector<std::int16_t> values);
};

struct XmInstrument {
  std::string name;
  std::vector<XmSample> samples;
  std::array<std::uint8_t, 96> sampleMap{};  // sample slot per note, all 0 by default
  XmEnvelope volumeEnvelope;
  XmEnvelope panningEnvelope;
  std::uint8_t vibratoType = 0;
  std::uint8_t vibratoSweep = 0;
  std::uint8_t vibratoDepth = 0;
  std::uint8_t vibratoRate = 0;
  std::uint16_t fadeout = 0;

  // Defaults: 263 bytes with samples, 29 without; shorter cuts the header, longer pads it with zeros.
  std::optional<std::uint32_t> headerSizeOverride;
  std::optional<std::uint16_t> declaredSampleCountOverride;
  std::uint32_t sampleHeaderSize = 40;

  static XmInstrument WithSample(XmSample sample);
};

struct XmModule {
  std::string name;
  std::string trackerName = "vorlane xmwriter";
  // Versions 1.02 and 1.03 are written in their older layout: instrument and sample headers, then
  // the patterns (1.02: the row count less one in one byte), then all sample data.
  std::uint16_t version = 0x0104;
  std::uint16_t restartPosition = 0;
  std::uint16_t channelCount = 1;
  std::uint16_t flags = 1;  // bit 0: linear frequency table
  std::uint16_t defaultSpeed = 6;
  std::uint16_t defaultBpm = 125;
  std::vector<std::uint8_t> orders;  // at most 256; song length is their count by default
  std::vector<XmPattern> patterns;
  std::vector<XmInstrument> instruments;

  // Default 276: the first pattern follows the order table at offset 336. A smaller size cuts the
  // header short (the patterns start at 60 + size), a larger one pads it with zeros.
  std::optional<std::uint32_t> headerSizeOverride;
  std::optional<std::uint16_t> songLengthOverride;
  std::optional<std::uint16_t> storedPatternCountOverride;
  std::optional<std::uint16_t> instrumentCountOverride;

  // Appends an empty pattern of this module's channel count and returns it.
  XmPattern& AddPattern(std::uint16_t rows = 64);
  // One channel, one instrument holding `sample` for every note, one pattern played once.
  static XmModule OneSample(XmSample sample, std::uint16_t rows = 64);
};

// The whole file, as the XM format lays it out.
std::vector<std::uint8_t> WriteXm(const XmModule& module);

}  // namespace vorlane
