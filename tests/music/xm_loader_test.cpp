#include "music/xm_loader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "music/output.h"
#include "music/replay.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane {
namespace {

constexpr std::size_t kFirstPattern = 336;  // 60 + the default header size
constexpr std::size_t kPatternHeader = 9;

struct Loaded {
    std::unique_ptr<Song> song;
    int result;
};

// Loads bytes through the resource hooks, which take a cursor over any memory as their handle.
Loaded LoadBytes(const std::vector<std::uint8_t>& bytes, SampleLoader sampleLoader = nullptr) {
    InstallResourceCallbacks();
    MemoryFile cursor{static_cast<std::int32_t>(bytes.size()), 0, bytes.data()};
    ModuleSource source{&cursor};
    Loaded loaded{std::make_unique<Song>(), 0};
    loaded.song->sampleLoader = sampleLoader;
    loaded.result = LoadXm(*loaded.song, &source);
    return loaded;
}

Loaded Load(const XmModule& module, SampleLoader sampleLoader = nullptr) {
    return LoadBytes(WriteXm(module), sampleLoader);
}

// A module with one instrument holding the given samples.
XmModule WithSamples(std::vector<XmSample> samples) {
    XmModule module = XmModule::OneSample(XmSample::Pcm8({0}), 1);
    module.instruments[0].samples = std::move(samples);
    return module;
}

XmSample Raw8(std::vector<std::uint8_t> bytes) {
    XmSample sample;
    sample.bits = 8;
    sample.rawData = std::move(bytes);
    return sample;
}

const Sample& SampleOf(const Song& song, int instrument, int slot) { return *song.instruments[instrument].samples[slot]; }

std::vector<std::int16_t> DataOf(const Sample& sample) {
    return {sample.data.get(), sample.data.get() + sample.length + sampleDataPadding};
}

TEST(XmLoaderTest, SignatureMustMatchByteForByte) {
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint8_t byte;
        int result;
    };
    const Case cases[] = {
        {"as written", 0, 'E', 1},
        {"17th byte not a blank", 16, '_', 0},
        {"first letter in lower case", 0, 'e', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = WriteXm(XmModule::OneSample(XmSample::Pcm8({1, 2})));
        bytes[c.offset] = c.byte;
        const Loaded loaded = LoadBytes(bytes);
        EXPECT_EQ(loaded.result, c.result);
    }
    EXPECT_EQ(LoadBytes({}).result, 0);
}

TEST(XmLoaderTest, HeaderValuesAndDefaults) {
    XmModule module = XmModule::OneSample(XmSample::Pcm8({1}));
    module.flags = 1;
    module.defaultSpeed = 5;
    module.defaultBpm = 140;
    module.channelCount = 1;
    module.orders = {0, 0, 0};
    module.restartPosition = 2;
    const Loaded loaded = Load(module);
    ASSERT_EQ(loaded.result, 1);
    const Song& song = *loaded.song;
    EXPECT_EQ(song.tickHandler, &ReplayTick);
    EXPECT_EQ(song.defaultGlobalVolume, 64);
    EXPECT_EQ(song.flags, 1);
    EXPECT_EQ(song.defaultSpeed, 5);
    EXPECT_EQ(song.defaultBpm, 140);
    EXPECT_EQ(song.songLength, 3);
    EXPECT_EQ(song.restartPosition, 2);
    EXPECT_EQ(song.instrumentCount, 1);
    EXPECT_EQ(song.globalVolume, 0);
    EXPECT_EQ(song.samplesPerTick, 0);
}

TEST(XmLoaderTest, PatternsNamedByTheOrderTableButNotStoredAreEmpty) {
    XmModule module;
    for (int p = 0; p < 3; ++p) {
        module.AddPattern(2).At(1, 0).note = static_cast<std::uint8_t>(10 + p);
    }
    module.orders = {0, 5, 2, 200};
    module.songLengthOverride = 3;  // entry 200 is not looked at
    const Loaded loaded = Load(module);
    ASSERT_EQ(loaded.result, 1);
    const Song& song = *loaded.song;
    EXPECT_EQ(song.referencedPatternCount, 6);
    EXPECT_EQ(song.patternCount, 6);
    EXPECT_EQ(song.patterns[2].rowCount, 2);
    EXPECT_EQ(song.patterns[2].cells[1].note, 12);
    for (int p = 3; p < 6; ++p) {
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
    empty.encoding = XmEncoding::None;
    module.AddPattern(1).At(0, 1) = {0x31, 2, 0x40, 0x0C, 0x20};
    module.orders = {0, 1};
    const Loaded loaded = Load(module);
    ASSERT_EQ(loaded.result, 1);
    const Song& song = *loaded.song;
    EXPECT_EQ(song.patterns[0].rowCount, 4);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(song.patterns[0].cells[i].note, 0);
    }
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
    const Loaded loaded = LoadBytes(bytes);
    ASSERT_EQ(loaded.result, 1);
    const NoteCell* cells = loaded.song->patterns[0].cells.get();
    EXPECT_EQ(cells[0].note, 0);
    EXPECT_EQ(cells[0].instrument, 0);
    EXPECT_EQ(cells[1].note, 0x31);
    EXPECT_EQ(cells[1].instrument, 2);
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
    for (int c = 0; c < 4; ++c) {
        pattern.At(0, c) = cases[c].in;
    }
    module.orders = {0};
    const Loaded loaded = Load(module);
    ASSERT_EQ(loaded.result, 1);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(loaded.song->patterns[0].cells[c].note, cases[c].note) << c;
        EXPECT_EQ(loaded.song->patterns[0].cells[c].instrument, cases[c].instrument) << c;
    }
}

