#pragma once
// The main loop on the fixed clock: one pass per virtual millisecond, the clock moved on between
// passes and never waited for. The cadence rule of the passes is the real loop's own, so frames
// fall exactly 21 ms apart.

#include <cstdint>

#include "platform/manual_clock.h"
#include "shell/main_loop.h"

namespace vorlane {

class VirtualClockLoop {
public:
    // clock is the clock source in use; the music started at musicStartTick. Made after the
    // scene's set-up, where the loop begins.
    VirtualClockLoop(platform::ManualClock& clock, std::uint32_t musicStartTick, SceneStep renderFrame);

    // Runs the passes due up to ms milliseconds after the music started: one at the current
    // millisecond, then one after each move of the clock by a millisecond, or at once after a
    // pass that moved it itself. False once the quit request has been taken; the clock then
    // stays where it was taken.
    bool RunUntil(std::int64_t ms);

    std::int64_t Elapsed() const { return elapsed; }  // milliseconds since the music started
    int ExitCode() const { return exitCode; }         // of the quit request, once taken

private:
    // Counts in elapsed how far the clock has moved since it was last looked at.
    void Follow();

    platform::ManualClock& clock;
    SceneStep renderFrame;
    std::int64_t elapsed;
    std::uint32_t seenTick;  // the tick count elapsed was last brought up to
    bool passedNow = false;  // the pass of the current millisecond has run
    bool quit = false;
    int exitCode = 0;
};

}  // namespace vorlane
