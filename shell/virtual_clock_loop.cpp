#include "shell/virtual_clock_loop.h"

namespace vorlane {

VirtualClockLoop::VirtualClockLoop(platform::ManualClock& clock, std::uint32_t musicStartTick,
                                   SceneStep renderFrame)
    : clock(clock), renderFrame(renderFrame), elapsed(clock.TickCount() - musicStartTick) {}

bool VirtualClockLoop::RunUntil(std::int64_t ms) {
    while (!quit) {
        if (!passedNow) {
            passedNow = true;
            if (!RunLoopPass(renderFrame, exitCode)) {
                quit = true;
                break;
            }
        }
        if (elapsed >= ms) return true;
        clock.Advance(1);
        ++elapsed;
        passedNow = false;
    }
    return false;
}

}  // namespace vorlane
