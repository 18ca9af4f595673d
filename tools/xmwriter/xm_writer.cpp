/*
 * Turns an XmModule into XM file bytes. For version 1.04 and later, WriteXm writes the module
 * header, then the patterns, then each instrument's header, sample headers and delta-coded sample
 * data. For earlier versions it writes all instrument and sample headers, then the patterns, then
 * all sample data. Most counts and sizes are derived from the contents, but each has an override,
 * so the output can declare values that disagree with what is written. ByteSink appends
 * little-endian fields to a vector its caller owns.
 */
#include "tools/xmwriter/xm_writer.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace vorlane {
namespace {

constexpr std::uint32_t kModuleHeaderSize = 276;  // from offset 60 to the end of the order table
constexpr std::uint32_t kInstrumentHeaderWithSamples = 263;
// Exactly the fields written for an instrument without samples: 4+22+1+2 bytes.
constexpr std::uint32_t kInstrumentHeaderWithoutSamples = 29;
constexpr std::size_t kEnvelopePoints = 12;
// Versions before 1.04 put the patterns after the instrument and sample headers and all sample data
// after the patterns; 1.02 stores a pattern's row count less one in one byte.
constexpr std::uint16_t kFirstCurrentVersion = 0x0104;
constexpr std::uint16_t kLastOneByteRowsVersion = 0x0102;

// Appends little-endian values to a byte vector.
class ByteSink {
 public:
  explicit ByteSink(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  // Keeps only the low byte. U16 and U32 build on it low byte first, so U16(0x0104) appends 04 01.
  void U8(std::uint32_t value) { bytes_.push_back(static_cast<std::uint8_t>(value)); }
  void U16(std::uint32_t value) {
    U8(value);
    U8(value >> 8);
  }
  void U32(std::uint32_t value) {
    U16(value);
    U16(value >> 16);
  }
  // Exactly `size` bytes: the text cut or padded with zeros.
  void Text(std::string_view text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) U8(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
  }
  void Bytes(const std::vector<std::uint8_t>& data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }

 private:
  std::vector<std::uint8_t>& bytes_;
};

void WriteModuleHeader(const XmModule& module, std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> header;
  ByteSink sink(header);
  const std::uint32_t headerSize = module.headerSizeOverride.value_or(kModuleHeaderSize);
  sink.Text("Extended Module: ", 17);
  sink.Text(module.name, 20);
  sink.U8(0x1A);
  sink.Text(module.trackerName, 20);
  sink.U16(module.version);
  sink.U32(headerSize);
  sink.U16(module.songLengthOverride.value_or(static_cast<std::uint16_t>(module.orders.size())));
  sink.U16(module.restartPosition);
  sink.U16(module.channelCount);
  sink.U16(module.storedPatternCountOverride.value_or(static_cast<std::uint16_t>(module.patterns.size())));
  sink.U16(module.instrumentCountOverride.value_or(static_cast<std::uint16_t>(module.instruments.size())));
  sink.U16(module.flags);
  sink.U16(module.defaultSpeed);
  sink.U16(module.defaultBpm);
  // The order table is always 256 bytes: orders past 256 are dropped and missing ones are zero.
  for (std::size_t i = 0; i < 256; ++i) sink.U8(i < module.orders.size() ? module.orders[i] : 0);
  // Pads with zeros or cuts to the declared size, counted from offset 60. The default 276 covers
  // 20 field bytes plus the 256-byte order table, so the header ends at byte 336.
  header.resize(60 + std::size_t{headerSize}, 0);
  out.insert(out.end(), header.begin(), header.end());
}

void WritePackedCell(const XmCell& cell, ByteSink& sink) {
  // Mask bit i is set for each nonzero field in this order, and 0x80 marks the byte as a mask.
  // Note 49 with volume 0x40 writes 0x85, 49, 0x40; an empty cell writes only 0x80.
  const std::uint8_t fields[5] = {cell.note, cell.instrument, cell.volume, cell.effect, cell.parameter};
  std::uint8_t mask = 0;
  for (int i = 0; i < 5; ++i) {
    if (fields[i] != 0) mask |= static_cast<std::uint8_t>(1 << i);
  }
  sink.U8(0x80 | mask);
  for (int i = 0; i < 5; ++i) {
    if (fields[i] != 0) sink.U8(fields[i]);
  }
}

void WriteUnpackedCell(const XmCell& cell, ByteSink& sink) {
  sink.U8(cell.note);
  sink.U8(cell.instrument);
  sink.U8(cell.volume);
  sink.U8(cell.effect);
  sink.U8(cell.parameter);
}

void WritePattern(const XmPattern& pattern, std::uint16_t version, std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> data;
  ByteSink dataSink(data);
  for (const XmCell& cell : pattern.cells) {
    if (pattern.encoding == XmEncoding::Packed) WritePackedCell(cell, dataSink);
    if (pattern.encoding == XmEncoding::Unpacked) WriteUnpackedCell(cell, dataSink);
  }
  ByteSink sink(out);
  sink.U32(pattern.headerLength);
  sink.U8(pattern.packingType);
  if (version <= kLastOneByteRowsVersion) {
    sink.U8(pattern.rowCount - 1u);
  } else {
    sink.U16(pattern.rowCount);
  }
  // The packed size defaults to the bytes encoded above; any headerPadding zeros sit between it
  // and the data.
  sink.U16(pattern.packedSizeOverride.value_or(static_cast<std::uint16_t>(data.size())));
  for (std::uint32_t i = 0; i < pattern.headerPadding; ++i) sink.U8(0);
  sink.Bytes(data);
}

void WriteEnvelopePoints(const XmEnvelope& envelope, ByteSink& sink) {
  for (std::size_t i = 0; i < kEnvelopePoints; ++i) {
    // Always twelve points, with missing ones written as default-constructed points; PointCount
    // may declare a different number.
    const XmEnvelopePoint point = i < envelope.points.size() ? envelope.points[i] : XmEnvelopePoint{};
    sink.U16(point.x);
    sink.U16(point.y);
  }
}

std::uint8_t PointCount(const XmEnvelope& envelope) {
  return envelope.pointCountOverride.value_or(
      static_cast<std::uint8_t>(std::min(envelope.points.size(), kEnvelopePoints)));
}

std::uint32_t BytesPerValue(const XmSample& sample) { return sample.bits == 16 ? 2 : 1; }

// rawData, when set, is written as it is. Otherwise each value is stored as its difference from
// the previous one, cut to the sample width: 8-bit values 10, 5 give 10 and 251.
std::vector<std::uint8_t> DeltaCoded(const XmSample& sample) {
  if (sample.rawData) return *sample.rawData;
  std::vector<std::uint8_t> bytes;
  ByteSink sink(bytes);
  std::int32_t previous = 0;
  for (const std::int16_t value : sample.values) {
    const auto delta = static_cast<std::uint32_t>(value - previous);
    if (sample.bits == 16) {
      sink.U16(delta);
    } else {
      sink.U8(delta);
    }
    previous = value;
  }
  return bytes;
}

std::uint8_t SampleType(const XmSample& sample) {
  if (sample.typeOverride) return *sample.typeOverride;
  // Bit 4 marks 16-bit data and bits 0 and 1 the loop kind: a 16-bit ping-pong sample gives 0x12.
  std::uint8_t type = sample.bits == 16 ? 0x10 : 0x00;
  if (sample.loop == XmLoop::Forward) type |= 1;
  if (sample.loop == XmLoop::PingPong) type |= 2;
  return type;
}

void WriteSampleHeader(const XmSample& sample, std::uint32_t dataBytes, ByteSink& sink) {
  // Loop start and length are held in values but written in bytes: loopStart 100 of a 16-bit
  // sample writes 200.
  const std::uint32_t unit = BytesPerValue(sample);
  sink.U32(sample.byteLengthOverride.value_or(dataBytes));
  sink.U32(sample.loopStartBytesOverride.value_or(sample.loopStart * unit));
  sink.U32(sample.loopLengthBytesOverride.value_or(sample.loopLength * unit));
  sink.U8(sample.volume);
  sink.U8(static_cast<std::uint8_t>(sample.finetune));
  sink.U8(SampleType(sample));
  sink.U8(sample.panning);
  sink.U8(static_cast<std::uint8_t>(sample.relativeNote));
  // The reserved byte between relative note and name.
  sink.U8(0);
  sink.Text(sample.name, 22);
}

// The instrument's header and its sample headers.
void WriteInstrumentHeaders(const XmInstrument& instrument, std::vector<std::uint8_t>& out) {
  // The declared count decides whether the extended fields are written and which default size
  // applies, but every stored sample still gets a header.
  const std::uint16_t declaredSamples =
      instrument.declaredSampleCountOverride.value_or(static_cast<std::uint16_t>(instrument.samples.size()));
  const std::uint32_t headerSize = instrument.headerSizeOverride.value_or(
      declaredSamples > 0 ? kInstrumentHeaderWithSamples : kInstrumentHeaderWithoutSamples);

  std::vector<std::uint8_t> header;
  ByteSink sink(header);
  sink.U32(headerSize);
  sink.Text(instrument.name, 22);
  sink.U8(0);
  sink.U16(declaredSamples);
  if (declaredSamples > 0) {
    sink.U32(instrument.sampleHeaderSize);
    for (const std::uint8_t slot : instrument.sampleMap) sink.U8(slot);
    WriteEnvelopePoints(instrument.volumeEnvelope, sink);
    WriteEnvelopePoints(instrument.panningEnvelope, sink);
    sink.U8(PointCount(instrument.volumeEnvelope));
    sink.U8(PointCount(instrument.panningEnvelope));
    sink.U8(instrument.volumeEnvelope.sustain);
    sink.U8(instrument.volumeEnvelope.loopStart);
    sink.U8(instrument.volumeEnvelope.loopEnd);
    sink.U8(instrument.panningEnvelope.sustain);
    sink.U8(instrument.panningEnvelope.loopStart);
    sink.U8(instrument.panningEnvelope.loopEnd);
    sink.U8(instrument.volumeEnvelope.type);
    sink.U8(instrument.panningEnvelope.type);
    sink.U8(instrument.vibratoType);
    sink.U8(instrument.vibratoSweep);
    sink.U8(instrument.vibratoDepth);
    sink.U8(instrument.vibratoRate);
    sink.U16(instrument.fadeout);
  }
  // Pads or cuts to headerSize, so an override smaller than the written fields cuts them off.
  header.resize(headerSize, 0);
  out.insert(out.end(), header.begin(), header.end());

  ByteSink outSink(out);
  for (const XmSample& sample : instrument.samples) {
    // The length comes from the same DeltaCoded result that WriteInstrumentData writes, so header
    // and data agree.
    WriteSampleHeader(sample, static_cast<std::uint32_t>(DeltaCoded(sample).size()), outSink);
  }
}

void WriteInstrumentData(const XmInstrument& instrument, std::vector<std::uint8_t>& out) {
  ByteSink sink(out);
  for (const XmSample& sample : instrument.samples) sink.Bytes(DeltaCoded(sample));
}

}  // namespace

XmPattern::XmPattern(std::uint16_t rows, int channels)
    : rowCount(rows), channelCount(channels), cells(std::size_t{rows} * static_cast<std::size_t>(channels)) {}

XmCell& XmPattern::At(int row, int channel) {
  // Row-major: row r, channel c is cell r*channelCount+c. at() throws std::out_of_range past the
  // end, for example for row 64 of a 64-row pattern.
  return cells.at(static_cast<std::size_t>(row * channelCount + channel));
}

const XmCell& XmPattern::At(int row, int channel) const {
  return cells.at(static_cast<std::size_t>(row * channelCount + channel));
}

XmSample XmSample::Pcm8(std::vector<std::int8_t> values) {
  XmSample sample;
  sample.bits = 8;
  // The 8-bit values are widened into the 16-bit vector; bits = 8 keeps them written as 8-bit
  // deltas.
  sample.values.assign(values.begin(), values.end());
  return sample;
}

XmSample XmSample::Pcm16(std::vector<std::int16_t> values) {
  XmSample sample;
  sample.bits = 16;
  sample.values = std::move(values);
  return sample;
}

XmInstrument XmInstrument::WithSample(XmSample sample) {
  XmInstrument instrument;
  instrument.samples.push_back(std::move(sample));
  return instrument;
}

XmPattern& XmModule::AddPattern(std::uint16_t rows) {
  // Each pattern takes the module's channel count at the moment it is added, so channelCount must
  // be set first.
  patterns.emplace_back(rows, channelCount);
  return patterns.back();
}

XmModule XmModule::OneSample(XmSample sample, std::uint16_t rows) {
  XmModule module;
  module.instruments.push_back(XmInstrument::WithSample(std::move(sample)));
  // Added before any caller can change channelCount, so this pattern uses the default count.
  module.AddPattern(rows);
  module.orders = {0};
  return module;
}

std::vector<std::uint8_t> WriteXm(const XmModule& module) {
  std::vector<std::uint8_t> out;
  WriteModuleHeader(module, out);
  // The same helpers serve both layouts; only the order of the calls differs.
  if (module.version < kFirstCurrentVersion) {
    for (const XmInstrument& instrument : module.instruments) WriteInstrumentHeaders(instrument, out);
    for (const XmPattern& pattern : module.patterns) WritePattern(pattern, module.version, out);
    for (const XmInstrument& instrument : module.instruments) WriteInstrumentData(instrument, out);
    return out;
  }
  for (const XmPattern& pattern : module.patterns) WritePattern(pattern, module.version, out);
  for (const XmInstrument& instrument : module.instruments) {
    WriteInstrumentHeaders(instrument, out);
    WriteInstrumentData(instrument, out);
  }
  return out;
}

}  // namespace vorlane
