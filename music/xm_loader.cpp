#include "music/xm_loader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "music/engine.h"
#include "music/replay.h"

namespace vorlane {

namespace {

static_assert(std::endian::native == std::endian::little, "16-bit sample data is used as stored");

constexpr char xmSignature[17] = {'E', 'x', 't', 'e', 'n', 'd', 'e', 'd', ' ', 'M',
                                  'o', 'd', 'u', 'l', 'e', ':', ' '};
constexpr std::int32_t moduleVersionStart = 58;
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
    std::uint16_t version;
    std::uint32_t headerSize;
    std::uint16_t songLength;
    std::uint16_t restartPosition;
    std::uint16_t channelCount;
    std::uint16_t storedPatternCount;
    std::uint16_t instrumentCount;
};

// How this file's patterns and instruments lie, from the load options and the file's version.
struct Layout {
    bool patternSizesFromFile = false;  // header length and packed size as the file states them
    bool patternsAfterInstruments = false;
    bool oneByteRowCount = false;  // the row count less one, in one byte
    int zeroRowsPlayAs = 1;        // rows a pattern of 0 rows plays as: trackers take it as 64
};

constexpr std::uint16_t firstCurrentVersion = 0x0104;
constexpr std::uint16_t lastOneByteRowsVersion = 0x0102;
// Bytes an absent cell would take: read as zeros, its first byte says five unpacked bytes.
constexpr std::size_t unpackedCellBytes = 5;

Layout LayoutOf(const ModuleHeader& header, const LoadOptions& options) {
    Layout layout;
    if (options.trackerLayouts) {
        layout.patternSizesFromFile = true;
        layout.patternsAfterInstruments = header.version < firstCurrentVersion;
        layout.oneByteRowCount = header.version <= lastOneByteRowsVersion;
        layout.zeroRowsPlayAs = absentPatternRows;
    }
    return layout;
}

// What the song leaves out of the file, collected while reading, said in one line at the end.
class LeftOut {
public:
    void Channels(int fileCount) {
        if (fileCount > maxChannels) {
            Add("channels " + std::to_string(maxChannels + 1) + " to " + std::to_string(fileCount));
        }
    }
    void Rows(int pattern, int fileCount) {
        if (fileCount > maxPatternRows) {
            Add("rows " + std::to_string(maxPatternRows + 1) + " to " + std::to_string(fileCount) + " of pattern " +
                std::to_string(pattern));
        }
    }
    void Samples(int instrument, int fileCount) {
        if (fileCount > maxInstrumentSamples) {
            Add("samples " + std::to_string(maxInstrumentSamples + 1) + " to " + std::to_string(fileCount) +
                " of instrument " + std::to_string(instrument + 1));
        }
    }
    std::string Note() const { return note_.empty() ? note_ : "left out: " + note_; }

private:
    void Add(const std::string& part) { note_ += (note_.empty() ? "" : ", ") + part; }
    std::string note_;
};

// The header values, bounded: song length, restart position and tempo are brought into range,
// channels past maxChannels are left out.
void ReadModuleHeader(XmReader& in, Song& song, ModuleHeader& header) {
    in.SeekTo(moduleVersionStart);
    header.version = in.U16();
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

    const int songLength = std::clamp<int>(header.songLength, 1, orderTableSize);
    song.songLength = static_cast<std::int16_t>(songLength);
    song.restartPosition = static_cast<std::int16_t>(header.restartPosition < songLength ? header.restartPosition : 0);
    song.channelCount = static_cast<std::int16_t>(std::min<int>(header.channelCount, maxChannels));
    song.instrumentCount = static_cast<std::int16_t>(std::min<int>(header.instrumentCount, maxInstruments));
    song.defaultBpm = static_cast<std::int16_t>(bpm == 0 ? fallbackBpm : std::min<int>(bpm, 255));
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

// Decodes rows x fileChannels cells from in, keeping those of the pattern's rows and the song's
// channels (none without a pattern). Past the end of in every cell is empty: decoding stops there
// and notes the bytes those cells lacked.
void DecodeCells(XmReader& in, Pattern* pattern, int rows, int fileChannels, int keptChannels) {
    const std::int64_t cellCount = std::int64_t{rows} * fileChannels;
    for (std::int64_t i = 0; i < cellCount; ++i) {
        if (in.BytesLeft() == 0) {
            in.NoteMissing(static_cast<std::size_t>(cellCount - i) * unpackedCellBytes);
            return;
        }
        const NoteCell cell = ReadCell(in);
        const auto row = static_cast<int>(i / fileChannels);
        const auto channel = static_cast<int>(i % fileChannels);
        if (pattern != nullptr && row < pattern->rowCount && channel < keptChannels) {
            pattern->cells[static_cast<std::size_t>(row) * keptChannels + channel] = cell;
        }
    }
}

// Reads one stored pattern into pattern (or past it, when null). A pattern of 0 rows decodes
// nothing and plays as empty rows (one as the intro reads it, 64 as the trackers do); rows past
// maxPatternRows are left out. The intro's reading
// takes the header to be 9 bytes and decodes the cells wherever they end; the trackers' reading
// takes the header length from the file and the cells from exactly the packed data size.
void ReadPattern(XmReader& in, Pattern* pattern, int index, const ModuleHeader& header, const Layout& layout,
                 LeftOut& leftOut) {
    const std::int64_t start = in.Position();
    const std::uint32_t headerLength = in.U32();
    in.U8();  // packing type
    const int rows = layout.oneByteRowCount ? in.U8() + 1 : in.U16();
    const std::uint16_t packedSize = in.U16();
    const int channelCount = std::min<int>(header.channelCount, maxChannels);
    if (pattern != nullptr) {
        MakeEmptyPattern(*pattern, rows == 0 ? layout.zeroRowsPlayAs : std::min(rows, maxPatternRows), channelCount);
        leftOut.Rows(index, rows);
    }
    if (!layout.patternSizesFromFile) {
        if (packedSize != 0) {
            DecodeCells(in, pattern, rows, header.channelCount, channelCount);
        }
        return;
    }
    in.SeekTo(start + headerLength);
    std::vector<std::uint8_t> packed(packedSize);
    in.Bytes(packed.data(), packedSize);
    XmReader cells(packed);
    DecodeCells(cells, pattern, rows, header.channelCount, channelCount);
}

void ReadPatterns(XmReader& in, Song& song, const ModuleHeader& header, const Layout& layout, LeftOut& leftOut) {
    song.referencedPatternCount = 0;
    for (int i = 0; i < song.songLength; ++i) {
        song.referencedPatternCount = std::max<std::int32_t>(song.referencedPatternCount, song.orderTable[i] + 1);
    }
    const int keptCount = std::min<int>(header.storedPatternCount, maxPatterns);
    song.patternCount = std::max(keptCount, song.referencedPatternCount);
    song.patterns = std::make_unique<Pattern[]>(static_cast<std::size_t>(song.patternCount));
    for (int p = 0; p < header.storedPatternCount; ++p) {
        in.Reading("pattern " + std::to_string(p));
        ReadPattern(in, p < keptCount ? &song.patterns[p] : nullptr, p, header, layout, leftOut);
    }
    for (int p = keptCount; p < song.referencedPatternCount; ++p) {
        MakeEmptyPattern(song.patterns[p], absentPatternRows, song.channelCount);
    }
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
    in.U32();  // sample header size: the trackers take every sample header to be 40 bytes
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

// One instrument's headers as read, its sample data still to come: the samples the song keeps and
// the bytes of those it leaves out.
struct PendingInstrument {
    int index = 0;
    Instrument* instrument = nullptr;  // null for one the song leaves out
    std::vector<std::unique_ptr<Sample>> kept;
    std::vector<std::uint32_t> skippedValues;  // values of each sample left out, in file order
    std::vector<std::uint8_t> skippedBits;
};

// Reads an instrument's header and its sample headers (40 bytes each). Samples past
// maxInstrumentSamples, and all of an instrument the song leaves out, are read past.
PendingInstrument ReadInstrumentHeaders(XmReader& in, Instrument* instrument, int index, LeftOut& leftOut) {
    in.Reading({});
    PendingInstrument pending;
    pending.index = index;
    pending.instrument = instrument;
    Instrument scratch;
    Instrument& target = instrument != nullptr ? *instrument : scratch;
    const std::int64_t start = in.Position();
    const std::int64_t headersEnd = start + in.U32();
    in.Skip(instrumentNameAndType);
    const std::uint16_t sampleCount = in.U16();
    target.samples.fill(&emptySample);
    if (sampleCount == 0) {
        in.SeekTo(headersEnd);
        return pending;
    }
    ReadInstrumentHeader(in, target);
    in.SeekTo(headersEnd);
    const int keptCount = instrument != nullptr ? std::min<int>(sampleCount, maxInstrumentSamples) : 0;
    if (instrument != nullptr) {
        leftOut.Samples(index, sampleCount);
    }
    for (int j = 0; j < sampleCount; ++j) {
        std::unique_ptr<Sample> sample = ReadSampleHeader(in);
        if (j < keptCount) {
            pending.kept.push_back(std::move(sample));
        } else {
            pending.skippedValues.push_back(sample->length);
            pending.skippedBits.push_back(sample->bits);
        }
    }
    return pending;
}

// Reads the instrument's sample data, the kept samples' first, and hands the kept samples to it.
void ReadInstrumentData(XmReader& in, PendingInstrument& pending, SampleLoader sampleLoader) {
    const int keptCount = static_cast<int>(pending.kept.size());
    for (int j = 0; j < keptCount; ++j) {
        ReadSampleData(in, *pending.kept[j], sampleLoader, pending.index, j);
    }
    in.Reading({});
    for (std::size_t k = 0; k < pending.skippedValues.size(); ++k) {
        in.SeekTo(std::int64_t{in.Position()} + std::int64_t{pending.skippedValues[k]} * (pending.skippedBits[k] / 8));
    }
    if (pending.instrument == nullptr) {
        return;
    }
    // From here on the song owns the samples in slots below sampleCount.
    pending.instrument->sampleCount = keptCount;
    for (int j = 0; j < keptCount; ++j) {
        pending.instrument->samples[j] = pending.kept[j].release();
    }
}

// Reads every instrument the file holds; with the older layout the sample data waits in the
// returned list for the patterns to be read first. The first instrument the file ends before is
// noted in firstMissing (-1 when none).
std::vector<PendingInstrument> ReadInstruments(XmReader& in, Song& song, const ModuleHeader& header,
                                               const Layout& layout, LeftOut& leftOut, int& firstMissing) {
    song.instruments = std::make_unique<Instrument[]>(static_cast<std::size_t>(song.instrumentCount));
    std::vector<PendingInstrument> waiting;
    firstMissing = -1;
    for (int i = 0; i < header.instrumentCount; ++i) {
        const bool kept = i < song.instrumentCount;
        if (kept && firstMissing < 0 && in.BytesLeft() == 0) {
            firstMissing = i;
        }
        PendingInstrument pending = ReadInstrumentHeaders(in, kept ? &song.instruments[i] : nullptr, i, leftOut);
        if (layout.patternsAfterInstruments) {
            waiting.push_back(std::move(pending));
        } else {
            ReadInstrumentData(in, pending, song.sampleLoader);
        }
    }
    return waiting;
}

// "instrument 5 of 5 missing" or "instruments 3 to 5 of 5 missing".
std::string MissingInstruments(int first, int count) {
    if (first + 1 == count) {
        return "instrument " + std::to_string(count) + " of " + std::to_string(count) + " missing";
    }
    return "instruments " + std::to_string(first + 1) + " to " + std::to_string(count) + " of " +
           std::to_string(count) + " missing";
}

std::string MissingNote(const XmReader& in, int firstMissingInstrument, int instrumentCount) {
    std::string note = in.MissingNote();
    if (firstMissingInstrument >= 0) {
        const std::string instruments = MissingInstruments(firstMissingInstrument, instrumentCount);
        note = note.empty() ? "the file ends early: " + instruments : note + "; " + instruments;
    }
    return note;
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
    }
    return "refused";
}

LoadResult LoadXm(std::span<const std::uint8_t> bytes, SampleLoader sampleLoader, LoadOptions options) {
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
    ReadModuleHeader(in, *song, header);
    const Layout layout = LayoutOf(header, options);
    LeftOut leftOut;
    leftOut.Channels(header.channelCount);
    in.SeekTo(std::int64_t{moduleHeaderStart} + header.headerSize);
    if (!layout.patternsAfterInstruments) {
        ReadPatterns(in, *song, header, layout, leftOut);
    }
    int firstMissingInstrument = -1;
    std::vector<PendingInstrument> waiting =
        ReadInstruments(in, *song, header, layout, leftOut, firstMissingInstrument);
    if (layout.patternsAfterInstruments) {
        ReadPatterns(in, *song, header, layout, leftOut);
        for (PendingInstrument& pending : waiting) {
            ReadInstrumentData(in, pending, sampleLoader);
        }
    }
    song->missingData = MissingNote(in, firstMissingInstrument, song->instrumentCount);
    song->leftOut = leftOut.Note();
    result.song = std::move(song);
    return result;
}

LoadResult LoadXm(std::span<const std::uint8_t> bytes, LoadOptions options) { return LoadXm(bytes, nullptr, options); }

}  // namespace vorlane
