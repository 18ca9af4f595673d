#pragma once
// The intro's frames composed in this process, independently of any exporter: the scene is set
// up under a clock the test moves, and frame j of the loop (from 1) is composed by setting the
// clock to 1000 + 21 j ms after the music started, calling RenderFrame and reading the back buffer.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/frame_recorder.h"
#include "platform/manual_clock.h"
#include "platform/run_options.h"
#include "platform/window.h"
#include "shell/config.h"
#include "shell/fps_line.h"
#include "shell/main_loop.h"
#include "shell/scene.h"
#include "shell/shell_globals.h"

namespace vorlane {

inline constexpr std::uint32_t openingPauseMs = 1000;
inline constexpr std::uint32_t framePeriodMs = 21;  // the first whole step above the 20 ms rule

class ComposedIntro {
public:
    ComposedIntro() {
        platform::RunOptions options;
        options.fixedClock = true;  // the music is only loaded: nothing plays in this process
        platform::SetRunOptions(options);
        platform::ResetFrameRecording();
        mainWindow = window.get();
        ready = SetupScene();
        StartFrameClock();
        frameCount = 0;
    }
    ~ComposedIntro() {
        ReleaseScene();
        mainWindow = nullptr;
        platform::SetRunOptions({});
    }
    ComposedIntro(const ComposedIntro&) = delete;
    ComposedIntro& operator=(const ComposedIntro&) = delete;

    bool Ready() const { return ready; }

    // The next frame of the loop, composed at its time; the back buffer's pixels.
    std::vector<std::uint16_t> NextFrame() {
        ++framesComposed;
        clock.Set(musicStart + openingPauseMs + framePeriodMs * framesComposed);
        RenderFrame();
        const auto pixels = display.surface->Pixels();
        return {pixels.begin(), pixels.end()};
    }

    // Milliseconds after the music started at which frame j of the loop is composed.
    static std::uint32_t FrameTime(std::uint32_t j) { return openingPauseMs + framePeriodMs * j; }

private:
    // Shortly before the tick count wraps, so that the run crosses it.
    const std::uint32_t musicStart = 0xFFFFFFFFu - 700;
    platform::ManualClock clock{musicStart};
    platform::ScopedClockSource useClock{clock};
    std::unique_ptr<platform::Window> window =
        platform::CreateHeadlessWindow({"composed intro", screenWidth, screenHeight, true});
    bool ready = false;
    std::uint32_t framesComposed = 0;
};

}  // namespace vorlane
