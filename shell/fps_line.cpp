#include "shell/fps_line.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "shell/shell_globals.h"

namespace vorlane {
namespace {

constexpr std::int32_t fpsX = 8;
constexpr std::int32_t fpsY = 460;
constexpr std::uint32_t fpsColour = 255;  // GDI colour value: red

}  // namespace

std::uint32_t fpsStartTick = 0;
std::int32_t frameCount = 0;
char fpsText[32] = {};

void DrawFpsLine() {
    frameCount += 1;
    // Whole seconds only, from an unsigned difference, so the tick count may wrap in between.
    const auto seconds = static_cast<float>((platform::TickCount() - fpsStartTick) / 1000u);
    const double rate = frameCount / static_cast<double>(std::max(seconds, 1.0f));
    std::snprintf(fpsText, sizeof fpsText, "FPS: %.1f", rate);
    display.DrawText(fpsText, fpsX, fpsY, fpsColour);
}

}  // namespace vorlane
