#pragma once
// The scene: what the intro shows. The shell calls SetupScene once after the window exists,
// RenderFrame whenever the cadence allows, and ReleaseScene once after the main loop.

namespace vorlane {

// False when the display could not be set up.
bool SetupScene();
bool RenderFrame();
bool ReleaseScene();

}  // namespace vorlane
