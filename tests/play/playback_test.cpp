// The player's sound source: what it hands the device, where it says the song is, and what pause,
// seeking, volume and passes do to both.

#include "tools/play/playback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "music/xm_loader.h"
#include "tests/play/play_fixture.h"
#include "tools/play/song_timeline.h"

namespace vorlane {
namespace {

using test::fixtureFramesPerRow;
using test::fixtureRate;

// The default fixture: 2 orders of 4 rows, back at order 0 after 8 rows.
constexpr std::int64_t songFrames = 8 * fixtureFramesPerRow;

// Members are built in declaration order, so song is loaded before starts is computed from it, and
// doneCalls exists before playback, whose done callback counts into it through this.
struct Fixture {
    explicit Fixture(PlayMode mode = PlayMode::Tracker, test::FixtureShape shape = {})
        : mode(mode),
          song(LoadXm(test::FixtureModule(shape)).song),
          starts(OrderStartFrames(*song, fixtureRate, mode, 10 * songFrames)),
          playback(fixtureRate, mode, [this] { ++doneCalls; }) {}

    // frames frames as a fresh engine in the same mode renders them from the song's start.
    std::vector<std::int16_t> EngineFrames(std::int64_t frames) const {
        // The reference output: the same song rendered straight through by a fresh engine, two
        // interleaved values per frame, with no pause, volume or pass handling.
        Engine engine(fixtureRate, mode);
        engine.Start(*song);
        std::vector<std::int16_t> values(static_cast<std::size_t>(frames) * 2);
        engine.Render(values);
        return values;
    }

    // Fills chunks of chunkFrames until the song is done (or maxFrames have been asked for); every
    // value handed out, the silence of the last chunk included.
    std::vector<std::int16_t> FillUntilDone(std::size_t chunkFrames, std::int64_t maxFrames) {
        // Done is checked before each fill, so the last chunk holds the song's end followed by
        // silence; maxFrames ends the loop if Done never comes.
        std::vector<std::int16_t> heard;
        std::vector<std::int16_t> chunk(chunkFrames * 2);
        while (!playback.Done() && static_cast<std::int64_t>(heard.size() / 2) < maxFrames) {
            playback.Fill(chunk);
            heard.insert(heard.end(), chunk.begin(), chunk.end());
        }
        return heard;
    }

    // Frames handed out before the song was done, counted one frame at a time.
    std::int64_t FramesUntilDone(std::int64_t maxFrames) {
        // The fill after which Done first holds is not counted, so the tests' exact counts, such
        // as passes x songFrames, show Done turning true only on the first frame past the end.
        std::int64_t frames = 0;
        std::int16_t one[2];
        for (; frames < maxFrames; ++frames) {
            playback.Fill(one);
            if (playback.Done()) {
                break;
            }
        }
        return frames;
    }

    PlayMode mode;
    std::unique_ptr<Song> song;
    std::vector<std::int64_t> starts;
    // Read with load in the tests; the callback is the only thing that raises it.
    std::atomic<int> doneCalls{0};
    Playback playback;
};

struct ChunkCase {
    PlayMode mode;
    std::size_t chunkFrames;
};

class PlaybackChunks : public testing::TestWithParam<ChunkCase> {};

// The song is 8 x 5292 = 42,336 frames; with 1024-frame chunks 42 fills give 43,008, so 672 frames
// of silence follow, which is under the limit of one chunk plus one frame.
TEST_P(PlaybackChunks, HandsOutTheEnginesFramesUpToTheSongsEndThenSilence) {
    Fixture fixture(GetParam().mode);
    fixture.playback.Play(*fixture.song, fixture.starts, 1);
    const std::vector<std::int16_t> heard = fixture.FillUntilDone(GetParam().chunkFrames, 4 * songFrames);
    const std::vector<std::int16_t> expected = fixture.EngineFrames(songFrames);

    ASSERT_GE(heard.size(), expected.size());
    EXPECT_LT(heard.size(), expected.size() + 2 * GetParam().chunkFrames + 2);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), heard.begin()));
    EXPECT_TRUE(std::all_of(heard.begin() + static_cast<std::ptrdiff_t>(expected.size()), heard.end(),
                            [](std::int16_t value) { return value == 0; }));
    // However the last chunk falls, the done callback runs exactly once.
    EXPECT_EQ(fixture.doneCalls.load(), 1);
}

