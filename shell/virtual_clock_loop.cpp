#include "shell/virtual_clock_loop.h"

namespace vorlane {

VirtualClockLoop::VirtualClockLoop(platform::ManualClock& clock, std::uint32_t musicStartTick, SceneStep renderFrame)
    : clock(clock), renderFrame(renderFrame), elapsed(clock.TickCount() - musicStartTick), seenTick(clock.TickCount()) {}

bool VirtualClockLoop::RunUntil(std::int64_t ms) {
    while (!quit) {
        if (!passedNow) {
            passedNow = true;
            if (!RunLoopPass(renderFrame, exitCode)) {
                quit = true;
                break;
            }
            // A pass that took time itself (a frame that sleeps) is followed by the next at once,
            // as in the real loop.
            if (clock.TickCount() != seenTick) {
                Follow();
                passedNow = false;
            }
        }
        if (elapsed >= ms) return true;
        if (passedNow) {
            clock.Advance(1);
            Follow();
            passedNow = false;
        }
    }
    return false;
}

void VirtualClockLoop::Follow() {
    const std::uint32_t now = clock.TickCount();
    elapsed += static_cast<std::uint32_t>(now - seenTick);
    seenTick = now;
}

}  // namespace vorlane
