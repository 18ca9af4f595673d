// Every long-lived object of the program, in its order of construction: the stopwatch first, the
// music player (which installs the module hooks) last. Being in one translation unit fixes the
// order; destruction at exit runs in reverse.

#include "shell/scene_globals.h"

#include "shell/shell_globals.h"

namespace vorlane {

TickTimer stopwatch;
TextPager textPager;
DisplayDevice display;
OffscreenSurface warpSurface;
OffscreenSurface panelSurface;
OffscreenSurface topLogoSurface;
OffscreenSurface bottomLogoSurface;
MusicPlayer musicPlayer;

}  // namespace vorlane
