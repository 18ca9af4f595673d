// Sound in step with the clock: the count of frames taken by each moment follows
// round(ms x rate / 1000) exactly however long the run, and the pieces handed out are the
// source's frames in order without gap or repeat.

#include "shell/lockstep_audio.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlane {
namespace {

// Frame n of this source holds n on the left and -n on the right (both wrapping at 16 bits).
class CountingSource : public SongAudio {
public:
    std::size_t Render(std::span<std::int16_t> interleaved) override {
        for (std::size_t v = 0; v < interleaved.size(); v += 2) {
            interleaved[v] = static_cast<std::int16_t>(next);
            interleaved[v + 1] = static_cast<std::int16_t>(-next);
            ++next;
        }
        ++calls;
        return interleaved.size() / 2;
    }
    std::int64_t next = 0;
    int calls = 0;
};

TEST(LockstepAudio, FramesByEachMomentAreRoundedFromTheExactProduct) {
    struct Case {
        std::int64_t ms;
        std::int32_t rate;
        std::int64_t frames;
    };
    const Case cases[] = {
        {0, 44000, 0},          {21, 44000, 924},     {1, 44100, 44},  // 44.1
        {10, 44100, 441},       {1, 1500, 2},                          // 1.5: a half goes up
        {3, 1500, 5},           {1, 22050, 22},                        // 4.5, 22.05
        {107'499, 44000, 4'729'956}, {86'400'000, 192000, 16'588'800'000},
    };
    for (const Case& c : cases) EXPECT_EQ(AudioFramesAt(c.ms, c.rate), c.frames) << c.ms << " ms at " << c.rate;
}

// 21 ms at 44,100 Hz is 926.1 frames: after video frame k the count is round((k + 1) x 926.1),
// never the sum of rounded steps, and the values run on from frame to frame.
TEST(LockstepAudio, EveryFrameStepEndsOnTheRoundedExactCountWithoutDrift) {
    CountingSource source;
    LockstepAudio lockstep(source, 44100);
    std::int64_t expectedNext = 0;
    for (std::int64_t k = 0; k < 20'000; ++k) {
        const bool written = lockstep.RenderUntil((k + 1) * 21, [&](std::span<const std::int16_t> values) {
            for (std::size_t v = 0; v < values.size(); v += 2) {
                if (values[v] != static_cast<std::int16_t>(expectedNext)) return false;
                ++expectedNext;
            }
            return true;
        });
        ASSERT_TRUE(written) << "a gap or repeat at video frame " << k;
        const std::int64_t exact = ((k + 1) * 21 * 44100 * 2 + 1000) / 2000;
        ASSERT_EQ(lockstep.FramesTaken(), exact) << "after video frame " << k;
    }
    EXPECT_EQ(source.next, expectedNext);
}

TEST(LockstepAudio, LongStepsComeInBoundedPiecesAndARefusedPieceStops) {
    CountingSource source;
    LockstepAudio lockstep(source, 44000);
    std::vector<std::size_t> pieces;
    ASSERT_TRUE(lockstep.RenderUntil(1021, [&](std::span<const std::int16_t> values) {
        pieces.push_back(values.size() / 2);
        return true;
    }));
    std::size_t total = 0;
    for (const std::size_t piece : pieces) {
        EXPECT_GT(piece, 0u);
        EXPECT_LE(piece, 4096u);
        total += piece;
    }
    EXPECT_EQ(total, 1021u * 44);
    EXPECT_GT(pieces.size(), 1u);

    EXPECT_FALSE(lockstep.RenderUntil(2000, [](std::span<const std::int16_t>) { return false; }));
    EXPECT_LT(lockstep.FramesTaken(), 2000 * 44);
}

}  // namespace
}  // namespace vorlane
