/*
 * Tests the XM loader by describing modules in memory, turning them into bytes with WriteXm, and
 * parsing them back with LoadXm, then checking the resulting Song's header values, patterns,
 * instruments, samples and its notes on missing or left-out data. Most tests go through Load.
 * Tests that need a malformed file edit or truncate the written bytes, and use kFirstPattern and
 * kPatternHeader to find where pattern data sits. Loaded and NotesMissing give readable failure
 * messages, and SampleOf and DataOf reach a sample's decoded values, including the padding after
 * its length. The hook test records calls in the global hookCalls and clears it first. The last
 * test loads through LoadSong with file callbacks installed, then removes them.
 */
#include "music/xm_loader.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "audio/module_source.h"
#include "audio/song_loading.h"
#include "music/engine.h"
#include "music/replay.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane {

// Failure messages name the error by its text.
void PrintTo(LoadError error, std::ostream* out) { *out << LoadErrorText(error); }

namespace {

// Offset of the first pattern header in a file written with default settings. Tests truncate or
// splice bytes relative to it.
constexpr std::size_t kFirstPattern = 336;  // 60 + the default header size
// Bytes in each pattern header. Adding it to a pattern's start gives the offset of that pattern's
// cell data.
constexpr std::size_t kPatternHeader = 9;

// Round-trips a module through the writer and the loader and passes sampleLoader through
// unchanged. Tests that want the loader's own sample decoding leave it as the default nullptr.
LoadResult Load(const XmModule& module, SampleLoader sampleLoader = nullptr) {
    return LoadXm(WriteXm(module), sampleLoader);
}

// Whether the load gave a song.
::testing::AssertionResult Loaded(const LoadResult& loaded) {
    // The error is checked before the song, so a refused file reports its error text rather than
    // just "no song".
    if (loaded.error != LoadError::None) {
        return ::testing::AssertionFailure() << "refused: " << LoadErrorText(loaded.error);
    }
    if (!loaded.song) {
        return ::testing::AssertionFailure() << "no song";
    }
    return ::testing::AssertionSuccess();
}

// Whether Song::missingData names part and count bytes.
::testing::AssertionResult NotesMissing(const Song& song, const std::string& part, std::uint64_t count) {
    const std::string& note = song.missingData;
    // The count is searched with a leading space and the word "byte", so a count of 3 does not
    // match a note saying "13 bytes", while "bytes" still matches.
    std::string counted = " ";
    counted += std::to_string(count);
    counted += " byte";
    if (note.find(part) == std::string::npos || note.find(counted) == std::string::npos) {
        return ::testing::AssertionFailure() << "missing data noted as \"" << note << "\"";
    }
    return ::testing::AssertionSuccess();
}

// A module with one instrument holding the given samples.
XmModule WithSamples(std::vector<XmSample> samples) {
    // The module is built with one sample, and that sample list is then replaced, so the
    // instrument holds exactly the given samples, possibly none.
    XmModule module = XmModule::OneSample(XmSample::Pcm8({0}), 1);
    module.instruments[0].samples = std::move(samples);
    return module;
}

// Builds a sample from raw file bytes rather than from values. The loader therefore sees these
// bytes as stored deltas, and tests can trace the running sums.
XmSample Raw8(std::vector<std::uint8_t> bytes) {
    XmSample sample;
    sample.bits = 8;
    sample.rawData = std::move(bytes);
    return sample;
}

// Dereferences the slot pointer. The tests expect unused slots to point at emptySample rather than
// be null.
const Sample& SampleOf(const Song& song, int instrument, int slot) { return *song.instruments[instrument].samples[slot]; }

std::vector<std::int16_t> DataOf(const Sample& sample) {
    // Copies sampleDataPadding values past the sample's length as well. Expected vectors therefore
    // include the loop guard and the trailing zeros.
    return {sample.data.get(), sample.data.get() + sample.length + sampleDataPadding};
}

TEST(XmLoaderTest, SignatureMustMatchByteForByte) {
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint8_t byte;
        LoadError error;
    };
    // Writing 'E' at offset 0 leaves the file as written. That case checks the harness itself, so
    // the other two fail only because of their one changed byte.
    const Case cases[] = {
        {"as written", 0, 'E', LoadError::None},
        {"17th byte not a blank", 16, '_', LoadError::NotXm},
        {"first letter in lower case", 0, 'e', LoadError::NotXm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = WriteXm(XmModule::OneSample(XmSample::Pcm8({1, 2})));
        bytes[c.offset] = c.byte;
        const LoadResult loaded = LoadXm(bytes);
        EXPECT_EQ(loaded.error, c.error);
        // A song is present exactly when the error is None. A refusal must not also return a
        // partial song.
        EXPECT_EQ(loaded.song != nullptr, c.error == LoadError::None);
    }
    // Empty input is refused as NotXm, not as a short header, because even the signature is
    // absent.
    EXPECT_EQ(LoadXm({}).error, LoadError::NotXm);
}

TEST(XmLoaderTest, HeaderValuesAndDefaults) {
    XmModule module = XmModule::OneSample(XmSample::Pcm8({1}));
    module.flags = 1;
    module.defaultSpeed = 5;
    module.defaultBpm = 140;
    module.channelCount = 1;
    module.orders = {0, 0, 0};
    module.restartPosition = 2;
    const LoadResult loaded = Load(module);
    ASSERT_TRUE(Loaded(loaded));
    const Song& song = *loaded.song;
    EXPECT_EQ(song.tickHandler, &ReplayTick);
    // The module sets no global volume, so 64 comes from the loader itself.
    EXPECT_EQ(song.defaultGlobalVolume, 64);
    EXPECT_EQ(song.flags, 1);
    EXPECT_EQ(song.defaultSpeed, 5);
    EXPECT_EQ(song.defaultBpm, 140);
    EXPECT_EQ(song.songLength, 3);
    EXPECT_EQ(song.restartPosition, 2);
    EXPECT_EQ(song.instrumentCount, 1);
    // A complete file leaves missingData empty. Truncation tests rely on this to tell a complete
    // read from a partial one.
    EXPECT_EQ(song.missingData, "");
    // The song holds only defaults: playing state comes from them when an engine starts it.
    Engine engine(44000);
    engine.Start(song);
    EXPECT_EQ(engine.globalVolume, 64);
    EXPECT_EQ(engine.speed, 5);
    EXPECT_EQ(engine.bpm, 140);
    EXPECT_EQ(engine.samplesPerTick, 785);  // 44000 x 5 / (2 x 140) = 785.7
}

TEST(XmLoaderTest, PatternsNamedByTheOrderTableButNotStoredAreEmpty) {
    XmModule module;
    for (int p = 0; p < 3; ++p) {
        module.AddPattern(2).At(1, 0).note = static_cast<std::uint8_t>(10 + p);
    }
    // Order 5 names a pattern the file does not store. Patterns 3 and 4 are not named at all, but
    // they fall below the highest index.
    module.orders = {0, 5, 2, 200};
    module.songLengthOverride = 3;  // entry 200 is not looked at
    const LoadResult loaded = Load(module);
    ASSERT_TRUE(Loaded(loaded));
    const Song& song = *loaded.song;
    // The count is the highest index among the first songLength orders plus one: the orders 0, 5
    // and 2 give 6. If entry 200 were read, the count would be 201.
    EXPECT_EQ(song.referencedPatternCount, 6);
    EXPECT_EQ(song.patternCount, 6);
    EXPECT_EQ(song.patterns[2].rowCount, 2);
    EXPECT_EQ(song.patterns[2].cells[1].note, 12);
    for (int p = 3; p < 6; ++p) {
        // Each pattern that is named but not stored gets 64 rows of empty cells.
        ASSERT_EQ(song.patterns[p].rowCount, 64);
        for (int i = 0; i < 64; ++i) {
            ASSERT_EQ(song.patterns[p].cells[i].note, 0);
        }
    }
}

TEST(XmLoaderTest, PatternWithPackedSizeZeroReadsOnlyItsHeader) {
    XmModule module;
    module.channelCount = 2;
    XmPattern& empty = module.AddPattern(4);
    // With no encoding, the pattern is written with a packed size of zero. The loader must then
    // read only its 9-byte header.
    empty.encoding = XmEncoding::None;
    module.AddPattern(1).At(0, 1) = {0x31, 2, 0x40, 0x0C, 0x20};
    module.orders = {0, 1};
    const LoadResult loaded = Load(module);
    ASSERT_TRUE(Loaded(loaded));
    const Song& song = *loaded.song;
    EXPECT_EQ(song.patterns[0].rowCount, 4);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(song.patterns[0].cells[i].note, 0);
    }
    // The cell index is row times channel count plus channel: row 0, channel 1 of 2 gives 1. This
    // decodes correctly only if pattern 0 consumed no bytes past its header.
    const NoteCell& cell = song.patterns[1].cells[1];
    EXPECT_EQ(cell.note, 0x31);
    EXPECT_EQ(cell.instrument, 2);
    EXPECT_EQ(cell.volume, 0x40);
    EXPECT_EQ(cell.effect, 0x0C);
    EXPECT_EQ(cell.parameter, 0x20);
}

