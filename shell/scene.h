#pragma once
// The scene: what the intro shows and plays. The shell calls SetupScene once after the window
// exists, RenderFrame whenever the cadence allows, and ReleaseScene once after the main loop.

#include <cstdint>
#include <memory>

#include "effects/warp_grid.h"
#include "platform/rect.h"

namespace vorlane {

// Set by SetupScene; only the grid's points change from frame to frame.
extern std::unique_ptr<WarpPoint[]> warpGrid;  // warpGridPoints points; null outside set-up..release
extern std::uint32_t warpTimeBase;             // stopwatch reading the warp's time counts from
extern platform::Rect blendSourceRect;         // the part of panelSurface that is blended
extern platform::Rect blendDestRect;           // where it lands on warpSurface
extern platform::Rect topLogoRect;             // where the logos land on the screen: centred in
extern platform::Rect bottomLogoRect;          // the bands above and below the warp; empty without one

// Display, surfaces, logos, pager, pixel tables, grid, texture and music, then a one-second pause
// with the music playing over a black screen. False only when the display could not be set up;
// every other failure leaves its part absent.
bool SetupScene();

// Composes the whole screen into the back buffer and presents it. Allocates nothing.
bool RenderFrame();

// Stops the music, then gives up the surfaces, the display and the grid; only what is held, so it
// may follow a failed or partial set-up.
bool ReleaseScene();

}  // namespace vorlane
