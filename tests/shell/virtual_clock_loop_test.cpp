// The main loop on the fixed clock: one pass per virtual millisecond under the loop's own
// cadence rule, so frames begin exactly 21 ms apart whatever they cost, and the clock stops where
// the quit request is taken.

#include "shell/virtual_clock_loop.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/messages.h"

namespace vorlane {
namespace {

platform::ManualClock* activeClock = nullptr;
std::vector<std::uint32_t> frameTicks;  // the tick count as each frame began
std::uint32_t frameCost = 0;            // virtual milliseconds each frame takes

bool RecordingFrame() {
    frameTicks.push_back(activeClock->TickCount());
    activeClock->Advance(frameCost);
    return true;
}

class VirtualClockLoopTest : public testing::Test {
protected:
    void SetUp() override {
        platform::ClearMessages();
        frameTicks.clear();
        frameCost = 0;
        activeClock = &clock;
        // The set-up's pause: only the clock moves.
        platform::SleepMs(1000);
        StartFrameClock();
    }
    void TearDown() override { platform::ClearMessages(); }

    // Crosses the tick count's wrap during the run.
    const std::uint32_t musicStart = 0xFFFFFFFFu - 1500;
    platform::ManualClock clock{musicStart};
    platform::ScopedClockSource useClock{clock};
};

TEST_F(VirtualClockLoopTest, FramesBeginEvery21MillisecondsFromTheLoopsStart) {
    VirtualClockLoop loop(clock, musicStart, RecordingFrame);
    EXPECT_EQ(loop.Elapsed(), 1000);
    ASSERT_TRUE(loop.RunUntil(1000 + 21 * 100 + 20));
    EXPECT_EQ(loop.Elapsed(), 1000 + 21 * 100 + 20);
    EXPECT_EQ(clock.TickCount(), musicStart + 1000 + 21 * 100 + 20);
    ASSERT_EQ(frameTicks.size(), 100u);
    for (std::uint32_t j = 0; j < 100; ++j) EXPECT_EQ(frameTicks[j] - musicStart, 1000 + 21 * (j + 1)) << j;
    // A moment already passed runs nothing more.
    ASSERT_TRUE(loop.RunUntil(0));
    EXPECT_EQ(frameTicks.size(), 100u);
}

// Frames that take virtual time themselves: a frame of 30 ms is followed by the next at once
// (the tick was read before it began), a frame of 5 ms leaves the 21 ms cadence as it is.
TEST_F(VirtualClockLoopTest, SlowFramesAreFollowedAtOnceAsInTheRealLoop) {
    struct Case {
        std::uint32_t cost;
        std::uint32_t spacing;
    };
    for (const Case& c : {Case{5, 21}, Case{30, 30}}) {
        frameTicks.clear();
        frameCost = c.cost;
        StartFrameClock();
        const std::uint32_t start = clock.TickCount();
        VirtualClockLoop loop(clock, musicStart, RecordingFrame);
        ASSERT_TRUE(loop.RunUntil(loop.Elapsed() + 500));
        ASSERT_GE(frameTicks.size(), 2u);
        EXPECT_EQ(frameTicks[0] - start, 21u);
        for (std::size_t j = 1; j < frameTicks.size(); ++j) {
            EXPECT_EQ(frameTicks[j] - frameTicks[j - 1], c.spacing) << "cost " << c.cost << ", frame " << j;
        }
    }
}

TEST_F(VirtualClockLoopTest, QuitRequestEndsTheRunWhereItIsTaken) {
    VirtualClockLoop loop(clock, musicStart, RecordingFrame);
    ASSERT_TRUE(loop.RunUntil(1100));
    platform::PostQuitMessage(7);
    EXPECT_FALSE(loop.RunUntil(5000));
    EXPECT_EQ(loop.ExitCode(), 7);
    EXPECT_EQ(loop.Elapsed(), 1101) << "taken by the next millisecond's pass";
    EXPECT_FALSE(loop.RunUntil(6000));
    EXPECT_EQ(loop.Elapsed(), 1101);
}

}  // namespace
}  // namespace vorlane