TEST(XmLoaderTest, PackedAndUnpackedCellForms) {
    XmModule module;
    module.channelCount = 3;
    module.AddPattern(1).encoding = XmEncoding::Unpacked;
    module.orders = {0};
    std::vector<std::uint8_t> bytes = WriteXm(module);
    // Replace the cell bytes: an empty packed cell, note and instrument packed, an unpacked cell.
    bytes.resize(kFirstPattern + kPatternHeader);
    bytes.insert(bytes.end(), {0x80, 0x83, 0x31, 0x02, 0x31, 0x05, 0x10, 0x0F, 0x06});
    const LoadResult loaded = LoadXm(bytes);
    ASSERT_TRUE(Loaded(loaded));
    const NoteCell* cells = loaded.song->patterns[0].cells.get();
    EXPECT_EQ(cells[0].note, 0);
    EXPECT_EQ(cells[0].instrument, 0);
    EXPECT_EQ(cells[1].note, 0x31);
    EXPECT_EQ(cells[1].instrument, 2);
    // Fields absent from a packed cell read as zero.
    EXPECT_EQ(cells[1].volume, 0);
    EXPECT_EQ(cells[1].parameter, 0);
    EXPECT_EQ(cells[2].note, 0x31);
    EXPECT_EQ(cells[2].instrument, 5);
    EXPECT_EQ(cells[2].volume, 0x10);
    EXPECT_EQ(cells[2].effect, 0x0F);
    EXPECT_EQ(cells[2].parameter, 6);
}

TEST(XmLoaderTest, KeyOffNoteAndInstrumentNumbersAreNormalised) {
    struct Case {
        XmCell in;
        std::uint8_t note;
        std::uint8_t instrument;
    };
    const Case cases[] = {
        {{97, 1}, 255, 1},
        {{98, 128}, 98, 128},
        {{96, 129}, 96, 0},
        {{1, 255}, 1, 0},
    };
    XmModule module;
    module.channelCount = 4;
    XmPattern& pattern = module.AddPattern(1);
    // Each case goes in its own channel of one row, so cells[c] is case c.
    for (int c = 0; c < 4; ++c) {
        pattern.At(0, c) = cases[c].in;
    }
    module.orders = {0};
    const LoadResult loaded = Load(module);
    ASSERT_TRUE(Loaded(loaded));
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(loaded.song->patterns[0].cells[c].note, cases[c].note) << c;
        EXPECT_EQ(loaded.song->patterns[0].cells[c].instrument, cases[c].instrument) << c;
    }
}

