// The file layouts trackers write and the loader reads as they do: versions 1.02 and 1.03, pattern
// headers and packed sizes as the file states them, sample header sizes that the trackers ignore,
// instruments of more than 16 samples, files that end early and files holding more than the song
// keeps. Each fixture has a twin written the usual way (version 1.04, 9-byte pattern headers): the
// twin's song, read as the intro reads it, is what the fixture must load to. libopenmpt 0.6.9 and
// libxmp 4.5.0, run as black boxes on the same files, play each fixture as its twin.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "music/engine.h"
#include "music/xm_loader.h"
#include "tools/xmwriter/xm_writer.h"

#ifndef VORLANE_TRACK_XM
#error "VORLANE_TRACK_XM names the intro's module"
#endif

namespace vorlane {
namespace {

namespace fs = std::filesystem;

constexpr LoadOptions asDefined{};
constexpr LoadOptions asTrackers{.trackerLayouts = true};

// The first difference between two songs' loaded parts, or success when there is none.
class SongComparison {
public:
    ::testing::AssertionResult Compare(const Song& a, const Song& b) {
        Field("song length", a.songLength, b.songLength);
        Field("restart", a.restartPosition, b.restartPosition);
        Field("channels", a.channelCount, b.channelCount);
        Field("referenced patterns", a.referencedPatternCount, b.referencedPatternCount);
        Field("patterns", a.patternCount, b.patternCount);
        Field("instruments", a.instrumentCount, b.instrumentCount);
        Field("flags", a.flags, b.flags);
        Field("speed", a.defaultSpeed, b.defaultSpeed);
        Field("bpm", a.defaultBpm, b.defaultBpm);
        Field("orders", a.orderTable == b.orderTable, true);
        if (!difference_.empty()) {
            return Result();
        }
        for (int p = 0; p < a.patternCount; ++p) {
            ComparePattern(p, a.patterns[p], b.patterns[p], a.channelCount);
        }
        for (int i = 0; i < a.instrumentCount; ++i) {
            CompareInstrument(i, a.instruments[i], b.instruments[i]);
        }
        return Result();
    }

    ::testing::AssertionResult CompareInstruments(const Instrument& a, const Instrument& b) {
        CompareInstrument(0, a, b);
        return Result();
    }

private:
    template <typename T>
    void Field(const std::string& name, const T& a, const T& b) {
        if (difference_.empty() && !(a == b)) {
            std::ostringstream text;
            text << name << ": " << +a << " against " << +b;
            difference_ = text.str();
        }
    }

    void ComparePattern(int p, const Pattern& a, const Pattern& b, int channels) {
        const std::string name = "pattern " + std::to_string(p);
        Field(name + " rows", a.rowCount, b.rowCount);
        if (!difference_.empty()) {
            return;
        }
        for (int k = 0; k < a.rowCount * channels; ++k) {
            const NoteCell& x = a.cells[k];
            const NoteCell& y = b.cells[k];
            const std::string cell = name + " cell " + std::to_string(k);
            Field(cell + " note", x.note, y.note);
            Field(cell + " instrument", x.instrument, y.instrument);
            Field(cell + " volume", x.volume, y.volume);
            Field(cell + " effect", x.effect, y.effect);
            Field(cell + " parameter", x.parameter, y.parameter);
        }
    }

    void CompareEnvelope(const std::string& name, const Envelope& a, const Envelope& b) {
        for (int k = 0; k < maxEnvelopePoints; ++k) {
            Field(name + " x", a.points[k].x, b.points[k].x);
            Field(name + " y", a.points[k].y, b.points[k].y);
        }
        Field(name + " points", a.pointCount, b.pointCount);
        Field(name + " sustain", a.sustain, b.sustain);
        Field(name + " loop start", a.loopStart, b.loopStart);
        Field(name + " loop end", a.loopEnd, b.loopEnd);
        Field(name + " flags", a.flags, b.flags);
    }

