// The live mixing thread against the device's clock, which only the test moves: what it leaves in
// the ring and what the device plays, lap after lap, compared with an engine of the test's own; a
// device that runs more than a ring ahead of a stalled thread; a stop or a song's release arriving
// while a block is being rendered. The thread is held inside a block by a gated tick handler.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/module_source.h"
#include "audio/output.h"
#include "audio/song_loading.h"
#include "music/engine.h"
#include "music/replay.h"
#include "music/xm_loader.h"
#include "platform/run_options.h"
#include "tests/audio/polled_clock.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane {
namespace {

constexpr std::int32_t rate = 44000;
constexpr std::int64_t block = 880;  // frames of one block at 44,000 Hz
constexpr std::int64_t ringBlocks = 100;

// Holds the mixing thread inside the tick handler while the engine renders one chosen block, once,
// until the test lets it go. While it is held, mixingBusy stays set.
class BlockGate {
public:
    void HoldAt(std::int64_t engineBlock) {
        std::lock_guard lock(mutex);
        holdBlock = engineBlock;
        held = false;
        released = false;
    }

    void Pass(const Engine& engine) {
        std::unique_lock lock(mutex);
        if (held || engine.FramesRendered() / engine.blockLength != holdBlock) {
            return;
        }
        held = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    }

    bool WaitUntilHeld() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::minutes(1), [&] { return held; });
    }

    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::int64_t holdBlock = -1;
    bool held = false;
    bool released = false;
};

BlockGate gate;

void GatedReplayTick(Engine& engine) {
    gate.Pass(engine);
    ReplayTick(engine);
}

// Two channels of notes at changing volumes on a looped waveform, and a tempo change at row 16 that
// moves the ticks off the block boundaries: no two blocks of the first laps sound alike.
std::unique_ptr<Song> VariedSong() {
    std::vector<std::int8_t> wave(1500);
    for (std::size_t i = 0; i < wave.size(); ++i) {
        wave[i] = static_cast<std::int8_t>(static_cast<int>((i * 37 + i * i / 50) % 256) - 128);
    }
    XmSample sample = XmSample::Pcm8(wave);
    sample.loop = XmLoop::Forward;
    sample.loopLength = static_cast<std::uint32_t>(wave.size());
    XmModule module = XmModule::OneSample(sample);
    module.channelCount = 2;
    module.patterns[0] = XmPattern(64, 2);
    for (int row = 0; row < 64; row += 3) {
        module.patterns[0].At(row, row % 2) = XmCell{static_cast<std::uint8_t>(37 + row % 24), 1,
                                                     static_cast<std::uint8_t>(0x20 + row / 2), 0, 0};
    }
    module.patterns[0].At(16, 1) = XmCell{0, 0, 0, 0x0F, 0x7F};  // 127 BPM: ticks of 866 frames
    LoadResult loaded = LoadXm(WriteXm(module));
    EXPECT_NE(loaded.song, nullptr) << LoadErrorText(loaded.error);
    return std::move(loaded.song);
}

// The first `blocks` blocks of song from an engine of the test's own, left and right values.
std::vector<std::int16_t> OfflineBlocks(const Song& song, std::int64_t blocks) {
    Engine engine(rate);
    engine.Start(song);
    std::vector<std::int16_t> values(static_cast<std::size_t>(blocks * block * 2));
    engine.Render(values);
    return values;
}

std::span<const std::int16_t> OfflineBlock(const std::vector<std::int16_t>& offline, std::int64_t engineBlock) {
    return std::span<const std::int16_t>(offline).subspan(static_cast<std::size_t>(engineBlock * block * 2),
                                                          static_cast<std::size_t>(block * 2));
}

