#include "audio/output.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/module_source.h"
#include "audio/song_loading.h"
#include "music/engine.h"
#include "music/mixer.h"
#include "music/voice.h"
#include "music/xm_loader.h"
#include "platform/run_options.h"
#include "tests/audio/polled_clock.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane {
namespace {

void WaitMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A forward-looped sample holding one value throughout, long enough never to reach its loop.
std::unique_ptr<Sample> ConstantSample(std::int16_t value, std::uint32_t length = 1 << 20) {
    auto sample = std::make_unique<Sample>();
    sample->length = length;
    sample->loopLength = length;
    sample->loopMode = LoopForward;
    sample->bits = 16;
    sample->data = std::make_unique<std::int16_t[]>(length + sampleDataPadding);
    std::fill_n(sample->data.get(), length + sampleDataPadding, value);
    return sample;
}

// Starts voice 0 on sample at step 1.0 with both gains already at full: no ramp runs.
void StartVoice(Voice& v, const Sample* sample) {
    v.sample = sample;
    v.position = 0;
    v.positionFrac = 0;
    v.step = 1;
    v.stepFrac = 0;
    v.direction = DirectionForward;
    v.leftVolume = v.rightVolume = v.currentLeft = v.currentRight = 255;
    v.rampTargetLeft = v.rampTargetRight = 255;
    v.rampFramesLeft = 0;
}

void InstallHooks() {
    InstallFileCallbacks(ResourceOpen, ResourceClose, ResourceRead, ResourceSeek, ResourceTell);
}

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override { InstallHooks(); }
    void TearDown() override {
        StopPlayback(&song);
        CloseOutput();
        platform::SetRunOptions(platform::RunOptions{});
    }

    // Gives the fixture's song a tick handler of the test's own: the replay engine plays no part.
    Song* UseSong(TickHandler handler, std::int16_t bpm = 125) {
        song.tickHandler = handler;
        song.defaultBpm = bpm;
        song.defaultSpeed = 6;
        song.channelCount = 1;
        return &song;
    }

    // The device plays only as far as the test moves this clock.
    test::PolledClock clock;
    platform::ScopedAudioClock useClock{clock};
    Song song;  // outlives any mixing thread: TearDown stops playback first
};

struct RateCase {
    std::int32_t rate;
    std::int32_t blockLength;
    std::int32_t ringLength;
    std::int32_t rampLength;
};

class OutputRateTest : public OutputTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(OutputRateTest, OpenFixesBlockRingAndRampSizes) {
    const RateCase c = GetParam();
    ASSERT_EQ(OpenOutput(c.rate), 1);
    EXPECT_TRUE(OutputIsOpen());
    EXPECT_EQ(mixRate, c.rate);
    EXPECT_EQ(blockLength, c.blockLength);
    EXPECT_EQ(ringLength, c.ringLength);
    EXPECT_EQ(ringLength / blockLength, 100);
    const Engine* engine = OutputEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->mixRate, c.rate);
    EXPECT_EQ(engine->blockLength, c.blockLength);
    EXPECT_EQ(engine->ramp.rampLength, c.rampLength);
    EXPECT_FLOAT_EQ(engine->ramp.invRampLength, 1.0f / static_cast<float>(c.rampLength));
}

INSTANTIATE_TEST_SUITE_P(Rates, OutputRateTest,
                         ::testing::Values(RateCase{44000, 880, 88000, 127},
                                           RateCase{44100, 884, 88400, 128},
                                           RateCase{22050, 444, 44400, 64},
                                           RateCase{48000, 960, 96000, 139},
                                           RateCase{11025, 220, 22000, 32},
                                           RateCase{8000, 160, 16000, 23}));