// Chunk sizes run from a single frame to 5000, just under a row of 5292 frames, so the song's end
// lands at different offsets within a chunk.
INSTANTIATE_TEST_SUITE_P(Chunks, PlaybackChunks,
                         testing::Values(ChunkCase{PlayMode::Tracker, 1}, ChunkCase{PlayMode::Tracker, 441},
                                         ChunkCase{PlayMode::Tracker, 1024}, ChunkCase{PlayMode::Tracker, 5000},
                                         ChunkCase{PlayMode::AsDefined, 1024}));

// Each pass adds the whole song: 1 pass is 42,336 frames and 3 passes are 127,008, with one done
// call in every case.
TEST(Playback, PlaysTheSongTheNumberOfPassesAskedFor) {
    for (const int passes : {1, 2, 3}) {
        Fixture fixture;
        fixture.playback.Play(*fixture.song, fixture.starts, passes);
        EXPECT_EQ(fixture.FramesUntilDone(10 * songFrames), passes * songFrames) << passes << " passes";
        EXPECT_EQ(fixture.doneCalls.load(), 1);
    }
}

// Passes of 0 loop for ever: one fill of 5 x 42,336 + 1000 frames ends 1000 frames into the sixth
// pass, and once looping is turned off only the remaining 41,336 frames of that pass play.
TEST(Playback, LoopsForEverUntilLoopingIsTurnedOffThenEndsWithThePassPlaying) {
    Fixture fixture;
    fixture.playback.Play(*fixture.song, fixture.starts, 0);
    std::vector<std::int16_t> chunk(static_cast<std::size_t>(5 * songFrames + 1000) * 2);
    fixture.playback.Fill(chunk);
    PlaybackStatus status = fixture.playback.Status();
    EXPECT_FALSE(fixture.playback.Done());
    EXPECT_TRUE(status.looping);
    EXPECT_EQ(status.pass, 6);
    EXPECT_EQ(status.songFrame, 1000);

    fixture.playback.ToggleLooping();
    EXPECT_EQ(fixture.FramesUntilDone(10 * songFrames), songFrames - 1000);
}

// With 3 orders of 4 rows, order 1 starts 4 rows in, at 21,168 frames; from order 1, +5 would
// reach order 6 and is ignored, while -3 stops at order 0.
TEST(Playback, SteppingAnOrderLandsOnItsFirstRowAndTimeAndPlaysOnFromThere) {
    Fixture fixture(PlayMode::Tracker, {.orders = 3});
    fixture.playback.Play(*fixture.song, fixture.starts, 1);
    std::vector<std::int16_t> chunk(1000 * 2);
    fixture.playback.Fill(chunk);

    fixture.playback.StepOrder(1);
    PlaybackStatus status = fixture.playback.Status();
    EXPECT_EQ(status.position.order, 1);
    EXPECT_EQ(status.position.pattern, 1);
    EXPECT_EQ(status.position.row, 0);
    EXPECT_EQ(status.songFrame, 4 * fixtureFramesPerRow);

    fixture.playback.StepOrder(5);  // beyond the last order: nothing moves
    EXPECT_EQ(fixture.playback.Status().position.order, 1);

    fixture.playback.StepOrder(-3);  // not below the first
    status = fixture.playback.Status();
    EXPECT_EQ(status.position.order, 0);
    EXPECT_EQ(status.songFrame, 0);

    // From order 0, +2 lands on the last order, so only its 4 rows, 21,168 frames, play before
    // Done.
    fixture.playback.StepOrder(2);
    EXPECT_EQ(fixture.FramesUntilDone(10 * songFrames), 4 * fixtureFramesPerRow);
}