    void CompareInstrument(int i, const Instrument& a, const Instrument& b) {
        const std::string name = "instrument " + std::to_string(i + 1);
        Field(name + " samples", a.sampleCount, b.sampleCount);
        Field(name + " map", a.sampleMap == b.sampleMap, true);
        CompareEnvelope(name + " volume envelope", a.volumeEnvelope, b.volumeEnvelope);
        CompareEnvelope(name + " panning envelope", a.panningEnvelope, b.panningEnvelope);
        Field(name + " vibrato", a.vibratoType << 24 | a.vibratoSweep << 16 | a.vibratoDepth << 8 | a.vibratoRate,
              b.vibratoType << 24 | b.vibratoSweep << 16 | b.vibratoDepth << 8 | b.vibratoRate);
        Field(name + " fadeout", a.fadeout, b.fadeout);
        for (int j = 0; j < maxInstrumentSamples && difference_.empty(); ++j) {
            CompareSample(name + " sample " + std::to_string(j + 1), *a.samples[j], *b.samples[j]);
        }
    }

    void CompareSample(const std::string& name, const Sample& a, const Sample& b) {
        Field(name + " length", a.length, b.length);
        Field(name + " loop start", a.loopStart, b.loopStart);
        Field(name + " loop length", a.loopLength, b.loopLength);
        Field(name + " volume", a.volume, b.volume);
        Field(name + " finetune", a.finetune, b.finetune);
        Field(name + " panning", a.panning, b.panning);
        Field(name + " bits", a.bits, b.bits);
        Field(name + " loop mode", a.loopMode, b.loopMode);
        Field(name + " relative note", a.relativeNote, b.relativeNote);
        Field(name + " has data", a.data != nullptr, b.data != nullptr);
        if (!difference_.empty() || a.data == nullptr) {
            return;
        }
        Field(name + " data", std::equal(a.data.get(), a.data.get() + a.length + sampleDataPadding, b.data.get()), true);
    }

    ::testing::AssertionResult Result() const {
        if (difference_.empty()) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << difference_;
    }