TEST(XmLoaderTest, AtMostSixteenSamplesPerInstrument) {
    for (const int count : {16, 17}) {
        std::vector<XmSample> samples(count, XmSample::Pcm8({1, 2, 3}));
        const Loaded loaded = Load(WithSamples(samples));
        EXPECT_EQ(loaded.result, count <= 16 ? 1 : 0) << count;
        if (count == 16) {
            EXPECT_EQ(loaded.song->instruments[0].sampleCount, 16);
            EXPECT_EQ(SampleOf(*loaded.song, 0, 15).data[2], 3 * 256);
        }
    }
}

TEST(XmLoaderTest, InstrumentWithoutSamplesHasOnlyEmptySlots) {
    XmModule module = WithSamples({});
    module.instruments[0].fadeout = 100;
    module.instruments[0].sampleMap.fill(3);
    module.instruments.push_back(XmInstrument::WithSample(XmSample::Pcm8({7})));
    const Loaded loaded = Load(module);
    ASSERT_EQ(loaded.result, 1);
    const Instrument& instrument = loaded.song->instruments[0];
    EXPECT_EQ(instrument.sampleCount, 0);
    for (const Sample* sample : instrument.samples) {
        EXPECT_EQ(sample, &emptySample);
    }
    EXPECT_EQ(instrument.sampleMap[0], 0);
    EXPECT_EQ(instrument.fadeout, 0);
    EXPECT_EQ(instrument.volumeFlags, 0);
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
    const Loaded loaded = Load(module);
    ASSERT_EQ(loaded.result, 1);
    const Instrument& loadedInstrument = loaded.song->instruments[0];
    EXPECT_EQ(loadedInstrument.fadeout, 0x0002);  // doubled, kept to 16 bits
    EXPECT_EQ(loadedInstrument.sampleMap[95], 4);
    EXPECT_EQ(loadedInstrument.volumePointCount, 3);
    EXPECT_EQ(loadedInstrument.volumeEnvelope[1].x, 10);
    EXPECT_EQ(loadedInstrument.volumeEnvelope[1].y, 32);
    EXPECT_EQ(loadedInstrument.volumeSustain, 1);
    EXPECT_EQ(loadedInstrument.volumeLoopEnd, 2);
    EXPECT_EQ(loadedInstrument.volumeFlags, kEnvelopeOn | kEnvelopeLoop);
    EXPECT_EQ(loadedInstrument.panningPointCount, 1);
    EXPECT_EQ(loadedInstrument.panningFlags, 0);  // fewer than 2 points
    EXPECT_EQ(loadedInstrument.vibratoType, 1);
    EXPECT_EQ(loadedInstrument.vibratoSweep, 2);
    EXPECT_EQ(loadedInstrument.vibratoDepth, 3);
    EXPECT_EQ(loadedInstrument.vibratoRate, 4);
    EXPECT_EQ(loadedInstrument.samples[1], &emptySample);
}

