#include "music/xm_loader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>

#include "music/engine.h"
#include "music/replay.h"

namespace vorlane {

namespace {

static_assert(std::endian::native == std::endian::little, "16-bit sample data is used as stored");

constexpr char xmSignature[17] = {'E', 'x', 't', 'e', 'n', 'd', 'e', 'd', ' ', 'M',
                                  'o', 'd', 'u', 'l', 'e', ':', ' '};
constexpr std::int32_t moduleHeaderStart = 60;
// The header's fixed fields and order table end here; a file shorter than this is cut inside them.
constexpr std::size_t moduleHeaderEnd = moduleHeaderStart + 20 + orderTableSize;
constexpr std::int32_t instrumentNameAndType = 23;
constexpr std::int32_t sampleReservedAndName = 23;
constexpr std::uint8_t fileKeyOffNote = 97;
constexpr std::uint8_t maxInstrumentNumber = 128;

// The one way the loader reads: every byte past the end of the data reads as 0, and the size is
// known up front so that nothing is allocated for bytes the file does not hold. The first read that
// runs past the end is noted with the part of the module being read.
class XmReader {
public:
    explicit XmReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    void Bytes(void* destination, std::int32_t count) {
        auto* out = static_cast<std::uint8_t*>(destination);
        const std::size_t wanted = static_cast<std::size_t>(count);
        const std::size_t available = std::min(wanted, bytes_.size() - position_);
        std::copy_n(bytes_.data() + position_, available, out);
        std::fill(out + available, out + wanted, std::uint8_t{0});
        position_ += available;
        if (available < wanted) {
            NoteMissing(wanted - available);
        }
    }

    std::uint8_t U8() {
        std::uint8_t value;
        Bytes(&value, 1);
        return value;
    }

    std::uint16_t U16() {
        std::uint8_t bytes[2];
        Bytes(bytes, 2);
        return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    }

    std::uint32_t U32() {
        std::uint8_t bytes[4];
        Bytes(bytes, 4);
        return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    }

    void Skip(std::int32_t count) { SeekTo(std::int64_t{Position()} + count); }

    void SeekTo(std::int64_t position) {
        const auto clamped = std::clamp<std::int64_t>(position, 0, std::numeric_limits<std::int32_t>::max());
        position_ = std::min(static_cast<std::size_t>(clamped), bytes_.size());
    }

    std::int32_t Position() const { return static_cast<std::int32_t>(position_); }

    std::int64_t BytesLeft() const { return static_cast<std::int64_t>(bytes_.size() - position_); }