// paused starts as all 1s, so finding only zeros there shows pause wrote silence; the song frame
// stays at 3000, and first plus rest match 6000 straight frames, leaving no gap.
TEST(Playback, PauseHandsOutSilenceAndResumesWhereItStopped) {
    Fixture fixture;
    fixture.playback.Play(*fixture.song, fixture.starts, 1);
    std::vector<std::int16_t> first(3000 * 2);
    std::vector<std::int16_t> paused(2000 * 2, 1);
    std::vector<std::int16_t> rest(3000 * 2);
    fixture.playback.Fill(first);
    fixture.playback.TogglePause();
    fixture.playback.Fill(paused);
    EXPECT_TRUE(fixture.playback.Status().paused);
    EXPECT_EQ(fixture.playback.Status().songFrame, 3000);
    fixture.playback.TogglePause();
    fixture.playback.Fill(rest);

    EXPECT_TRUE(std::all_of(paused.begin(), paused.end(), [](std::int16_t value) { return value == 0; }));
    first.insert(first.end(), rest.begin(), rest.end());
    EXPECT_EQ(first, fixture.EngineFrames(6000));
}

// Volume starts at 100 and is held within 0 to 100: -50 gives 50, -200 stops at 0, and +30 stays
// at 100; a value of -7 at 50% becomes -3.
TEST(Playback, VolumeScalesEveryValueTowardsZeroWithinNoneToFull) {
    struct Case {
        int change;
        int percent;
    };
    for (const Case& c : {Case{-50, 50}, Case{-95, 5}, Case{-200, 0}, Case{+30, 100}}) {
        Fixture fixture;
        fixture.playback.Play(*fixture.song, fixture.starts, 1);
        fixture.playback.ChangeVolume(c.change);
        std::vector<std::int16_t> heard(4000 * 2);
        fixture.playback.Fill(heard);
        EXPECT_EQ(fixture.playback.Status().volume, c.percent);
        std::vector<std::int16_t> expected = fixture.EngineFrames(4000);
        for (std::int16_t& value : expected) {
            value = static_cast<std::int16_t>(value * c.percent / 100);  // C++ division: towards zero
        }
        EXPECT_EQ(heard, expected) << c.change;
    }
}

// Peaks are taken after the volume, here 60%, and the second Status reads 0, so each Status call
// resets them.
TEST(Playback, PeaksAreTheLargestMagnitudesSinceTheLastStatus) {
    Fixture fixture;
    fixture.playback.Play(*fixture.song, fixture.starts, 1);
    fixture.playback.ChangeVolume(-40);
    std::vector<std::int16_t> heard(6000 * 2);
    fixture.playback.Fill(heard);
    std::int32_t left = 0;
    std::int32_t right = 0;
    for (std::size_t i = 0; i < heard.size(); i += 2) {
        left = std::max(left, std::abs(static_cast<std::int32_t>(heard[i])));
        right = std::max(right, std::abs(static_cast<std::int32_t>(heard[i + 1])));
    }
    const PlaybackStatus status = fixture.playback.Status();
    EXPECT_GT(left, 0);
    EXPECT_EQ(status.peakLeft, left);
    EXPECT_EQ(status.peakRight, right);
    EXPECT_EQ(fixture.playback.Status().peakLeft, 0);
}

TEST(Playback, ANewSongSilencesTheVoicesOfTheOneBefore) {
    // The song before has more channels than the next: their voices must not sound on in it.
    Fixture wide;
    // Each pattern is rebuilt 4 channels wide with its row count kept, and only channel 3 gets the
    // looped note, so any sound from channel 3 after the switch would show in heard.
    XmModule module = test::FixtureXm();
    module.channelCount = 4;
    for (XmPattern& pattern : module.patterns) {
        pattern = XmPattern(pattern.rowCount, 4);
        pattern.At(0, 3) = XmCell{49, 1, 0, 0, 0};
    }
    const std::unique_ptr<Song> first = LoadXm(WriteXm(module)).song;
    const std::vector<std::int64_t> firstStarts = OrderStartFrames(*first, fixtureRate, wide.mode, songFrames);
    wide.playback.Play(*first, firstStarts, 1);
    std::vector<std::int16_t> chunk(3000 * 2);
    wide.playback.Fill(chunk);

    // The second song has 2 channels; heard matching a fresh engine's output shows channel 3's
    // voice stopped when the new song started.
    wide.playback.Play(*wide.song, wide.starts, 1);
    std::vector<std::int16_t> heard(3000 * 2);
    wide.playback.Fill(heard);
    EXPECT_EQ(heard, wide.EngineFrames(3000));
}

}  // namespace
}  // namespace vorlane