TEST(XmLoaderTest, EightBitDeltaDataBecomesHighBytes) {
    const Loaded loaded = Load(WithSamples({Raw8({0x10, 0x10, 0xF0})}));
    ASSERT_EQ(loaded.result, 1);
    const Sample& sample = SampleOf(*loaded.song, 0, 0);
    EXPECT_EQ(sample.length, 3u);
    EXPECT_EQ(sample.bits, 16);
    EXPECT_EQ(DataOf(sample), (std::vector<std::int16_t>{4096, 8192, 4096, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(XmLoaderTest, SixteenBitSampleHeaderIsHalved) {
    XmSample sixteen;
    sixteen.bits = 16;
    sixteen.byteLengthOverride = 6;
    sixteen.loopStartBytesOverride = 2;
    sixteen.loopLengthBytesOverride = 2;
    sixteen.typeOverride = 0x11;
    sixteen.rawData = std::vector<std::uint8_t>{0x00, 0x01, 0x00, 0x01, 0xFF, 0xFF};
    const Loaded loaded = Load(WithSamples({sixteen, Raw8({0x05})}));
    ASSERT_EQ(loaded.result, 1);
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
    odd.rawData = std::vector<std::uint8_t>{1, 0, 2, 0, 3, 0, 0x22};
    const Loaded loaded = Load(WithSamples({odd, Raw8({0x05})}));
    ASSERT_EQ(loaded.result, 1);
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
        sample.values.assign(c.bits == 16 ? 50 : 100, 1);
        sample.typeOverride = c.type;
        sample.loopStartBytesOverride = c.loopStartBytes;
        sample.loopLengthBytesOverride = c.loopLengthBytes;
        const Loaded loaded = Load(WithSamples({sample}));
        ASSERT_EQ(loaded.result, 1);
        const Sample& loadedSample = SampleOf(*loaded.song, 0, 0);
        EXPECT_EQ(loadedSample.loopMode, c.loopMode);
        EXPECT_EQ(loadedSample.loopStart, c.loopStart);
        EXPECT_EQ(loadedSample.loopLength, c.loopLength);
        EXPECT_LE(std::uint64_t{loadedSample.loopStart} + loadedSample.loopLength, loadedSample.length);
    }
}

TEST(XmLoaderTest, LoopGuardFollowsTheLoop) {
    struct Case {
        XmLoop loop;
        std::size_t guardIndex;
        std::size_t copiedFrom;
    };
    const Case cases[] = {{XmLoop::Forward, 20, 10}, {XmLoop::PingPong, 20, 19}};
    std::vector<std::int16_t> values(100);
    for (int i = 0; i < 100; ++i) {
        values[i] = static_cast<std::int16_t>(i * 300 - 15000);
    }
    for (const Case& c : cases) {
        XmSample sample = XmSample::Pcm16(values);
        sample.loop = c.loop;
        sample.loopStart = 10;
        sample.loopLength = 10;
        const Loaded loaded = Load(WithSamples({sample}));
        ASSERT_EQ(loaded.result, 1);
        const std::vector<std::int16_t> data = DataOf(SampleOf(*loaded.song, 0, 0));
        EXPECT_EQ(data[c.guardIndex], values[c.copiedFrom]);
        EXPECT_EQ(data[99], values[99]);
        EXPECT_EQ(data[100], 0);
    }
    const Loaded unlooped = Load(WithSamples({XmSample::Pcm16(values)}));
    const std::vector<std::int16_t> data = DataOf(SampleOf(*unlooped.song, 0, 0));
    EXPECT_EQ(data[20], values[20]);
    EXPECT_EQ(data[100], 0);
}

TEST(XmLoaderTest, EmptySampleHasNoDataAndReadsNoBytes) {
    const Loaded loaded = Load(WithSamples({XmSample::Pcm8({}), Raw8({0x09})}));
    ASSERT_EQ(loaded.result, 1);
    const Sample& empty = SampleOf(*loaded.song, 0, 0);
    EXPECT_EQ(empty.length, 0u);
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.loopMode, LoopNone);
    EXPECT_EQ(SampleOf(*loaded.song, 0, 1).data[0], 9 * 256);
}

struct HookCall {
    std::int32_t byteCount, bits, instrument, sample;
};
std::vector<HookCall> hookCalls;

void FillFromHook(std::uint8_t* buffer, std::int32_t byteCount, std::int32_t bits, std::int32_t instrument,
                  std::int32_t sample) {
    hookCalls.push_back({byteCount, bits, instrument, sample});
    for (std::int32_t i = 0; i < byteCount; ++i) {
        buffer[i] = static_cast<std::uint8_t>(0x10 + i);
    }
}

TEST(XmLoaderTest, SampleHookSuppliesFinalValues) {
    hookCalls.clear();
    XmModule module = WithSamples({Raw8({1, 2, 3}), XmSample::Pcm8({}), XmSample::Pcm16({5, 6})});
    module.instruments.push_back(XmInstrument::WithSample(Raw8({4})));
    const Loaded loaded = Load(module, FillFromHook);
    ASSERT_EQ(loaded.result, 1);
    ASSERT_EQ(hookCalls.size(), 3u);  // not for the empty sample
    EXPECT_EQ(hookCalls[0].byteCount, 3);
    EXPECT_EQ(hookCalls[0].bits, 8);
    EXPECT_EQ(hookCalls[1].byteCount, 4);
    EXPECT_EQ(hookCalls[1].bits, 16);
    EXPECT_EQ(hookCalls[1].sample, 2);
    EXPECT_EQ(hookCalls[2].instrument, 1);
    EXPECT_EQ(hookCalls[2].sample, 0);
    // Not delta-decoded; 8-bit values still become high bytes; the source moved past the data.
    EXPECT_EQ(DataOf(SampleOf(*loaded.song, 0, 0))[2], 0x12 * 256);
    EXPECT_EQ(DataOf(SampleOf(*loaded.song, 0, 2))[1], 0x1312);
    EXPECT_EQ(SampleOf(*loaded.song, 1, 0).data[0], 0x10 * 256);
    EXPECT_EQ(SampleOf(*loaded.song, 1, 0).length, 1u);
}

// Limits the loader enforces so that playback cannot read or write out of bounds.
TEST(XmLoaderLimitsTest, ModulesThePlayerCannotHoldAreRefused) {
    struct Case {
        const char* name;
        void (*change)(XmModule&);
    };
    const Case cases[] = {
        {"33 channels", [](XmModule& m) { m.channelCount = 33; }},
        {"257 stored patterns", [](XmModule& m) { m.storedPatternCountOverride = 257; }},
        {"129 instruments", [](XmModule& m) { m.instrumentCountOverride = 129; }},
        {"a pattern of 257 rows", [](XmModule& m) { m.patterns[0].rowCount = 257; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmModule module = XmModule::OneSample(XmSample::Pcm8({1}), 4);
        c.change(module);
        EXPECT_EQ(Load(module).result, 0);
    }
    XmModule widest;
    widest.channelCount = 32;
    widest.AddPattern(2).At(1, 31).note = 5;
    widest.orders = {0};
    const Loaded loaded = Load(widest);
    ASSERT_EQ(loaded.result, 1);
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
        const Loaded loaded = Load(module);
        ASSERT_EQ(loaded.result, 1);
        EXPECT_EQ(loaded.song->songLength, c.expectedLength);
        EXPECT_EQ(loaded.song->restartPosition, c.expectedRestart);
        EXPECT_EQ(loaded.song->referencedPatternCount, 1);
    }
}

TEST(XmLoaderLimitsTest, TempoZeroIsReplaced) {
    XmModule module = XmModule::OneSample(XmSample::Pcm8({1}));
    module.defaultBpm = 0;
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
    const Loaded loaded = Load(module);
    ASSERT_EQ(loaded.result, 1);
    EXPECT_EQ(loaded.song->patterns[0].rowCount, 1);
    EXPECT_EQ(loaded.song->patterns[0].cells[0].note, 0);
    EXPECT_EQ(loaded.song->patterns[1].cells[0].note, 7);
}

TEST(XmLoaderLimitsTest, EnvelopesNeverReachPastTheirPoints) {
    XmModule module = XmModule::OneSample(XmSample::Pcm8({1}));
    XmEnvelope& volume = module.instruments[0].volumeEnvelope;
    volume.points.assign(12, {0, 64});
    volume.pointCountOverride = 13;
    volume.type = kEnvelopeOn | kEnvelopeLoop;
    volume.loopStart = 2;
    volume.loopEnd = 11;
    XmEnvelope& panning = module.instruments[0].panningEnvelope;
    panning.points.assign(3, {0, 32});
    panning.type = kEnvelopeOn | kEnvelopeSustain | kEnvelopeLoop;
    panning.loopStart = 0;
    panning.loopEnd = 3;
    const Loaded loaded = Load(module);
    ASSERT_EQ(loaded.result, 1);
    const Instrument& instrument = loaded.song->instruments[0];
    EXPECT_EQ(instrument.volumePointCount, 12);
    EXPECT_EQ(instrument.volumeFlags, kEnvelopeOn | kEnvelopeLoop);
    EXPECT_EQ(instrument.panningPointCount, 3);
    EXPECT_EQ(instrument.panningFlags, kEnvelopeOn | kEnvelopeSustain);  // loop end not among the points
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
        sample.loopLengthBytesOverride = c.declaredBytes;
        const Loaded loaded = Load(WithSamples({sample}));
        ASSERT_EQ(loaded.result, 1);
        const Sample& loadedSample = SampleOf(*loaded.song, 0, 0);
        EXPECT_EQ(loadedSample.length, c.expectedLength);
        EXPECT_EQ(loadedSample.loopStart + loadedSample.loopLength, c.expectedLength);
    }
}

TEST(XmLoaderLimitsTest, SampleVolumeAboveSixtyFourIsLimited) {
    XmSample sample = XmSample::Pcm8({1});
    sample.volume = 200;
    EXPECT_EQ(SampleOf(*Load(WithSamples({sample})).song, 0, 0).volume, 64);
}

TEST(LoadSongTest, LoadsThroughTheInstalledHooksAndRefusesCleanly) {
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "xm_loader_test.xm";
    std::vector<std::uint8_t> bytes = WriteXm(XmModule::OneSample(XmSample::Pcm8({3, 4})));
    const auto write = [&] {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    };
    write();
    InstallFileBackedCallbacks();
    Song* song = LoadSong(path.string(), nullptr);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->instruments[0].samples[0]->data[1], 4 * 256);
    EXPECT_EQ(FreeSong(song), 1);

    EXPECT_EQ(LoadSong("/no/such/module.xm", nullptr), nullptr);
    bytes[3] = 'X';
    write();
    EXPECT_EQ(LoadSong(path.string(), nullptr), nullptr);
    EXPECT_EQ(FreeSong(nullptr), 0);
    std::filesystem::remove(path);
    InstallFileCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(LoadSong("TRACK", nullptr), nullptr);
}

}  // namespace
}  // namespace vorlane