TEST(XmLoaderTest, AtMostThirtyTwoSamplesPerInstrumentAreKept) {
    for (const int count : {16, 32, 33}) {
        std::vector<XmSample> samples(static_cast<std::size_t>(count), XmSample::Pcm8({1, 2, 3}));
        const LoadResult loaded = Load(WithSamples(samples));
        ASSERT_TRUE(Loaded(loaded)) << count;
        // With 33 samples, 32 are kept. Only the last kept slot's data is checked, to show that
        // slot 31 was filled.
        EXPECT_EQ(loaded.song->instruments[0].sampleCount, std::min(count, 32)) << count;
        // Each sample's values 1, 2, 3 come back with 3 as the high byte of data[2].
        EXPECT_EQ(SampleOf(*loaded.song, 0, std::min(count, 32) - 1).data[2], 3 * 256) << count;
        // The dropped range is named in leftOut, not in missingData, since the file itself was
        // complete.
        EXPECT_EQ(loaded.song->leftOut, count > 32 ? "left out: samples 33 to 33 of instrument 1" : "") << count;
    }
}

TEST(XmLoaderTest, InstrumentWithoutSamplesHasOnlyEmptySlots) {
    XmModule module = WithSamples({});
    // Fadeout and the map are written, but the test expects them not to be read for an instrument
    // without samples.
    module.instruments[0].fadeout = 100;
    module.instruments[0].sampleMap.fill(3);
    module.instruments.push_back(XmInstrument::WithSample(XmSample::Pcm8({7})));
    const LoadResult loaded = Load(module);
    ASSERT_TRUE(Loaded(loaded));
    const Instrument& instrument = loaded.song->instruments[0];
    EXPECT_EQ(instrument.sampleCount, 0);
    for (const Sample* sample : instrument.samples) {
        EXPECT_EQ(sample, &emptySample);
    }
    EXPECT_EQ(instrument.sampleMap[0], 0);
    EXPECT_EQ(instrument.fadeout, 0);
    EXPECT_EQ(instrument.volumeEnvelope.flags, 0);
    // The second instrument's data is found, so the loader stopped at the right byte after the
    // sample-less instrument.
    EXPECT_EQ(SampleOf(*loaded.song, 1, 0).data[0], 7 * 256);  // the next instrument follows
}

TEST(XmLoaderTest, InstrumentHeaderFields) {
    XmModule module = XmModule::OneSample(XmSample::Pcm8({1}));
    XmInstrument& instrument = module.instruments[0];
    instrument.fadeout = 0x8001;
    instrument.sampleMap[95] = 4;
    instrument.volumeEnvelope.points = {{0, 64}, {10, 32}, {20, 0}};
    instrument.volumeEnvelope.sustain = 1;
    instrument.volumeEnvelope.loopEnd = 2;
    instrument.volumeEnvelope.type = kEnvelopeOn | kEnvelopeLoop;
    instrument.panningEnvelope.points = {{0, 32}};
    instrument.panningEnvelope.type = 7;
    instrument.vibratoType = 1;
    instrument.vibratoSweep = 2;
    instrument.vibratoDepth = 3;
    instrument.vibratoRate = 4;
    const LoadResult loaded = Load(module);
    ASSERT_TRUE(Loaded(loaded));
    const Instrument& loadedInstrument = loaded.song->instruments[0];
    // 0x8001 doubled is 0x10002, and keeping 16 bits gives 0x0002.
    EXPECT_EQ(loadedInstrument.fadeout, 0x0002);  // doubled, kept to 16 bits
    EXPECT_EQ(loadedInstrument.sampleMap[95], 4);
    EXPECT_EQ(loadedInstrument.volumeEnvelope.pointCount, 3);
    EXPECT_EQ(loadedInstrument.volumeEnvelope.points[1].x, 10);
    EXPECT_EQ(loadedInstrument.volumeEnvelope.points[1].y, 32);
    EXPECT_EQ(loadedInstrument.volumeEnvelope.sustain, 1);
    EXPECT_EQ(loadedInstrument.volumeEnvelope.loopEnd, 2);
    EXPECT_EQ(loadedInstrument.volumeEnvelope.flags, kEnvelopeOn | kEnvelopeLoop);
    EXPECT_EQ(loadedInstrument.panningEnvelope.pointCount, 1);
    // Type 7 is written, but a one-point envelope gets its flags cleared.
    EXPECT_EQ(loadedInstrument.panningEnvelope.flags, 0);  // fewer than 2 points
    EXPECT_EQ(loadedInstrument.vibratoType, 1);
    EXPECT_EQ(loadedInstrument.vibratoSweep, 2);
    EXPECT_EQ(loadedInstrument.vibratoDepth, 3);
    EXPECT_EQ(loadedInstrument.vibratoRate, 4);
    // Only one sample is stored, so slot 1 is the shared empty sample.
    EXPECT_EQ(loadedInstrument.samples[1], &emptySample);
}