TEST_F(OutputTest, OpenResetsEveryVoice) {
    ASSERT_EQ(OpenOutput(44000), 1);
    OutputEngine()->voices[7].volume = 99;
    OutputEngine()->voices[200].sample = &emptySample;
    ASSERT_EQ(OpenOutput(44000), 1);
    const auto& voices = OutputEngine()->voices;
    for (int i = 0; i < voiceCount; ++i) {
        EXPECT_EQ(voices[i].index, i);
        EXPECT_EQ(voices[i].step, 1);
    }
    EXPECT_EQ(voices[7].volume, 0);
    EXPECT_EQ(voices[200].sample, nullptr);
}

TEST_F(OutputTest, MissingHookRefusesAndLeavesTheDeviceAlone) {
    ASSERT_EQ(OpenOutput(44000), 1);
    InstallFileCallbacks(ResourceOpen, ResourceClose, ResourceRead, ResourceSeek, nullptr);
    EXPECT_EQ(OpenOutput(22050), 0);
    EXPECT_TRUE(OutputIsOpen());
    EXPECT_EQ(mixRate, 44000);
    EXPECT_EQ(blockLength, 880);

    CloseOutput();
    EXPECT_EQ(OpenOutput(44000), 0);
    EXPECT_FALSE(OutputIsOpen());
}

TEST_F(OutputTest, RateWithoutSensibleBlocksIsRefused) {
    ASSERT_EQ(OpenOutput(44000), 1);
    for (std::int32_t rate : {0, -44000, minMixRate - 1, maxMixRate + 1}) {
        EXPECT_EQ(OpenOutput(rate), 0) << rate;
        EXPECT_EQ(mixRate, 44000);
        EXPECT_TRUE(OutputIsOpen());
    }
}

TEST_F(OutputTest, TempoGivesFramesPerTick) {
    const struct {
        std::int32_t bpm, frames;
    } cases[] = {{125, 880}, {127, 866}, {32, 3437}, {255, 431}};
    for (const auto& c : cases) {
        Engine engine(44000);
        engine.SetTempo(c.bpm);
        EXPECT_EQ(engine.bpm, c.bpm);
        EXPECT_EQ(engine.samplesPerTick, c.frames) << c.bpm;
    }
}