// The thread renders the engine's blocks in turn into the ring's blocks in turn: once the engine has
// rendered `rendered` blocks, ring block q holds the last engine block b < rendered with b mod 100 = q.
::testing::AssertionResult RingHolds(std::int64_t rendered, const std::vector<std::int16_t>& offline) {
    if (OutputEngine()->FramesRendered() != rendered * block) {
        return ::testing::AssertionFailure() << "the engine rendered " << OutputEngine()->FramesRendered() / block
                                             << " blocks, not " << rendered;
    }
    for (std::int64_t q = 0; q < ringBlocks; ++q) {
        const std::int64_t engineBlock = rendered - 1 - (rendered - 1 - q) % ringBlocks;
        const auto held = RingBlock(static_cast<std::int32_t>(q));
        const auto expected = OfflineBlock(offline, engineBlock);
        if (!std::equal(held.begin(), held.end(), expected.begin(), expected.end())) {
            return ::testing::AssertionFailure() << "ring block " << q << " is not block " << engineBlock;
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<std::int16_t> WavValues(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::int16_t> values;
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) {
        values.push_back(static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8));
    }
    return values;
}

class MixingThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFileCallbacks(ResourceOpen, ResourceClose, ResourceRead, ResourceSeek, ResourceTell);
        gate.HoldAt(-1);
    }
    void TearDown() override {
        gate.Release();  // a failed check must not leave the thread held
        StopPlayback(song.get());
        CloseOutput();
        platform::SetRunOptions(platform::RunOptions{});
    }

    // Frames into block b of the engine's blocks, as the device counts them since it began.
    static std::uint64_t Frames(std::int64_t engineBlock, std::int64_t into = 0) {
        return static_cast<std::uint64_t>(engineBlock * block + into);
    }

    test::PolledClock clock;
    platform::ScopedAudioClock useClock{clock};
    std::unique_ptr<Song> song = VariedSong();
};

// The device plays by the clock alone, in moves of up to 99 blocks; after each the whole ring is what
// the offline render has for the blocks the device will play next. The recording is what the device
// copied out of the ring as it played it: four laps, value for value.
TEST_F(MixingThreadTest, LapsOfTheRingPlayWhatTheOfflineRenderGives) {
    const auto recording =
        std::filesystem::temp_directory_path() / ("vorlane_mixing_laps_" + std::to_string(::getpid()) + ".wav");
    platform::RunOptions options;
    options.recordAudioPath = recording.string();
    platform::SetRunOptions(options);
    // Device blocks and frames into them. The refill rule keeps up with moves forward inside the ring
    // and with moves across its end into its block 0 or 1; others are MixingThreadStallTest's.
    const std::pair<std::int64_t, std::int64_t> stops[] = {{1, 1},     {38, 243},  {99, 879}, {101, 0},
                                                           {160, 500}, {200, 7},   {265, 440}, {299, 3},
                                                           {301, 0},   {398, 1},   {401, 3}};
    const std::vector<std::int16_t> offline = OfflineBlocks(*song, 401 + ringBlocks);

    ASSERT_EQ(OpenOutput(rate), 1);
    ASSERT_EQ(StartPlayback(song.get()), 1);
    EXPECT_TRUE(RingHolds(ringBlocks, offline));
    for (const auto& [engineBlock, into] : stops) {
        ASSERT_TRUE(clock.PlayTo(Frames(engineBlock, into), rate)) << "block " << engineBlock;
        // Every block up to the one just behind the device's has been rendered for its next lap.
        ASSERT_TRUE(RingHolds(engineBlock + ringBlocks, offline)) << "device in block " << engineBlock;
    }
    ASSERT_EQ(StopPlayback(song.get()), 1);
    CloseOutput();

    const std::vector<std::int16_t> played = WavValues(recording);
    std::filesystem::remove(recording);
    ASSERT_EQ(played.size(), Frames(401, 3) * 2);
    for (std::size_t v = 0; v < played.size(); ++v) {
        ASSERT_EQ(played[v], offline[v]) << "frame " << v / 2 << " of the recording";
    }
}

struct StallCase {
    const char* name;
    std::int64_t stallBlock;          // the device moves 10 frames into this block...
    std::int64_t heldBlock;           // ...and the thread is held while rendering this engine block
    std::int64_t jumpBlock;           // meanwhile the device moves 10 frames into this block
    std::int64_t renderedAfterJump;   // engine blocks rendered once the thread has come round
    std::vector<std::pair<std::int64_t, std::int64_t>> later;  // later device blocks, blocks rendered by then
};

void PrintTo(const StallCase& c, std::ostream* out) { *out << c.name; }

class MixingThreadStallTest : public MixingThreadTest, public ::testing::WithParamInterface<StallCase> {};

