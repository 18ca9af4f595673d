#pragma once
// The scene's long-lived objects. They and the shell's stopwatch and display are defined together
// in one place, so they are constructed in a fixed order and destroyed in the reverse one.

#include "display/offscreen_surface.h"
#include "effects/text_pager.h"
#include "audio/music_player.h"

namespace vorlane {

extern TextPager textPager;
extern OffscreenSurface warpSurface;        // 640 x 320, the effect area
extern OffscreenSurface panelSurface;       // 300 x 300 of pixel value 1, blended over the warp
extern OffscreenSurface topLogoSurface;     // bitmap 102, at its own size
extern OffscreenSurface bottomLogoSurface;  // bitmap 103, at its own size
extern MusicPlayer musicPlayer;

}  // namespace vorlane
