/*
 * Drives the intro one non-blocking pass at a time: each pass hands at most one message to
 * WindowProc, then begins a frame once the tick count has moved more than frameInterval past
 * lastFrameTick. StartFrameClock sets that tick before the loop.
 */
#include "shell/main_loop.h"

#include "platform/clock.h"
#include "platform/messages.h"
#include "shell/fps_line.h"
#include "shell/window_proc.h"

namespace vorlane {

std::uint32_t lastFrameTick = 0;

void StartFrameClock() {
    const std::uint32_t now = platform::TickCount();
    fpsStartTick = now;
    lastFrameTick = now;
}

bool RunLoopPass(SceneStep renderFrame, int& exitCode) {
    platform::Message message;
    if (platform::PollMessage(message)) {
        if (message.type == platform::MessageType::Quit) {
            exitCode = message.exitCode;
            return false;
        }
        WindowProc(message);
    }
    // The tick difference is unsigned, so it stays right when the tick counter wraps around.
    if (renderFrame != nullptr && platform::TickCount() - lastFrameTick > frameInterval) {
        // Read before the frame, so a slow frame is followed by the next one at once.
        lastFrameTick = platform::TickCount();
        renderFrame();
    }
    return true;
}

int RunMainLoop(SceneStep renderFrame) {
    int exitCode = 0;
    while (RunLoopPass(renderFrame, exitCode)) {
    }
    return exitCode;
}

}  // namespace vorlane