// The refill rule, worked by hand for each case: with the device in ring block p, the thread renders
// from the next block in turn up to ring block p - 1, wrapping past the ring's end only when p is 1;
// a next block that lies beyond p - 1 waits until the device has passed it.
TEST_P(MixingThreadStallTest, DeviceMoreThanARingAheadOfAStalledThread) {
    const StallCase c = GetParam();
    const std::int64_t last = c.later.empty() ? c.jumpBlock : c.later.back().first;
    const std::vector<std::int16_t> offline = OfflineBlocks(*song, last + ringBlocks);
    song->tickHandler = GatedReplayTick;
    ASSERT_EQ(OpenOutput(rate), 1);
    ASSERT_EQ(StartPlayback(song.get()), 1);
    ASSERT_GT(c.jumpBlock - c.stallBlock, ringBlocks);

    gate.HoldAt(c.heldBlock);
    clock.Set(platform::PlayTimeOfFrames(Frames(c.stallBlock, 10), rate));
    ASSERT_TRUE(gate.WaitUntilHeld());
    clock.Set(platform::PlayTimeOfFrames(Frames(c.jumpBlock, 10), rate));
    const int seen = clock.reads.load();
    gate.Release();
    ASSERT_TRUE(clock.WaitForPass(seen));
    EXPECT_TRUE(RingHolds(c.renderedAfterJump, offline));
    for (const auto& [deviceBlock, rendered] : c.later) {
        ASSERT_TRUE(clock.PlayTo(Frames(deviceBlock, 10), rate));
        EXPECT_TRUE(RingHolds(rendered, offline)) << "device in block " << deviceBlock;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MixingThreadStallTest,
    ::testing::Values(
        // Held in ring block 0 (engine block 100), the device lands in ring block 51: the thread
        // finishes its block, then renders ring blocks 1..50; the device plays blocks 51.. of the
        // last lap again meanwhile.
        StallCase{"LandsBeyondTheRefillAndIsCaughtUpTo", 1, 100, 151, 151, {{152, 152}}},
        // Held in ring block 50, the last of its pass; the device lands in ring block 30, behind the
        // next block to render (51): nothing is rendered until the device has passed block 51.
        StallCase{"LandsBehindTheNextBlockAndWaitsForTheDeviceToPassIt", 51, 150, 230, 151, {{251, 151}, {252, 152}}},
        // Exactly two rings on, the device is in the very block the thread renders next: it waits a
        // block.
        StallCase{"LandsOnTheNextBlockAndWaitsABlock", 1, 100, 201, 101, {{202, 102}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop while the thread renders a block sets the stop request, then waits for the block: it
// returns only once the block is finished and the thread has ended.
TEST_F(MixingThreadTest, StopArrivingWhileABlockRendersWaitsForTheBlock) {
    song->tickHandler = GatedReplayTick;
    ASSERT_EQ(OpenOutput(rate), 1);
    ASSERT_EQ(StartPlayback(song.get()), 1);
    gate.HoldAt(ringBlocks);
    clock.Set(platform::PlayTimeOfFrames(Frames(1, 10), rate));
    ASSERT_TRUE(gate.WaitUntilHeld());

    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        StopPlayback(song.get());
        stopped = true;
    });
    EXPECT_TRUE(test::WaitFor([] { return mixingWaiters.load() == 1; }));
    EXPECT_TRUE(stopRequested);
    EXPECT_TRUE(mixingBusy);
    EXPECT_FALSE(stopped);
    gate.Release();
    stopper.join();

    EXPECT_EQ(OutputEngine()->FramesRendered(), Frames(ringBlocks + 1));  // the held block was finished
    EXPECT_TRUE(threadFinished);
    EXPECT_EQ(currentSong, nullptr);
    EXPECT_TRUE(RingBlock(0).empty());
    EXPECT_EQ(mixingWaiters.load(), 0);
}

// Releasing the song while the thread renders a block waits for the block before it even asks the
// thread to stop; the song is gone only after the thread has ended (a sanitizer build sees any use
// after that).
TEST_F(MixingThreadTest, FreeingTheSongWhileABlockRendersWaitsForTheBlock) {
    song->tickHandler = GatedReplayTick;
    ASSERT_EQ(OpenOutput(rate), 1);
    ASSERT_EQ(StartPlayback(song.get()), 1);
    gate.HoldAt(ringBlocks);
    clock.Set(platform::PlayTimeOfFrames(Frames(1, 10), rate));
    ASSERT_TRUE(gate.WaitUntilHeld());

    Song* released = song.release();
    std::thread freer([released] { FreeSong(released); });
    EXPECT_TRUE(test::WaitFor([] { return mixingWaiters.load() == 1; }));
    EXPECT_FALSE(stopRequested);  // waiting before the stop, not inside it
    EXPECT_EQ(currentSong, released);
    gate.Release();
    freer.join();

    EXPECT_EQ(OutputEngine()->FramesRendered(), Frames(ringBlocks + 1));
    EXPECT_TRUE(threadFinished);
    EXPECT_EQ(currentSong, nullptr);
    EXPECT_EQ(OutputEngine()->CurrentSong(), nullptr);
}

}  // namespace
}  // namespace vorlane