TEST_F(OutputTest, TempoEqualsTheIntegerQuotientForEveryRateAndBpm) {
    // The rate is set on the engine directly: the tempo rule holds below the rates an engine is made for.
    Engine engine(44000);
    int mismatches = 0;
    for (std::int32_t rate = 1; rate <= 96000; ++rate) {
        engine.mixRate = rate;
        for (std::int32_t bpm = 1; bpm <= 255; ++bpm) {
            engine.SetTempo(bpm);
            const std::int32_t quotient = std::max(rate * 5 / (2 * bpm), 1);
            if (engine.samplesPerTick != quotient && ++mismatches <= 5) {
                ADD_FAILURE() << "rate " << rate << " bpm " << bpm << ": " << engine.samplesPerTick
                              << " != " << quotient;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(OutputTest, TempoWithoutFiniteTickTakesTheFallbackAndNeverZeroFrames) {
    for (std::int32_t bpm : {0, -1, -32768}) {
        Engine engine(44000);
        engine.SetTempo(bpm);
        EXPECT_EQ(engine.bpm, fallbackBpm);
        EXPECT_EQ(engine.samplesPerTick, 880);
    }
    Engine fast(8000);
    fast.SetTempo(32767);  // 8000 x 5 / 65534 rounds to no frames at all
    EXPECT_EQ(fast.samplesPerTick, 1);
}

// Tick handlers record where voice 0 stands when they run: it moves one sample per frame.
std::vector<std::int32_t> tickPositions;
std::unique_ptr<Sample> tickSample;

void RecordTick(Engine& engine) {
    if (engine.voices[0].sample == nullptr) {
        StartVoice(engine.voices[0], tickSample.get());
    }
    tickPositions.push_back(engine.voices[0].position);
}

TEST_F(OutputTest, FirstBlockRunsTheTickHandlerBeforeMixing) {
    tickPositions.clear();
    tickSample = ConstantSample(1000);
    ASSERT_EQ(ConfigureOutput(44000), 1);
    ASSERT_EQ(BeginRender(UseSong(RecordTick)), 1);
    FillBlock();
    ASSERT_FALSE(tickPositions.empty());
    EXPECT_EQ(tickPositions[0], 0);
    // The voice the first tick started sounds from the block's first frame on.
    const auto mix = LastMixBlock();
    ASSERT_EQ(mix.size(), 2u * 880);
    EXPECT_FLOAT_EQ(mix[0], 1000.0f);
    EXPECT_FLOAT_EQ(mix[mix.size() - 1], 1000.0f);
    EXPECT_EQ(RingBlock(0)[0], 1000);
    EXPECT_EQ(blockIndex, 1);
}

TEST_F(OutputTest, TicksStartExactlyAtTheirFramesAcrossBlocks) {
    tickPositions.clear();
    tickSample = ConstantSample(1000);
    ASSERT_EQ(ConfigureOutput(44000), 1);
    ASSERT_EQ(BeginRender(UseSong(RecordTick, 127)), 1);
    FillBlock();
    EXPECT_EQ(tickPositions, (std::vector<std::int32_t>{0, 866}));
    EXPECT_EQ(OutputEngine()->samplesToNextTick, 2 * 866 - 880);
    FillBlock();
    FillBlock();
    EXPECT_EQ(tickPositions, (std::vector<std::int32_t>{0, 866, 1732, 2598}));
}

TEST_F(OutputTest, BeginRenderResetsThePlaybackState) {
    ASSERT_EQ(ConfigureOutput(44000), 1);
    UseSong(nullptr, 127);
    song.defaultGlobalVolume = 64;
    song.defaultSpeed = 3;
    Engine& engine = *OutputEngine();
    engine.globalVolume = 5;
    engine.tick = 4;
    engine.row = 9;
    engine.order = 2;
    engine.patternDelay = 3;
    engine.samplesToNextTick = 17;
    engine.nextRow = engine.nextOrder = 5;
    ASSERT_EQ(BeginRender(&song), 1);
    EXPECT_EQ(engine.globalVolume, 64);
    EXPECT_EQ(engine.speed, 3);
    EXPECT_EQ(engine.tick, 0);
    EXPECT_EQ(engine.row, 0);
    EXPECT_EQ(engine.order, 0);
    EXPECT_EQ(engine.patternDelay, 0);
    EXPECT_EQ(engine.samplesToNextTick, 0);
    EXPECT_EQ(engine.nextRow, -1);
    EXPECT_EQ(engine.nextOrder, -1);
    EXPECT_EQ(engine.bpm, 127);
    EXPECT_EQ(engine.samplesPerTick, 866);
    EXPECT_EQ(engine.CurrentSong(), &song);
    EXPECT_EQ(currentSong, &song);
    EXPECT_EQ(blockIndex, 0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(LastMixBlock().data()) % 16, 0u);
    EXPECT_EQ(BeginRender(nullptr), 0);
}

// A module of `channels` channels, each starting a looped note on row 0 when `notes` is set.
std::unique_ptr<Song> LoadedModule(std::uint16_t channels, bool notes) {
    XmSample sample = XmSample::Pcm8(std::vector<std::int8_t>(256, 100));
    sample.loop = XmLoop::Forward;
    sample.loopLength = 256;
    XmModule module = XmModule::OneSample(sample);
    module.channelCount = channels;
    module.patterns[0] = XmPattern(64, channels);
    for (int channel = 0; notes && channel < channels; ++channel) {
        module.patterns[0].At(0, channel) = XmCell{49, 1, 0, 0, 0};
    }
    LoadResult loaded = LoadXm(WriteXm(module));
    EXPECT_NE(loaded.song, nullptr) << LoadErrorText(loaded.error);
    return std::move(loaded.song);
}

// Broke: voices kept pointing into the samples of a song released after its playback ended, and
// the next song's first block mixed them (a heap use after free).
TEST_F(OutputTest, NextSongMixesNothingOfAReleasedOne) {
    ASSERT_EQ(ConfigureOutput(44000), 1);
    std::unique_ptr<Song> first = LoadedModule(4, true);
    ASSERT_EQ(BeginRender(first.get()), 1);
    FillBlock();
    ASSERT_NE(LastMixBlock().back(), 0.0f);
    FreeSong(first.release());
    std::unique_ptr<Song> second = LoadedModule(2, false);
    ASSERT_EQ(BeginRender(second.get()), 1);
    FillBlock();
    for (const float value : LastMixBlock()) ASSERT_EQ(value, 0.0f);
    EndRender();
}

struct RefillCase {
    std::int32_t deviceBlock;
    std::int32_t startIndex;
    int rendered;
    std::int32_t endIndex;
};

class RefillTest : public OutputTest, public ::testing::WithParamInterface<RefillCase> {};

TEST_P(RefillTest, RendersUpToTheBlockBehindThePlayedOne) {
    const RefillCase c = GetParam();
    ASSERT_EQ(ConfigureOutput(44000), 1);
    ASSERT_EQ(BeginRender(UseSong(nullptr)), 1);
    blockIndex = c.startIndex;
    // Three times round the ring and partway into the device's block: only the block counts.
    const std::uint64_t frames = 3ull * ringLength + c.deviceBlock * blockLength + 123;
    EXPECT_EQ(RefillBehind(frames * 4), c.rendered);
    EXPECT_EQ(blockIndex, c.endIndex);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefillTest,
                         ::testing::Values(RefillCase{5, 3, 2, 5},     // 3 and 4
                                           RefillCase{1, 97, 4, 1},    // 97, 98, 99 and 0
                                           RefillCase{0, 98, 2, 0},    // 98 and 99
                                           RefillCase{5, 40, 0, 40},   // too far behind: wait
                                           RefillCase{0, 0, 0, 0},     // never the played block
                                           RefillCase{1, 0, 1, 1}));

// Playback with a live mixing thread: the tick handler counts the ticks it has rendered.
std::atomic<int> ticksRendered{0};
std::atomic<int> handlersInside{0};
std::atomic<bool> handlersOverlapped{false};

void CountTick(Engine&) {
    if (handlersInside.fetch_add(1) != 0) {
        handlersOverlapped = true;
    }
    ticksRendered.fetch_add(1);
    handlersInside.fetch_sub(1);
}

// A thread left running after a stop would render here; none may. The device is moved on a block
// first, so that such a thread would find blocks behind it to render.
bool NoTickFor(test::PolledClock& clock, int ms) {
    clock.Advance(platform::PlayTimeOfFrames(880, 44000));
    const int before = ticksRendered.load();
    WaitMs(ms);
    return ticksRendered.load() == before;
}

TEST_F(OutputTest, PlaybackPrefillsTheRingThenRendersTheBlocksBehindThePlayedOne) {
    ASSERT_EQ(OpenOutput(44000), 1);
    UseSong(CountTick);
    ticksRendered = 0;
    ASSERT_EQ(StartPlayback(&song), 1);
    // One 880-frame tick per block at 125 BPM; the device has not moved, so the thread renders nothing.
    EXPECT_EQ(ticksRendered.load(), 100);
    ASSERT_TRUE(clock.PlayTo(880 + 1, 44000));  // into block 1: block 0 again
    EXPECT_EQ(ticksRendered.load(), 101);
    ASSERT_TRUE(clock.PlayTo(5 * 880, 44000));  // the first frame of block 5: blocks 1 to 4
    EXPECT_EQ(ticksRendered.load(), 105);
    EXPECT_EQ(StopPlayback(&song), 1);
    EXPECT_TRUE(threadFinished);
    EXPECT_EQ(currentSong, nullptr);
}

TEST_F(OutputTest, StartNeedsASongAndAnOpenOutput) {
    UseSong(CountTick);
    EXPECT_EQ(StartPlayback(&song), 0);
    ASSERT_EQ(OpenOutput(44000), 1);
    EXPECT_EQ(StartPlayback(nullptr), 0);
}

TEST_F(OutputTest, StopWithoutSongLeavesTheThreadRunning) {
    ASSERT_EQ(OpenOutput(44000), 1);
    UseSong(CountTick);
    ticksRendered = 0;
    ASSERT_EQ(StartPlayback(&song), 1);
    EXPECT_EQ(StopPlayback(nullptr), 0);
    ASSERT_TRUE(clock.PlayTo(3 * 880, 44000));
    EXPECT_EQ(ticksRendered.load(), 103);
    EXPECT_EQ(currentSong, &song);
    Song other;
    EXPECT_EQ(StopPlayback(&other), 1);  // any song stops whatever plays
    EXPECT_EQ(currentSong, nullptr);
}

TEST_F(OutputTest, SecondStopFindsNothingAndDoesNoHarm) {
    ASSERT_EQ(OpenOutput(44000), 1);
    UseSong(CountTick);
    ASSERT_EQ(StartPlayback(&song), 1);
    EXPECT_EQ(StopPlayback(&song), 1);
    EXPECT_EQ(StopPlayback(&song), 1);
    EXPECT_TRUE(RingBlock(0).empty());
    EXPECT_EQ(OutputEngine()->CurrentSong(), nullptr);
    EXPECT_TRUE(NoTickFor(clock, 30));
}

TEST_F(OutputTest, StopRightAfterStartWaitsForTheThreadsRealEnd) {
    ASSERT_EQ(OpenOutput(44000), 1);
    UseSong(CountTick);
    handlersOverlapped = false;
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(StartPlayback(&song), 1);
        ASSERT_EQ(StopPlayback(&song), 1);
        ASSERT_EQ(StartPlayback(&song), 1);  // stops the thread the first start made, if any
        ASSERT_EQ(StopPlayback(&song), 1);
        ASSERT_TRUE(threadFinished);
        // No thread is left behind to go on rendering.
        ASSERT_TRUE(NoTickFor(clock, 10)) << "round " << round;
    }
    EXPECT_FALSE(handlersOverlapped);
}

TEST_F(OutputTest, CloseWhilePlayingEndsTheThreadFirst) {
    ASSERT_EQ(OpenOutput(44000), 1);
    UseSong(CountTick);
    ASSERT_EQ(StartPlayback(&song), 1);
    CloseOutput();
    EXPECT_FALSE(OutputIsOpen());
    EXPECT_EQ(currentSong, nullptr);
    EXPECT_TRUE(NoTickFor(clock, 30));
}

std::uint32_t RecordedBytes(const std::filesystem::path& path) {
    return static_cast<std::uint32_t>(std::filesystem::file_size(path) - 44);
}

TEST_F(OutputTest, StoppingResetsTheDeviceSoTheRecordingEndsThere) {
    const auto path =
        std::filesystem::temp_directory_path() / ("vorlane_output_stop_" + std::to_string(::getpid()) + ".wav");
    platform::RunOptions options;
    options.recordAudioPath = path.string();
    platform::SetRunOptions(options);
    ASSERT_EQ(OpenOutput(44000), 1);
    UseSong(CountTick);
    ASSERT_EQ(StartPlayback(&song), 1);
    clock.Advance(std::chrono::milliseconds(100));
    ASSERT_EQ(StopPlayback(&song), 1);
    clock.Advance(std::chrono::milliseconds(200));
    CloseOutput();
    const std::uint32_t bytes = RecordedBytes(path);
    std::filesystem::remove(path);
    // The 100 ms before the stop, 4,400 frames, and nothing of the 200 ms after it: the device was no
    // longer looping the ring.
    EXPECT_EQ(bytes, 4400u * 4);
}

}  // namespace
}  // namespace vorlane
