/*
 * Drives RunLoopPass and RunMainLoop on a manual clock, with a frame function that counts its
 * calls and moves the clock on by frameDuration. The tests check the more-than-20-ms cadence and
 * the wrap of the tick count. They also check that one message is taken per pass, and the Escape,
 * Destroy and Quit path to the exit code.
 */
#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include "platform/manual_clock.h"
#include "platform/messages.h"
#include "shell/fps_line.h"

namespace vorlane {
namespace {

// File-level state, because CountingFrame takes no arguments; SetUp resets all three before each
// test.
int framesRendered = 0;
std::uint32_t frameDuration = 0;  // how long each frame takes, on the test's clock
platform::ManualClock* activeClock = nullptr;

bool CountingFrame() {
    ++framesRendered;
    activeClock->Advance(frameDuration);
    return true;
}

class MainLoopTest : public testing::Test {
protected:
    void SetUp() override {
        platform::ClearMessages();
        framesRendered = 0;
        frameDuration = 0;
        activeClock = &clock;
    }
    void TearDown() override { platform::ClearMessages(); }

    // Runs one pass that must not end the loop.
    void Pass() {
        int exitCode = -1;
        // RunLoopPass returns false when the loop ends, filling in exitCode; here the loop must
        // keep going.
        ASSERT_TRUE(RunLoopPass(CountingFrame, exitCode));
    }

    platform::ManualClock clock{1000};
    platform::ScopedClockSource useClock{clock};
};

TEST_F(MainLoopTest, AFrameNeedsMoreThan20Milliseconds) {
    struct Case {
        std::uint32_t start;
        std::uint32_t waited;
        int frames;
    };
    // A frame comes only after more than 20 ms: 20 gives none and 21 gives one. From 0xFFFFFFF0,
    // adding 21 wraps the reading to 5, and unsigned subtraction still gives 21.
    const Case cases[] = {
        {1000, 0, 0}, {1000, 20, 0}, {1000, 21, 1}, {1000, 500, 1},
        // Across the wrap of the tick count the difference is what counts.
        {0xFFFFFFF0u, 20, 0}, {0xFFFFFFF0u, 21, 1}, {0xFFFFFFFFu, 21, 1},
    };
    for (const Case& c : cases) {
        clock.Set(c.start);
        StartFrameClock();
        framesRendered = 0;
        clock.Advance(c.waited);
        Pass();
        EXPECT_EQ(framesRendered, c.frames) << std::hex << c.start << " + " << std::dec << c.waited;
    }
}

TEST_F(MainLoopTest, FramesBeginAtMostOncePer21Milliseconds) {
    StartFrameClock();
    // 210 passes of 1 ms each give frames at 21, 42 and so on up to 210, ten in all, since each
    // frame restarts the count.
    for (int ms = 0; ms < 210; ++ms) {
        clock.Advance(1);
        Pass();
    }
    EXPECT_EQ(framesRendered, 10);
}

TEST_F(MainLoopTest, ASlowFrameIsFollowedAtOnce) {
    StartFrameClock();
    // Each frame moves the clock 50 ms, so more than 20 ms have already passed at the next pass.
    frameDuration = 50;
    clock.Advance(21);
    Pass();
    ASSERT_EQ(framesRendered, 1);
    // The cadence counts from the start of the slow frame, 50 ms ago.
    Pass();
    EXPECT_EQ(framesRendered, 2);
}

TEST_F(MainLoopTest, OneMessagePerPassAndTheCadenceCheckedEveryPass) {
    StartFrameClock();
    // Three key presses and a quit are queued. Each pass takes only one message, yet still
    // composes a frame on each of the first three passes.
    for (int i = 0; i < 3; ++i) platform::PostKeyDown('A');
    platform::PostQuitMessage(7);
    for (int pass = 1; pass <= 3; ++pass) {
        clock.Advance(21);
        Pass();
        EXPECT_EQ(framesRendered, pass);
    }
    int exitCode = -1;
    clock.Advance(21);
    EXPECT_FALSE(RunLoopPass(CountingFrame, exitCode));
    EXPECT_EQ(exitCode, 7);
    EXPECT_EQ(framesRendered, 3) << "the pass that takes the quit request composes nothing";
}

TEST_F(MainLoopTest, EscapeEndsTheLoopThroughDestroyAndQuit) {
    StartFrameClock();
    platform::PostKeyDown(platform::keyEscape);
    Pass();
    // Each pass posts the next step; take it to look, then put it back as it was.
    platform::Message message;
    ASSERT_TRUE(platform::PollMessage(message));
    EXPECT_EQ(message.type, platform::MessageType::Destroy);
    platform::PostMessage(message);
    Pass();
    ASSERT_TRUE(platform::PollMessage(message));
    EXPECT_EQ(message.type, platform::MessageType::Quit);
    platform::PostMessage(message);
    int exitCode = -1;
    // The Quit put back on the queue ends the loop with exit code 0.
    EXPECT_FALSE(RunLoopPass(CountingFrame, exitCode));
    EXPECT_EQ(exitCode, 0);
}

TEST_F(MainLoopTest, HeldEscapeEndsTheLoopAtTheFirstQuit) {
    StartFrameClock();
    for (int i = 0; i < 3; ++i) platform::PostKeyDown(platform::keyEscape);
    // RunMainLoop runs passes until one ends the loop, and returns the exit code of the first
    // quit.
    EXPECT_EQ(RunMainLoop(CountingFrame), 0);
}

TEST_F(MainLoopTest, WithoutAFrameFunctionNothingIsComposed) {
    StartFrameClock();
    clock.Advance(1000);
    platform::PostQuitMessage(0);
    // A null frame function is allowed: the loop still handles messages and returns the quit's
    // code.
    EXPECT_EQ(RunMainLoop(nullptr), 0);
    EXPECT_EQ(framesRendered, 0);
}

TEST_F(MainLoopTest, StartFrameClockStartsTheFpsCountToo) {
    clock.Set(0x12345678);
    StartFrameClock();
    // StartFrameClock sets both lastFrameTick and fpsStartTick to the current tick.
    EXPECT_EQ(lastFrameTick, 0x12345678u);
    EXPECT_EQ(fpsStartTick, 0x12345678u);
}

}  // namespace
}  // namespace vorlane