    // What is being read, for the note of missing bytes: pattern and sample data are noted; the
    // headers (empty part) read zeros past the end as they always have, without a note.
    void Reading(std::string part) { part_ = std::move(part); }
    // Bytes a part needed beyond the end of the data (a sample cut short).
    void NoteMissing(std::size_t count) {
        if (part_.empty()) {
            return;
        }
        if (missing_.empty()) {
            missing_ = part_;
        }
        missingBytes_ += count;
    }
    std::string MissingNote() const {
        if (missing_.empty()) {
            return {};
        }
        return "the file ends early: " + std::to_string(missingBytes_) + (missingBytes_ == 1 ? " byte" : " bytes") +
               " missing, from " + missing_ + " on";
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    std::string part_;
    std::string missing_;
    std::size_t missingBytes_ = 0;
};

struct ModuleHeader {
    std::uint32_t headerSize;
    std::uint16_t songLength;
    std::uint16_t restartPosition;
    std::uint16_t channelCount;
    std::uint16_t storedPatternCount;
    std::uint16_t instrumentCount;
};

// The header values, bounded: more channels, stored patterns or instruments than the player
// holds refuse the module; song length, restart position and tempo are brought into range.
LoadError ReadModuleHeader(XmReader& in, Song& song, ModuleHeader& header) {
    in.SeekTo(moduleHeaderStart);
    header.headerSize = in.U32();
    header.songLength = in.U16();
    header.restartPosition = in.U16();
    header.channelCount = in.U16();
    header.storedPatternCount = in.U16();
    header.instrumentCount = in.U16();
    song.flags = in.U16();
    song.defaultSpeed = static_cast<std::int16_t>(in.U16());
    const std::uint16_t bpm = in.U16();
    in.Bytes(song.orderTable.data(), orderTableSize);

    if (header.channelCount > maxChannels) {
        return LoadError::TooManyChannels;
    }
    if (header.storedPatternCount > maxPatterns) {
        return LoadError::TooManyPatterns;
    }
    if (header.instrumentCount > maxInstruments) {
        return LoadError::TooManyInstruments;
    }
    const int songLength = std::clamp<int>(header.songLength, 1, orderTableSize);
    song.songLength = static_cast<std::int16_t>(songLength);
    song.restartPosition = static_cast<std::int16_t>(header.restartPosition < songLength ? header.restartPosition : 0);
    song.channelCount = static_cast<std::int16_t>(header.channelCount);
    song.instrumentCount = static_cast<std::int16_t>(header.instrumentCount);
    song.defaultBpm = static_cast<std::int16_t>(bpm == 0 ? fallbackBpm : std::min<int>(bpm, 255));
    return LoadError::None;
}

NoteCell ReadCell(XmReader& in) {
    NoteCell cell;
    const std::uint8_t first = in.U8();
    if (first & 0x80) {
        cell.note = (first & 0x01) ? in.U8() : 0;
        cell.instrument = (first & 0x02) ? in.U8() : 0;
        cell.volume = (first & 0x04) ? in.U8() : 0;
        cell.effect = (first & 0x08) ? in.U8() : 0;
        cell.parameter = (first & 0x10) ? in.U8() : 0;
    } else {
        cell.note = first;
        cell.instrument = in.U8();
        cell.volume = in.U8();
        cell.effect = in.U8();
        cell.parameter = in.U8();
    }
    if (cell.note == fileKeyOffNote) {
        cell.note = KeyOffNote;
    }
    if (cell.instrument > maxInstrumentNumber) {
        cell.instrument = 0;
    }
    return cell;
}

void MakeEmptyPattern(Pattern& pattern, int rows, int channelCount) {
    pattern.rowCount = rows;
    pattern.cells = std::make_unique<NoteCell[]>(static_cast<std::size_t>(rows) * channelCount);
}

// A stored pattern of more than maxPatternRows rows refuses the module; one of 0 rows decodes
// nothing and plays as one empty row.
bool ReadPattern(XmReader& in, Pattern& pattern, int channelCount) {
    in.U32();  // header length: taken to be 9
    in.U8();   // packing type
    const std::uint16_t rows = in.U16();
    const std::uint16_t packedSize = in.U16();
    if (rows > maxPatternRows) {
        return false;
    }
    MakeEmptyPattern(pattern, std::max<int>(rows, 1), channelCount);
    if (packedSize != 0) {
        const int cellCount = rows * channelCount;
        for (int i = 0; i < cellCount; ++i) {
            pattern.cells[i] = ReadCell(in);
        }
    }
    return true;
}

bool ReadPatterns(XmReader& in, Song& song, int storedCount) {
    song.referencedPatternCount = 0;
    for (int i = 0; i < song.songLength; ++i) {
        song.referencedPatternCount = std::max<std::int32_t>(song.referencedPatternCount, song.orderTable[i] + 1);
    }
    song.patternCount = std::max(storedCount, song.referencedPatternCount);
    song.patterns = std::make_unique<Pattern[]>(static_cast<std::size_t>(song.patternCount));
    for (int p = 0; p < storedCount; ++p) {
        in.Reading("pattern " + std::to_string(p));
        if (!ReadPattern(in, song.patterns[p], song.channelCount)) {
            return false;
        }
    }
    for (int p = storedCount; p < song.referencedPatternCount; ++p) {
        MakeEmptyPattern(song.patterns[p], absentPatternRows, song.channelCount);
    }
    return true;
}

void ReadEnvelope(XmReader& in, std::array<EnvelopePoint, maxEnvelopePoints>& points) {
    for (EnvelopePoint& point : points) {
        point.x = in.U16();
        point.y = in.U16();
    }
}

// Point counts above maxEnvelopePoints are cut to it; fewer than 2 points turn the envelope off;
// a loop whose points are not in use is dropped, so the envelope never reads past its points.
void BoundEnvelope(Envelope& envelope) {
    envelope.pointCount = std::min<std::uint8_t>(envelope.pointCount, maxEnvelopePoints);
    if (envelope.pointCount < 2) {
        envelope.flags = 0;
    }
    if (envelope.loopStart >= envelope.pointCount || envelope.loopEnd >= envelope.pointCount) {
        envelope.flags &= static_cast<std::uint8_t>(~EnvelopeLoop);
    }
}

void ReadInstrumentHeader(XmReader& in, Instrument& instrument) {
    in.U32();  // sample header size: taken to be 40
    in.Bytes(instrument.sampleMap.data(), sampleMapSize);
    Envelope& volume = instrument.volumeEnvelope;
    Envelope& panning = instrument.panningEnvelope;
    ReadEnvelope(in, volume.points);
    ReadEnvelope(in, panning.points);
    volume.pointCount = in.U8();
    panning.pointCount = in.U8();
    volume.sustain = in.U8();
    volume.loopStart = in.U8();
    volume.loopEnd = in.U8();
    panning.sustain = in.U8();
    panning.loopStart = in.U8();
    panning.loopEnd = in.U8();
    volume.flags = in.U8();
    panning.flags = in.U8();
    instrument.vibratoType = in.U8();
    instrument.vibratoSweep = in.U8();
    instrument.vibratoDepth = in.U8();
    instrument.vibratoRate = in.U8();
    instrument.fadeout = static_cast<std::uint16_t>(in.U16() * 2);
    BoundEnvelope(volume);
    BoundEnvelope(panning);
}

// Without a loop, or with an empty one, the loop is the whole sample.
void ClearLoop(Sample& sample) {
    sample.loopMode = LoopNone;
    sample.loopStart = 0;
    sample.loopLength = sample.length;
}

std::unique_ptr<Sample> ReadSampleHeader(XmReader& in) {
    auto sample = std::make_unique<Sample>();
    sample->length = in.U32();
    sample->loopStart = in.U32();
    sample->loopLength = in.U32();
    sample->volume = std::min<std::uint8_t>(in.U8(), 64);
    sample->finetune = static_cast<std::int8_t>(in.U8());
    const std::uint8_t type = in.U8();
    sample->loopMode = LoopNone;
    if (type & 0x01) {
        sample->loopMode = LoopForward;
    }
    if (type & 0x02) {
        sample->loopMode = LoopPingPong;
    }
    sample->bits = (type & 0x10) ? 16 : 8;
    if (sample->loopMode == LoopNone) {
        ClearLoop(*sample);
    }
    if (sample->bits == 16) {
        sample->length >>= 1;
        sample->loopStart >>= 1;
        sample->loopLength >>= 1;
    }
    if (sample->loopLength == 0) {
        ClearLoop(*sample);
    }
    sample->panning = in.U8();
    sample->relativeNote = static_cast<std::int8_t>(in.U8());
    in.Skip(sampleReservedAndName);
    return sample;
}

// The sample holds no more values than the source has bytes left for, and its loop lies inside
// it: a loop starting at or past the end is dropped, one reaching past the end is cut there.
void BoundSample(Sample& sample, std::int64_t bytesLeft) {
    const std::int64_t bytesPerValue = sample.bits / 8;
    sample.length = static_cast<std::uint32_t>(std::min<std::int64_t>(sample.length, bytesLeft / bytesPerValue));
    if (sample.loopMode == LoopNone || sample.loopStart >= sample.length) {
        ClearLoop(sample);
    } else if (std::uint64_t{sample.loopStart} + sample.loopLength > sample.length) {
        sample.loopLength = sample.length - sample.loopStart;
    }
}

// Reads (or asks the sample hook for) the sample's values, decodes them into 16-bit data and
// writes the loop guard.
void ReadSampleData(XmReader& in, Sample& sample, SampleLoader sampleLoader, int instrumentIndex, int sampleIndex) {
    in.Reading("sample " + std::to_string(sampleIndex + 1) + " of instrument " + std::to_string(instrumentIndex + 1));
    const std::uint32_t declared = sample.length;
    BoundSample(sample, in.BytesLeft());
    if (sample.length < declared) {
        in.NoteMissing(std::size_t{declared - sample.length} * (sample.bits / 8));
    }
    if (sample.length == 0) {
        return;
    }
    const std::uint32_t length = sample.length;
    const auto byteCount = static_cast<std::int32_t>(length * (sample.bits / 8));
    // The values plus the guard and zeros after them; the file's bytes land in the front.
    auto data = std::make_unique<std::int16_t[]>(length + sampleDataPadding);
    auto* bytes = reinterpret_cast<std::uint8_t*>(data.get());
    if (sampleLoader) {
        sampleLoader(bytes, byteCount, sample.bits, instrumentIndex, sampleIndex);
        in.Skip(byteCount);
    } else {
        in.Bytes(bytes, byteCount);
    }
    if (sample.bits == 8) {
        // Each byte becomes the high byte of its value; from the top down, so no byte is
        // overwritten before it is used.
        for (std::uint32_t k = length; k-- > 0;) {
            data[k] = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[k] << 8));
        }
        sample.bits = 16;
    }
    if (!sampleLoader) {
        std::uint16_t sum = 0;
        for (std::uint32_t k = 0; k < length; ++k) {
            sum = static_cast<std::uint16_t>(sum + static_cast<std::uint16_t>(data[k]));
            data[k] = static_cast<std::int16_t>(sum);
        }
    }
    const std::uint32_t loopEnd = sample.loopStart + sample.loopLength;
    if (sample.loopMode == LoopForward) {
        data[loopEnd] = data[sample.loopStart];
    } else if (sample.loopMode == LoopPingPong) {
        data[loopEnd] = data[loopEnd - 1];
    }
    sample.data = std::move(data);
}

bool ReadInstrument(XmReader& in, Song& song, int index) {
    in.Reading({});
    Instrument& instrument = song.instruments[index];
    const std::int64_t start = in.Position();
    const std::int64_t headersEnd = start + in.U32();
    in.Skip(instrumentNameAndType);
    const std::uint16_t sampleCount = in.U16();
    if (sampleCount > maxInstrumentSamples) {
        return false;
    }
    instrument.samples.fill(&emptySample);
    if (sampleCount == 0) {
        in.SeekTo(headersEnd);
        return true;
    }
    ReadInstrumentHeader(in, instrument);
    in.SeekTo(headersEnd);
    std::array<std::unique_ptr<Sample>, maxInstrumentSamples> samples;
    for (int j = 0; j < sampleCount; ++j) {
        samples[j] = ReadSampleHeader(in);
    }
    for (int j = 0; j < sampleCount; ++j) {
        ReadSampleData(in, *samples[j], song.sampleLoader, index, j);
    }
    // From here on the song owns the samples in slots below sampleCount.
    instrument.sampleCount = sampleCount;
    for (int j = 0; j < sampleCount; ++j) {
        instrument.samples[j] = samples[j].release();
    }
    return true;
}

}  // namespace