TEST(XmLoaderTest, EightBitDeltaDataBecomesHighBytes) {
    const LoadResult loaded = Load(WithSamples({Raw8({0x10, 0x10, 0xF0})}));
    ASSERT_TRUE(Loaded(loaded));
    const Sample& sample = SampleOf(*loaded.song, 0, 0);
    EXPECT_EQ(sample.length, 3u);
    EXPECT_EQ(sample.bits, 16);
    // Running sums of the deltas 0x10, 0x10 and 0xF0 wrap in 8 bits to 0x10, 0x20 and 0x10, and
    // become high bytes 4096, 8192 and 4096. Without a loop, the padding stays zero.
    EXPECT_EQ(DataOf(sample), (std::vector<std::int16_t>{4096, 8192, 4096, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(XmLoaderTest, SixteenBitSampleHeaderIsHalved) {
    XmSample sixteen;
    sixteen.bits = 16;
    // Lengths in the header are byte counts. For 16-bit data the loader halves them: 6 bytes give
    // 3 frames, and both loop byte counts of 2 give 1.
    sixteen.byteLengthOverride = 6;
    sixteen.loopStartBytesOverride = 2;
    sixteen.loopLengthBytesOverride = 2;
    sixteen.typeOverride = 0x11;
    // Little-endian deltas: 0x0100, 0x0100 and 0xFFFF, which is -1.
    sixteen.rawData = std::vector<std::uint8_t>{0x00, 0x01, 0x00, 0x01, 0xFF, 0xFF};
    const LoadResult loaded = Load(WithSamples({sixteen, Raw8({0x05})}));
    ASSERT_TRUE(Loaded(loaded));
    const Sample& sample = SampleOf(*loaded.song, 0, 0);
    EXPECT_EQ(sample.length, 3u);
    EXPECT_EQ(sample.loopStart, 1u);
    EXPECT_EQ(sample.loopLength, 1u);
    EXPECT_EQ(sample.loopMode, LoopForward);
    // Deltas 0x0100, 0x0100, -1; the loop ends at 2, where the guard repeats data[1].
    EXPECT_EQ(DataOf(sample), (std::vector<std::int16_t>{256, 512, 512, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(SampleOf(*loaded.song, 0, 1).data[0], 5 * 256);  // exactly 6 bytes were read
}

TEST(XmLoaderTest, OddSixteenBitLengthLeavesItsLastByte) {
    XmSample odd;
    odd.bits = 16;
    // Seven bytes of 16-bit data give 3 frames (7 / 2 rounded down). The 0x22 byte is not
    // consumed.
    odd.rawData = std::vector<std::uint8_t>{1, 0, 2, 0, 3, 0, 0x22};
    const LoadResult loaded = Load(WithSamples({odd, Raw8({0x05})}));
    ASSERT_TRUE(Loaded(loaded));
    EXPECT_EQ(SampleOf(*loaded.song, 0, 0).length, 3u);
    // The next sample's data starts one byte early, at the byte left over.
    EXPECT_EQ(SampleOf(*loaded.song, 0, 1).data[0], 0x22 * 256);
}

TEST(XmLoaderTest, LoopTypes) {
    struct Case {
        const char* name;
        int bits;
        std::uint8_t type;
        std::uint32_t loopStartBytes;
        std::uint32_t loopLengthBytes;
        std::uint8_t loopMode;
        std::uint32_t loopStart;
        std::uint32_t loopLength;
    };
    const Case cases[] = {
        {"no loop", 8, 0x00, 10, 10, LoopNone, 0, 100},
        {"forward", 8, 0x01, 10, 10, LoopForward, 10, 10},
        {"ping-pong", 8, 0x02, 10, 10, LoopPingPong, 10, 10},
        {"both bits give ping-pong", 8, 0x03, 10, 10, LoopPingPong, 10, 10},
        {"forward of length 0", 8, 0x01, 10, 0, LoopNone, 0, 100},
        {"16-bit loop of one byte", 16, 0x11, 10, 1, LoopNone, 0, 50},
        {"16-bit forward", 16, 0x11, 10, 20, LoopForward, 5, 10},
        // Limits: nothing may lie past the sample's end.
        {"loop reaching past the end is cut", 8, 0x01, 90, 50, LoopForward, 90, 10},
        {"loop starting past the end is dropped", 8, 0x02, 100, 5, LoopNone, 0, 100},
        {"loop length overflowing 32 bits", 8, 0x01, 10, 0xFFFFFFF8u, LoopForward, 10, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmSample sample;
        sample.bits = c.bits;
        // 100 frames of 8-bit or 50 of 16-bit data. Both occupy 100 bytes, so the byte-valued loop
        // fields mean the same span.
        sample.values.assign(c.bits == 16 ? 50 : 100, 1);
        sample.typeOverride = c.type;
        sample.loopStartBytesOverride = c.loopStartBytes;
        sample.loopLengthBytesOverride = c.loopLengthBytes;
        const LoadResult loaded = Load(WithSamples({sample}));
        ASSERT_TRUE(Loaded(loaded));
        const Sample& loadedSample = SampleOf(*loaded.song, 0, 0);
        EXPECT_EQ(loadedSample.loopMode, c.loopMode);
        EXPECT_EQ(loadedSample.loopStart, c.loopStart);
        EXPECT_EQ(loadedSample.loopLength, c.loopLength);
        // The sum is taken in 64 bits so the check cannot itself wrap, as in the overflow case.
        EXPECT_LE(std::uint64_t{loadedSample.loopStart} + loadedSample.loopLength, loadedSample.length);
    }
}

TEST(XmLoaderTest, LoopGuardFollowsTheLoop) {
    struct Case {
        XmLoop loop;
        std::size_t guardIndex;
        std::size_t copiedFrom;
    };
    // With start 10 and length 10, the guard sits at index 20. Forward loops copy the loop start
    // (10) there; ping-pong loops copy the last loop frame (19).
    const Case cases[] = {{XmLoop::Forward, 20, 10}, {XmLoop::PingPong, 20, 19}};
    std::vector<std::int16_t> values(100);
    for (int i = 0; i < 100; ++i) {
        // Each index holds a distinct value from -15000 to 14700, within int16. A copy from the
        // wrong index is therefore visible.
        values[i] = static_cast<std::int16_t>(i * 300 - 15000);
    }
    for (const Case& c : cases) {
        XmSample sample = XmSample::Pcm16(values);
        sample.loop = c.loop;
        sample.loopStart = 10;
        sample.loopLength = 10;
        const LoadResult loaded = Load(WithSamples({sample}));
        ASSERT_TRUE(Loaded(loaded));
        const std::vector<std::int16_t> data = DataOf(SampleOf(*loaded.song, 0, 0));
        EXPECT_EQ(data[c.guardIndex], values[c.copiedFrom]);
        // The frame just before the end is untouched, and the first padding value stays zero.
        EXPECT_EQ(data[99], values[99]);
        EXPECT_EQ(data[100], 0);
    }
    const LoadResult unlooped = Load(WithSamples({XmSample::Pcm16(values)}));
    ASSERT_TRUE(Loaded(unlooped));
    const std::vector<std::int16_t> data = DataOf(SampleOf(*unlooped.song, 0, 0));
    // Without a loop, index 20 keeps its own value.
    EXPECT_EQ(data[20], values[20]);
    EXPECT_EQ(data[100], 0);
}

TEST(XmLoaderTest, EmptySampleHasNoDataAndReadsNoBytes) {
    const LoadResult loaded = Load(WithSamples({XmSample::Pcm8({}), Raw8({0x09})}));
    ASSERT_TRUE(Loaded(loaded));
    const Sample& empty = SampleOf(*loaded.song, 0, 0);
    EXPECT_EQ(empty.length, 0u);
    // An empty sample gets no buffer at all, not a buffer of padding.
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.loopMode, LoopNone);
    // The next sample's single byte 9 is read as its first value, so the empty sample consumed no
    // bytes.
    EXPECT_EQ(SampleOf(*loaded.song, 0, 1).data[0], 9 * 256);
}

struct HookCall {
    // One recorded call of the sample hook, with its arguments.
    std::int32_t byteCount, bits, instrument, sample;
};
// Global because the hook is a plain function pointer with no context. SampleSuppliesFinalValues
// clears it before loading.
std::vector<HookCall> hookCalls;

void FillFromHook(std::uint8_t* buffer, std::int32_t byteCount, std::int32_t bits, std::int32_t instrument,
                  std::int32_t sample) {
    hookCalls.push_back({byteCount, bits, instrument, sample});
    for (std::int32_t i = 0; i < byteCount; ++i) {
        // Fills each buffer with 0x10, 0x11, and so on, whatever the bit depth, so the tests can
        // tell hook data from file data.
        buffer[i] = static_cast<std::uint8_t>(0x10 + i);
    }
}

TEST(XmLoaderTest, SampleHookSuppliesFinalValues) {
    hookCalls.clear();
    XmModule module = WithSamples({Raw8({1, 2, 3}), XmSample::Pcm8({}), XmSample::Pcm16({5, 6})});
    module.instruments.push_back(XmInstrument::WithSample(Raw8({4})));
    const LoadResult loaded = Load(module, FillFromHook);
    ASSERT_TRUE(Loaded(loaded));
    ASSERT_EQ(hookCalls.size(), 3u);  // not for the empty sample
    EXPECT_EQ(hookCalls[0].byteCount, 3);
    EXPECT_EQ(hookCalls[0].bits, 8);
    // Two 16-bit frames are 4 bytes.
    EXPECT_EQ(hookCalls[1].byteCount, 4);
    EXPECT_EQ(hookCalls[1].bits, 16);
    // Slot 2, because the empty sample still holds slot 1 even though the hook is not called for
    // it.
    EXPECT_EQ(hookCalls[1].sample, 2);
    EXPECT_EQ(hookCalls[2].instrument, 1);
    EXPECT_EQ(hookCalls[2].sample, 0);
    // Not delta-decoded; 8-bit values still become high bytes; the source moved past the data.
    EXPECT_EQ(DataOf(SampleOf(*loaded.song, 0, 0))[2], 0x12 * 256);
    // Bytes 0x10 to 0x13 form little-endian frames 0x1110 and 0x1312.
    EXPECT_EQ(DataOf(SampleOf(*loaded.song, 0, 2))[1], 0x1312);
    EXPECT_EQ(SampleOf(*loaded.song, 1, 0).data[0], 0x10 * 256);
    EXPECT_EQ(SampleOf(*loaded.song, 1, 0).length, 1u);
}

// Files the loader cannot read: every refusal, each from a module that loads but for the one change.
TEST(XmLoaderLimitsTest, OnlyFilesThatAreNoModuleAreRefused) {
    struct Case {
        const char* name;
        void (*change)(XmModule&);
        std::size_t keptBytes;  // the file cut to this many bytes; 0 keeps it whole
        LoadError error;
    };
    // Each case only truncates the file, so the change itself is a no-op.
    void (*const asWritten)(XmModule&) = [](XmModule&) {};
    const Case cases[] = {
        {"the signature cut short", asWritten, 16, LoadError::NotXm},
        {"only the signature", asWritten, 17, LoadError::HeaderCutShort},
        {"the order table one byte short", asWritten, kFirstPattern - 1, LoadError::HeaderCutShort},
    };
    const XmModule loadable = XmModule::OneSample(XmSample::Pcm8({1}), 4);
    // The unchanged module loads, so each refusal below comes from the cut alone.
    ASSERT_TRUE(Loaded(Load(loadable)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmModule module = loadable;
        c.change(module);
        std::vector<std::uint8_t> bytes = WriteXm(module);
        if (c.keptBytes != 0) {
            bytes.resize(c.keptBytes);
        }
        const LoadResult refused = LoadXm(bytes);
        EXPECT_EQ(refused.error, c.error);
        EXPECT_EQ(refused.song, nullptr);
    }
    XmModule widest;
    widest.channelCount = 32;
    // With 32 channels, row 1, channel 31 is cell 1 × 32 + 31, which is 63.
    widest.AddPattern(2).At(1, 31).note = 5;
    widest.orders = {0};
    const LoadResult loaded = Load(widest);
    ASSERT_TRUE(Loaded(loaded));
    EXPECT_EQ(loaded.song->patterns[0].cells[63].note, 5);
}

TEST(XmLoaderLimitsTest, OrderValuesAreBroughtIntoRange) {
    struct Case {
        const char* name;
        std::uint16_t songLength;
        std::uint16_t restartPosition;
        std::int16_t expectedLength;
        std::int16_t expectedRestart;
    };
    const Case cases[] = {
        {"in range", 4, 3, 4, 3},
        {"restart at the song length", 4, 4, 4, 0},
        {"length above the order table", 300, 255, 256, 255},
        {"length 0 plays the first order", 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmModule module = XmModule::OneSample(XmSample::Pcm8({1}), 4);
        module.orders.assign(256, 0);
        module.songLengthOverride = c.songLength;
        module.restartPosition = c.restartPosition;
        const LoadResult loaded = Load(module);
        ASSERT_TRUE(Loaded(loaded));
        EXPECT_EQ(loaded.song->songLength, c.expectedLength);
        EXPECT_EQ(loaded.song->restartPosition, c.expectedRestart);
        // All orders are 0, so whatever the length, only pattern 0 is referenced.
        EXPECT_EQ(loaded.song->referencedPatternCount, 1);
    }
}

TEST(XmLoaderLimitsTest, TempoZeroIsReplaced) {
    XmModule module = XmModule::OneSample(XmSample::Pcm8({1}));
    module.defaultBpm = 0;
    // A tempo of 0 is replaced by fallbackBpm. Values above 255 are limited to 255.
    EXPECT_EQ(Load(module).song->defaultBpm, fallbackBpm);
    module.defaultBpm = 0xFFFF;
    EXPECT_EQ(Load(module).song->defaultBpm, 255);
}

TEST(XmLoaderLimitsTest, PatternOfZeroRowsPlaysAsOneEmptyRow) {
    XmModule module;
    module.AddPattern(0);
    module.AddPattern(1).At(0, 0).note = 7;
    module.patterns[0].packedSizeOverride = 5;  // claims data, but zero rows decode nothing
    module.orders = {0, 1};
    const LoadResult loaded = Load(module);
    ASSERT_TRUE(Loaded(loaded));
    EXPECT_EQ(loaded.song->patterns[0].rowCount, 1);
    // The padded row is empty, and pattern 1 is still read correctly after the claimed data.
    EXPECT_EQ(loaded.song->patterns[0].cells[0].note, 0);
    EXPECT_EQ(loaded.song->patterns[1].cells[0].note, 7);
}

TEST(XmLoaderLimitsTest, EnvelopesNeverReachPastTheirPoints) {
    XmModule module = XmModule::OneSample(XmSample::Pcm8({1}));
    XmEnvelope& volume = module.instruments[0].volumeEnvelope;
    volume.points.assign(12, {0, 64});
    // The header claims 13 points, but only 12 are stored. The count is expected to be limited to
    // the 12.
    volume.pointCountOverride = 13;
    volume.type = kEnvelopeOn | kEnvelopeLoop;
    volume.loopStart = 2;
    volume.loopEnd = 11;
    XmEnvelope& panning = module.instruments[0].panningEnvelope;
    panning.points.assign(3, {0, 32});
    panning.type = kEnvelopeOn | kEnvelopeSustain | kEnvelopeLoop;
    panning.loopStart = 0;
    // Loop end 3 lies outside points 0 to 2. The loop flag alone is dropped, and the sustain flag
    // is kept.
    panning.loopEnd = 3;
    const LoadResult loaded = Load(module);
    ASSERT_TRUE(Loaded(loaded));
    const Instrument& instrument = loaded.song->instruments[0];
    EXPECT_EQ(instrument.volumeEnvelope.pointCount, 12);
    EXPECT_EQ(instrument.volumeEnvelope.flags, kEnvelopeOn | kEnvelopeLoop);
    EXPECT_EQ(instrument.panningEnvelope.pointCount, 3);
    EXPECT_EQ(instrument.panningEnvelope.flags, kEnvelopeOn | kEnvelopeSustain);  // loop end not among the points
}

TEST(XmLoaderLimitsTest, TruncatedSampleIsCutToTheBytesPresent) {
    struct Case {
        const char* name;
        int bits;
        std::uint32_t declaredBytes;
        std::uint32_t expectedLength;
    };
    const Case cases[] = {
        {"2 GB of 8-bit data", 8, 0x7FFFFFF0u, 10},
        {"4 GB of 16-bit data", 16, 0xFFFFFFFEu, 5},
        {"one byte short", 8, 11, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmSample sample;
        sample.bits = c.bits;
        sample.rawData = std::vector<std::uint8_t>(10, 1);
        sample.byteLengthOverride = c.declaredBytes;
        sample.loop = XmLoop::Forward;
        sample.loopStart = 2;
        // The loop is declared as long as the whole sample. After the cut, it must end exactly at
        // the frames that were kept.
        sample.loopLengthBytesOverride = c.declaredBytes;
        const LoadResult loaded = Load(WithSamples({sample}));
        ASSERT_TRUE(Loaded(loaded));
        const Sample& loadedSample = SampleOf(*loaded.song, 0, 0);
        EXPECT_EQ(loadedSample.length, c.expectedLength);
        EXPECT_EQ(loadedSample.loopStart + loadedSample.loopLength, c.expectedLength);
        // The file holds 10 of the declared bytes.
        EXPECT_TRUE(NotesMissing(*loaded.song, "sample 1 of instrument 1", std::uint64_t{c.declaredBytes} - 10));
    }
}

TEST(XmLoaderLimitsTest, SampleVolumeAboveSixtyFourIsLimited) {
    XmSample sample = XmSample::Pcm8({1});
    sample.volume = 200;
    // A volume of 200 is limited to 64.
    EXPECT_EQ(SampleOf(*Load(WithSamples({sample})).song, 0, 0).volume, 64);
}

TEST(XmLoaderLimitsTest, EveryRefusalHasItsOwnOneLineText) {
    const LoadError errors[] = {LoadError::None, LoadError::NotXm, LoadError::HeaderCutShort};
    std::set<std::string> texts;
    for (const LoadError error : errors) {
        const std::string text = LoadErrorText(error);
        EXPECT_NE(text, "");
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
        texts.insert(text);
    }
    // Three distinct texts: no two errors share a message.
    EXPECT_EQ(texts.size(), std::size(errors));
}

// The instrument header size says where the sample headers start: trackers write 263 with samples,
// 29 or 33 (with the sample header size field) without, and some pad the header further.
TEST(XmLoaderTest, InstrumentHeaderSizesPlaceTheSampleHeaders) {
    struct Case {
        const char* name;
        std::uint32_t headerSize;
        bool withSample;
    };
    const Case cases[] = {
        {"29, without samples", 29, false},
        {"33, without samples", 33, false},
        {"263, with a sample", 263, true},
        {"300, with a sample and 37 bytes of padding", 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmModule module = WithSamples({});
        if (c.withSample) {
            module.instruments[0].samples = {Raw8({0x11, 0x01})};
        }
        module.instruments[0].headerSizeOverride = c.headerSize;
        module.instruments[0].fadeout = 0x10;
        module.instruments[0].sampleMap[95] = 5;
        module.instruments.push_back(XmInstrument::WithSample(Raw8({7})));
        const LoadResult loaded = Load(module);
        ASSERT_TRUE(Loaded(loaded));
        const Instrument& first = loaded.song->instruments[0];
        EXPECT_EQ(first.sampleCount, c.withSample ? 1 : 0);
        // Fadeout 0x10 is doubled to 0x20 when the fields are read.
        EXPECT_EQ(first.fadeout, c.withSample ? 0x20 : 0);
        EXPECT_EQ(first.sampleMap[95], c.withSample ? 5 : 0);  // without samples the fields are not read
        if (c.withSample) {
            EXPECT_EQ(DataOf(SampleOf(*loaded.song, 0, 0)),
                      (std::vector<std::int16_t>{0x1100, 0x1200, 0, 0, 0, 0, 0, 0, 0, 0}));
        }
        EXPECT_EQ(SampleOf(*loaded.song, 1, 0).data[0], 7 * 256);  // the next instrument follows
        EXPECT_EQ(loaded.song->missingData, "");
    }
}

// A header of 33 bytes on an instrument with samples: the fields past the 33 bytes (the map is
// written as zeros) are read from the bytes that follow them, the sample header first; the sample
// headers from where the size says.
TEST(XmLoaderTest, InstrumentHeaderShorterThanItsFields) {
    // Three data bytes, so the sample header's length field holds 3, which is what sampleMap[0] is
    // expected to pick up.
    XmModule module = WithSamples({Raw8({0x11, 0x01, 0x02})});
    module.instruments[0].headerSizeOverride = 33;
    module.instruments.push_back(XmInstrument::WithSample(Raw8({7})));
    const LoadResult loaded = Load(module);
    ASSERT_TRUE(Loaded(loaded));
    const Instrument& first = loaded.song->instruments[0];
    EXPECT_EQ(first.sampleMap[0], 3);      // the sample header's length: 3 bytes
    EXPECT_EQ(first.sampleMap[12], 64);    // its volume
    EXPECT_EQ(first.sampleMap[15], 128);   // its panning
    EXPECT_EQ(first.sampleMap[40], 0x11);  // the first data byte
    const Sample& sample = SampleOf(*loaded.song, 0, 0);
    EXPECT_EQ(sample.length, 3u);
    EXPECT_EQ(sample.volume, 64);
    EXPECT_EQ(sample.data[2], 0x1400);  // running sums 0x11, 0x12, 0x14 as high bytes
    EXPECT_EQ(SampleOf(*loaded.song, 1, 0).data[0], 7 * 256);
    EXPECT_EQ(loaded.song->missingData, "");  // the fields were read inside the file
}

// Bytes past the module header that the file lacks read as zeros, and the song says what was missing.
TEST(XmLoaderTruncationTest, AFileEndingInsideAPatternReadsTheRestAsZeros) {
    XmModule module;
    module.channelCount = 2;
    module.AddPattern(1);
    module.AddPattern(2);
    module.orders = {0, 1};
    // Unpacked cells take 5 bytes each, so byte offsets into the cell data are easy to count.
    for (XmPattern& pattern : module.patterns) {
        pattern.encoding = XmEncoding::Unpacked;
    }
    module.patterns[0].At(0, 0) = {1, 1, 0x10, 0x0C, 0x01};
    module.patterns[0].At(0, 1) = {2, 1, 0x11, 0x0C, 0x02};
    module.patterns[1].At(0, 0) = {0x31, 2, 0x40, 0x0C, 0x20};
    module.patterns[1].At(0, 1) = {0x32, 3, 0x41, 0x0A, 0x21};
    module.patterns[1].At(1, 0) = {5, 1, 0x10, 0x0F, 6};
    module.patterns[1].At(1, 1) = {6, 1, 0x12, 0x0F, 7};
    std::vector<std::uint8_t> bytes = WriteXm(module);
    // Pattern 0 holds 2 cells of 5 bytes; pattern 1's cells follow its header. Keep 7 of its 20 bytes.
    const std::size_t secondCells = kFirstPattern + kPatternHeader + 10 + kPatternHeader;
    // Pattern 1 has 2 rows of 2 cells at 5 bytes each, which is 20 bytes. This check holds the
    // layout the cut relies on.
    ASSERT_EQ(bytes.size(), secondCells + 20);
    // Seven bytes keep cell 0 whole plus the note and instrument of cell 1. The other 13 bytes are
    // missing.
    bytes.resize(secondCells + 7);
    const LoadResult loaded = LoadXm(bytes);
    ASSERT_TRUE(Loaded(loaded));
    const Song& song = *loaded.song;
    // Pattern 0 lies wholly before the cut and reads normally.
    EXPECT_EQ(song.patterns[0].cells[1].parameter, 0x02);
    ASSERT_EQ(song.patterns[1].rowCount, 2);
    const NoteCell* cells = song.patterns[1].cells.get();
    EXPECT_EQ(cells[0].parameter, 0x20);
    EXPECT_EQ(cells[1].note, 0x32);
    EXPECT_EQ(cells[1].instrument, 3);
    EXPECT_EQ(cells[1].volume, 0);
    EXPECT_EQ(cells[1].effect, 0);
    EXPECT_EQ(cells[1].parameter, 0);
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(cells[i].note, 0) << i;
        EXPECT_EQ(cells[i].instrument, 0) << i;
        EXPECT_EQ(cells[i].volume, 0) << i;
        EXPECT_EQ(cells[i].effect, 0) << i;
        EXPECT_EQ(cells[i].parameter, 0) << i;
    }
    EXPECT_TRUE(NotesMissing(song, "pattern 1", 13));
}

TEST(XmLoaderTruncationTest, AFileEndingInsideASampleCutsTheSample) {
    XmSample sample = Raw8({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    sample.loop = XmLoop::Forward;
    sample.loopStart = 2;
    sample.loopLength = 8;
    const std::vector<std::uint8_t> bytes = WriteXm(WithSamples({sample}));
    // The file is cut 4 bytes short, which removes the last 4 of the sample's 10 bytes and leaves
    // 6 frames.
    const LoadResult loaded = LoadXm(std::span<const std::uint8_t>(bytes).first(bytes.size() - 4));
    ASSERT_TRUE(Loaded(loaded));
    const Sample& cut = SampleOf(*loaded.song, 0, 0);
    EXPECT_EQ(cut.length, 6u);
    EXPECT_EQ(cut.loopStart, 2u);
    // The loop from 2 to 10 is cut to end at 6, giving length 4.
    EXPECT_EQ(cut.loopLength, 4u);
    // Running sums 1, 3, 6, 10, 15, 21 as high bytes; the loop guard repeats data[2].
    EXPECT_EQ(DataOf(cut), (std::vector<std::int16_t>{256, 768, 1536, 2560, 3840, 5376, 1536, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(NotesMissing(*loaded.song, "sample 1 of instrument 1", 4));
}

TEST(XmLoaderTruncationTest, AFileEndingAfterTheModuleHeaderLoadsEmpty) {
    std::vector<std::uint8_t> bytes = WriteXm(XmModule::OneSample(XmSample::Pcm8({1, 2}), 4));
    // Only the module header is kept. Every pattern and instrument header reads as zeros.
    bytes.resize(kFirstPattern);
    const LoadResult loaded = LoadXm(bytes);
    ASSERT_TRUE(Loaded(loaded));
    const Song& song = *loaded.song;
    EXPECT_EQ(song.patterns[0].rowCount, 1);  // a header of zeros: 0 rows
    // The instrument header is missing, so the instrument has no samples.
    EXPECT_EQ(song.instruments[0].sampleCount, 0);
    EXPECT_NE(song.missingData.find("pattern 0"), std::string::npos) << song.missingData;
}

TEST(LoadSongTest, LoadsThroughTheInstalledHooksAndRefusesCleanly) {
    const std::filesystem::path path =
        std::filesystem::path(::testing::TempDir()) / ("xm_loader_test_" + std::to_string(::getpid()) + ".xm");
    std::vector<std::uint8_t> bytes = WriteXm(XmModule::OneSample(XmSample::Pcm8({3, 4})));
    // Rewrites the file from the current bytes, so the corrupted case below reuses the same path.
    const auto write = [&] {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    };
    write();
    // LoadSong reads the path through the installed callbacks, so they are installed before the
    // first load.
    InstallFileBackedCallbacks();
    Song* song = LoadSong(path.string(), nullptr);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->instruments[0].samples[0]->data[1], 4 * 256);
    // FreeSong returns 1 for a song it freed and 0 for null, as checked below.
    EXPECT_EQ(FreeSong(song), 1);

    EXPECT_EQ(LoadSong("/no/such/module.xm", nullptr), nullptr);
    // A changed signature byte makes the file no module, so LoadSong returns null.
    bytes[3] = 'X';
    write();
    EXPECT_EQ(LoadSong(path.string(), nullptr), nullptr);
    EXPECT_EQ(FreeSong(nullptr), 0);
    std::filesystem::remove(path);
    // With the callbacks cleared, even a name that was never a file gives null rather than a song.
    InstallFileCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(LoadSong("TRACK", nullptr), nullptr);
}

}  // namespace
}  // namespace vorlane