    std::string difference_;
};

::testing::AssertionResult SameSong(const Song& a, const Song& b) { return SongComparison().Compare(a, b); }

::testing::AssertionResult SameInstrument(const Instrument& a, const Instrument& b) {
    return SongComparison().CompareInstruments(a, b);
}

std::vector<std::int8_t> Square(int length, int amplitude) {
    std::vector<std::int8_t> values(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        values[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(i < length / 2 ? amplitude : -amplitude);
    }
    return values;
}

// Two channels, two patterns of different lengths in both encodings, and two instruments: one of
// an 8-bit and a 16-bit sample under a volume envelope, one of a looped 8-bit sample.
XmModule Twin() {
    XmModule module;
    module.name = "twin";
    module.channelCount = 2;
    XmSample loud = XmSample::Pcm8(Square(60, 90));
    loud.loop = XmLoop::Forward;
    loud.loopLength = 60;
    XmSample soft = XmSample::Pcm16({100, -3000, 7000, -12000, 20000, 0, 5});
    soft.relativeNote = -12;
    XmInstrument first;
    first.samples = {loud, soft};
    std::fill(first.sampleMap.begin() + 48, first.sampleMap.end(), 1);
    first.volumeEnvelope.points = {{0, 64}, {10, 20}, {30, 40}};
    first.volumeEnvelope.type = kEnvelopeOn | kEnvelopeSustain;
    first.volumeEnvelope.sustain = 1;
    first.fadeout = 300;
    XmSample ping = XmSample::Pcm8(Square(40, 30));
    ping.loop = XmLoop::PingPong;
    ping.loopStart = 10;
    ping.loopLength = 20;
    module.instruments = {first, XmInstrument::WithSample(ping)};
    XmPattern& a = module.AddPattern(16);
    a.At(0, 0) = XmCell{49, 1, 0x40, 0, 0};
    a.At(0, 1) = XmCell{61, 2, 0, 0x0A, 0x02};
    a.At(8, 0) = XmCell{25, 1, 0, 0x04, 0x44};
    a.At(15, 1) = XmCell{kXmKeyOff, 0, 0, 0, 0};
    XmPattern& b = module.AddPattern(5);
    b.encoding = XmEncoding::Unpacked;
    b.At(1, 1) = XmCell{37, 2, 0x20, 0x0C, 0x30};
    b.At(4, 0) = XmCell{0, 0, 0, 0x0D, 0x00};
    module.AddPattern(64).encoding = XmEncoding::None;
    module.orders = {0, 1, 2, 0};
    return module;
}

std::unique_ptr<Song> LoadSong(const std::vector<std::uint8_t>& bytes, LoadOptions options) {
    LoadResult loaded = LoadXm(bytes, options);
    EXPECT_EQ(loaded.error, LoadError::None) << LoadErrorText(loaded.error);
    return std::move(loaded.song);
}

struct LayoutCase {
    const char* name;
    std::function<std::vector<std::uint8_t>()> write;
    bool asDefinedReadsItToo;  // the intro's reading takes this file as its twin as well
};

// The twin with one change made to the module before writing.
std::function<std::vector<std::uint8_t>()> Changed(std::function<void(XmModule&)> change) {
    return [change] {
        XmModule module = Twin();
        change(module);
        return WriteXm(module);
    };
}

// Bytes after the first pattern's cells that the packed size counts: a stray note cell.
std::vector<std::uint8_t> StrayBytesInFirstPattern() {
    XmModule module = Twin();
    std::vector<std::uint8_t> bytes = WriteXm(module);
    const std::size_t packedSizeAt = 60 + 276 + 7;
    const std::size_t packedSize = bytes[packedSizeAt] | bytes[packedSizeAt + 1] << 8;
    const std::uint8_t stray[] = {0x83, 49, 2};
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(packedSizeAt + 2 + packedSize), std::begin(stray),
                 std::end(stray));
    bytes[packedSizeAt] = static_cast<std::uint8_t>(packedSize + 3);
    bytes[packedSizeAt + 1] = static_cast<std::uint8_t>((packedSize + 3) >> 8);
    return bytes;
}

class XmLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(XmLayoutTest, LoadsAsItsTwinWhenReadAsTheTrackersRead) {
    const std::unique_ptr<Song> twin = LoadSong(WriteXm(Twin()), asDefined);
    ASSERT_NE(twin, nullptr);
    const std::vector<std::uint8_t> bytes = GetParam().write();
    const std::unique_ptr<Song> tracker = LoadSong(bytes, asTrackers);
    ASSERT_NE(tracker, nullptr);
    EXPECT_TRUE(SameSong(*tracker, *twin));
    EXPECT_EQ(tracker->missingData, "");
    EXPECT_EQ(tracker->leftOut, "");
    // The intro's reading stays as it was: it takes every pattern header to be 9 bytes and knows
    // no older layout, so it misreads these files (and still loads them).
    const std::unique_ptr<Song> intro = LoadSong(bytes, asDefined);
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(static_cast<bool>(SameSong(*intro, *twin)), GetParam().asDefinedReadsItToo);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, XmLayoutTest,
    ::testing::Values(
        LayoutCase{"version_1_03", Changed([](XmModule& m) { m.version = 0x0103; }), false},
        LayoutCase{"version_1_02", Changed([](XmModule& m) {
                       m.version = 0x0102;
                       for (XmPattern& p : m.patterns) p.headerLength = 8;
                   }),
                   false},
        LayoutCase{"version_1_02_with_9_byte_headers", Changed([](XmModule& m) {
                       m.version = 0x0102;
                       for (XmPattern& p : m.patterns) p.headerPadding = 1;
                   }),
                   false},
        LayoutCase{"pattern_headers_of_13_bytes", Changed([](XmModule& m) {
                       for (XmPattern& p : m.patterns) {
                           p.headerLength = 13;
                           p.headerPadding = 4;
                       }
                   }),
                   false},
        LayoutCase{"packed_size_counting_stray_bytes", StrayBytesInFirstPattern, false},
        // libopenmpt plays a pattern of 0 rows as 64 empty rows (libxmp as 256).
        LayoutCase{"pattern_of_0_rows", Changed([](XmModule& m) { m.patterns[2].rowCount = 0; }), false},
        LayoutCase{"version_1_05", Changed([](XmModule& m) { m.version = 0x0105; }), true},
        // The trackers take every sample header to be 40 bytes, whatever the instrument says.
        LayoutCase{"sample_header_size_0", Changed([](XmModule& m) { m.instruments[0].sampleHeaderSize = 0; }), true},
        LayoutCase{"sample_header_size_38", Changed([](XmModule& m) { m.instruments[0].sampleHeaderSize = 38; }),
                   true},
        LayoutCase{"sample_header_size_44", Changed([](XmModule& m) { m.instruments[0].sampleHeaderSize = 44; }),
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// A module whose first instrument holds count samples of rising loudness (sample j is a square of
// amplitude 3 (j + 1)), its upper notes mapped to sample target; one row plays note 49 on it.
XmModule ManySamples(int count, int target) {
    XmInstrument instrument;
    for (int j = 0; j < count; ++j) {
        instrument.samples.push_back(XmSample::Pcm8(Square(100, 3 * (j + 1))));
    }
    std::fill(instrument.sampleMap.begin() + 48, instrument.sampleMap.end(), static_cast<std::uint8_t>(target));
    XmModule module;
    module.instruments = {instrument};
    module.AddPattern(4).At(0, 0) = XmCell{49, 1, 0, 0, 0};
    module.orders = {0};
    return module;
}

std::vector<std::int16_t> Render(const Song& song, PlayMode mode) {
    Engine engine(44000, mode);
    engine.Start(song);
    std::vector<std::int16_t> frames(2 * 4400);
    engine.Render(frames);
    return frames;
}

struct ManySamplesCase {
    int count;
    int target;
    int played;  // the sample whose sound the note gives, -1 for silence
};

class XmManySamplesTest : public ::testing::TestWithParam<ManySamplesCase> {};

// The sample map reaches every sample the instrument keeps: the note sounds exactly as the same
// sample alone in an instrument of its own.
TEST_P(XmManySamplesTest, TheMapReachesEverySampleKept) {
    const ManySamplesCase c = GetParam();
    for (const LoadOptions options : {asDefined, asTrackers}) {
        SCOPED_TRACE(options.trackerLayouts ? "tracker reading" : "intro's reading");
        const std::unique_ptr<Song> song = LoadSong(WriteXm(ManySamples(c.count, c.target)), options);
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(song->instruments[0].sampleCount, std::min(c.count, maxInstrumentSamples));
        for (const PlayMode mode : {PlayMode::AsDefined, PlayMode::Tracker}) {
            const std::vector<std::int16_t> frames = Render(*song, mode);
            if (c.played < 0) {
                EXPECT_TRUE(std::all_of(frames.begin(), frames.end(), [](std::int16_t v) { return v == 0; }));
                continue;
            }
            XmModule alone = ManySamples(1, 0);
            alone.instruments[0].samples[0] = XmSample::Pcm8(Square(100, 3 * (c.played + 1)));
            const std::unique_ptr<Song> expected = LoadSong(WriteXm(alone), options);
            EXPECT_EQ(frames, Render(*expected, mode));
            EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](std::int16_t v) { return v != 0; }));
        }
    }
}

// libopenmpt keeps 32 samples an instrument (libxmp refuses more than 32): a map entry past them
// is silent.
INSTANTIATE_TEST_SUITE_P(Counts, XmManySamplesTest,
                         ::testing::Values(ManySamplesCase{20, 18, 18}, ManySamplesCase{20, 3, 3},
                                           ManySamplesCase{32, 31, 31}, ManySamplesCase{40, 31, 31},
                                           ManySamplesCase{40, 35, -1}),
                         [](const auto& info) {
                             return std::to_string(info.param.count) + "_samples_map_" +
                                    std::to_string(info.param.target);
                         });

// Where a file of Twin() plus two more instruments is cut, what the song keeps and says it lacks.
struct CutCase {
    const char* name;
    std::function<std::size_t(const std::vector<std::size_t>& instrumentStarts, std::size_t size)> keep;
    int wholeInstruments;  // instruments that load as the twin's
    const char* note;
};

class XmCutTest : public ::testing::TestWithParam<CutCase> {};

XmModule FourInstruments() {
    XmModule module = Twin();
    module.instruments.push_back(XmInstrument::WithSample(XmSample::Pcm8(Square(30, 50))));
    module.instruments.push_back(XmInstrument::WithSample(XmSample::Pcm16({1, 2, 3})));
    return module;
}

// Where each instrument starts in the written file: the writer's instruments, one by one.
std::vector<std::size_t> InstrumentStarts(const XmModule& module) {
    XmModule prefix = module;
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < module.instruments.size(); ++i) {
        prefix.instruments.assign(module.instruments.begin(), module.instruments.begin() + static_cast<std::ptrdiff_t>(i));
        prefix.instrumentCountOverride = static_cast<std::uint16_t>(module.instruments.size());
        starts.push_back(WriteXm(prefix).size());
    }
    return starts;
}

TEST_P(XmCutTest, PlaysWhatIsThereAndSaysWhatIsMissing) {
    const CutCase c = GetParam();
    const XmModule module = FourInstruments();
    std::vector<std::uint8_t> bytes = WriteXm(module);
    bytes.resize(c.keep(InstrumentStarts(module), bytes.size()));
    const std::unique_ptr<Song> whole = LoadSong(WriteXm(module), asDefined);
    Instrument absent;
    absent.samples.fill(&emptySample);
    for (const LoadOptions options : {asDefined, asTrackers}) {
        SCOPED_TRACE(options.trackerLayouts ? "tracker reading" : "intro's reading");
        const std::unique_ptr<Song> song = LoadSong(bytes, options);
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(song->missingData, c.note);
        EXPECT_EQ(song->missingData.find('\n'), std::string::npos);
        EXPECT_EQ(song->instrumentCount, 4);
        for (int p = 0; p < whole->patternCount; ++p) {
            EXPECT_EQ(song->patterns[p].rowCount, whole->patterns[p].rowCount);
        }
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE("instrument " + std::to_string(i + 1));
            if (i < c.wholeInstruments) {
                EXPECT_TRUE(SameInstrument(song->instruments[i], whole->instruments[i]));
            } else if (i > c.wholeInstruments) {
                EXPECT_TRUE(SameInstrument(song->instruments[i], absent));
            }
        }
        // What is there plays: the first notes sound.
        const std::vector<std::int16_t> frames = Render(*song, PlayMode::AsDefined);
        EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](std::int16_t v) { return v != 0; }));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, XmCutTest,
    ::testing::Values(
        CutCase{"before_the_third_instrument", [](const auto& starts, std::size_t) { return starts[2]; }, 2,
                "the file ends early: instruments 3 to 4 of 4 missing"},
        CutCase{"before_the_last_instrument", [](const auto& starts, std::size_t) { return starts[3]; }, 3,
                "the file ends early: instrument 4 of 4 missing"},
        // The third instrument's header (263 bytes) and its sample header (40) are there, its 30
        // bytes of data are not; the fourth instrument is missing.
        CutCase{"inside_the_third_instruments_sample",
                [](const auto& starts, std::size_t) { return starts[2] + 263 + 40; }, 2,
                "the file ends early: 30 bytes missing, from sample 1 of instrument 3 on; instrument 4 of 4 missing"},
        // The last 16-bit value loses one of its bytes: the whole value is missing.
        CutCase{"one_byte_short", [](const auto&, std::size_t size) { return size - 1; }, 3,
                "the file ends early: 2 bytes missing, from sample 1 of instrument 4 on"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the song model cannot hold is left out and named; the rest loads as the file holds it.
TEST(XmLeftOutTest, ChannelsPastThirtyTwoAreLeftOut) {
    XmModule module = Twin();
    module.channelCount = 34;
    for (XmPattern& pattern : module.patterns) {
        XmPattern wide(pattern.rowCount, 34);
        wide.encoding = pattern.encoding;
        for (int row = 0; row < pattern.rowCount; ++row) {
            wide.At(row, 0) = pattern.At(row, 0);
            wide.At(row, 31) = pattern.At(row, 1);
            wide.At(row, 33) = XmCell{50, 1, 0, 0, 0};
        }
        pattern = wide;
    }
    for (const LoadOptions options : {asDefined, asTrackers}) {
        const std::unique_ptr<Song> song = LoadSong(WriteXm(module), options);
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(song->channelCount, 32);
        EXPECT_EQ(song->leftOut, "left out: channels 33 to 34");
        const std::unique_ptr<Song> twin = LoadSong(WriteXm(Twin()), asDefined);
        for (int p = 0; p < 2; ++p) {
            for (int row = 0; row < twin->patterns[p].rowCount; ++row) {
                EXPECT_EQ(song->patterns[p].cells[row * 32].note, twin->patterns[p].cells[row * 2].note);
                EXPECT_EQ(song->patterns[p].cells[row * 32 + 31].note, twin->patterns[p].cells[row * 2 + 1].note);
            }
        }
        EXPECT_TRUE(SameInstrument(song->instruments[1], twin->instruments[1]));
    }
}

TEST(XmLeftOutTest, RowsPastTwoHundredFiftySixAreLeftOut) {
    XmModule module = Twin();
    XmPattern& pattern = module.patterns[0];
    XmPattern tall(258, 2);
    tall.At(255, 0) = XmCell{30, 1, 0, 0, 0};
    tall.At(256, 0) = XmCell{40, 1, 0, 0, 0};
    tall.At(257, 1) = XmCell{45, 1, 0, 0, 0};
    pattern = tall;
    for (const LoadOptions options : {asDefined, asTrackers}) {
        const std::unique_ptr<Song> song = LoadSong(WriteXm(module), options);
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(song->patterns[0].rowCount, 256);
        EXPECT_EQ(song->patterns[0].cells[255 * 2].note, 30);
        EXPECT_EQ(song->leftOut, "left out: rows 257 to 258 of pattern 0");
        const std::unique_ptr<Song> twin = LoadSong(WriteXm(Twin()), asDefined);
        EXPECT_EQ(song->patterns[1].cells[1 * 2 + 1].note, 37);
        EXPECT_TRUE(SameInstrument(song->instruments[1], twin->instruments[1]));
    }
}

// The order table names patterns 0 to 255 and cells instruments 1 to 128: those past them are
// read past and never played, so nothing is said.
TEST(XmLeftOutTest, PatternsAndInstrumentsNothingCanReachAreReadPast) {
    XmModule module = Twin();
    while (module.patterns.size() < 258) {
        module.AddPattern(1).At(0, 0) = XmCell{60, 1, 0, 0, 0};
    }
    while (module.instruments.size() < 130) {
        module.instruments.push_back(XmInstrument::WithSample(XmSample::Pcm8(Square(8, 10))));
    }
    module.instruments[127] = XmInstrument::WithSample(XmSample::Pcm8(Square(64, 70)));
    for (const LoadOptions options : {asDefined, asTrackers}) {
        const std::unique_ptr<Song> song = LoadSong(WriteXm(module), options);
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(song->patternCount, 256);
        EXPECT_EQ(song->instrumentCount, 128);
        EXPECT_EQ(song->instruments[127].samples[0]->length, 64u);
        EXPECT_EQ(song->missingData, "");
        EXPECT_EQ(song->leftOut, "");
    }
}

// The intro's module and Debian's real modules are written the usual way: both readings give the
// same song.
TEST(XmReadingsTest, UsualFilesLoadAlikeInBothReadings) {
    std::vector<fs::path> modules = {VORLANE_TRACK_XM};
    for (const char* dir : {"/usr/share/games/heroes/mod", "/usr/share/games/rafkill/music"}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(dir, error)) {
            if (entry.path().extension() == ".xm") {
                modules.push_back(entry.path());
            }
        }
    }
    for (const fs::path& path : modules) {
        SCOPED_TRACE(path.string());
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        const std::unique_ptr<Song> intro = LoadSong(bytes, asDefined);
        const std::unique_ptr<Song> tracker = LoadSong(bytes, asTrackers);
        ASSERT_TRUE(intro && tracker);
        EXPECT_TRUE(SameSong(*intro, *tracker));
        EXPECT_EQ(intro->missingData, tracker->missingData);
    }
}

}  // namespace
}  // namespace vorlane
