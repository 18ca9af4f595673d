#pragma once
// The frames-per-second line: frames composed since the main loop began, divided by the whole
// seconds elapsed, drawn as "FPS: %.1f" at (8, 460) in red on the display's back buffer.

#include <cstdint>

namespace vorlane {

extern std::uint32_t fpsStartTick;  // tick count when the main loop began
extern std::int32_t frameCount;     // frames composed since then; never reset
extern char fpsText[32];

// Counts the frame, formats fpsText and draws it. Before the first whole second the divisor is 1,
// so the line shows the frame count and runs on without a jump into the second second.
void DrawFpsLine();

}  // namespace vorlane