const char* LoadErrorText(LoadError error) {
    switch (error) {
        case LoadError::None:
            return "loaded";
        case LoadError::NotXm:
            return "not an XM module";
        case LoadError::HeaderCutShort:
            return "the file ends inside the module header";
        case LoadError::TooManyChannels:
            return "more than 32 channels";
        case LoadError::TooManyPatterns:
            return "more than 256 patterns";
        case LoadError::TooManyInstruments:
            return "more than 128 instruments";
        case LoadError::TooManyRows:
            return "a pattern of more than 256 rows";
        case LoadError::TooManySamples:
            return "an instrument of more than 16 samples";
    }
    return "refused";
}

LoadResult LoadXm(std::span<const std::uint8_t> bytes, SampleLoader sampleLoader) {
    LoadResult result;
    XmReader in(bytes);
    char signature[sizeof xmSignature];
    in.Bytes(signature, sizeof signature);
    if (std::memcmp(signature, xmSignature, sizeof xmSignature) != 0) {
        result.error = LoadError::NotXm;
        return result;
    }
    if (bytes.size() < moduleHeaderEnd) {
        result.error = LoadError::HeaderCutShort;
        return result;
    }
    auto song = std::make_unique<Song>();
    song->sampleLoader = sampleLoader;
    song->tickHandler = ReplayTick;
    song->defaultGlobalVolume = 64;

    ModuleHeader header{};
    result.error = ReadModuleHeader(in, *song, header);
    if (result.error != LoadError::None) {
        return result;
    }
    in.SeekTo(std::int64_t{moduleHeaderStart} + header.headerSize);
    if (!ReadPatterns(in, *song, header.storedPatternCount)) {
        result.error = LoadError::TooManyRows;
        return result;
    }
    song->instruments = std::make_unique<Instrument[]>(header.instrumentCount);
    for (int i = 0; i < header.instrumentCount; ++i) {
        if (!ReadInstrument(in, *song, i)) {
            result.error = LoadError::TooManySamples;
            return result;
        }
    }
    song->missingData = in.MissingNote();
    result.song = std::move(song);
    return result;
}

}  // namespace vorlane
