#pragma once
// The entry function: the window, the scene's set-up, the main loop and the scene's release.

#include <functional>

#include "shell/main_loop.h"

namespace vorlane {

inline constexpr char windowTitle[] = "Vorlane DirectDraw Wrapper";

struct SceneFunctions {
    SceneStep setup;    // false when the display could not be set up
    SceneStep render;
    SceneStep release;  // runs once after the loop whenever set-up ran, even if it failed
};

// What runs the frames between the set-up and the release; returns the exit code. Given a null
// frame step (the set-up failed), it only has to take the quit request already posted.
using FrameLoop = std::function<int(SceneStep renderFrame)>;

// Runs the intro in a window made with the backend of the run options, its frames by frameLoop.
// Returns the exit code: frameLoop's, or 1 after one line on stderr when the window or the
// display could not be made, or a screenshot, capture or sound recording asked for could not be
// written.
int RunApplication(const SceneFunctions& scene, const FrameLoop& frameLoop = RunMainLoop);

}  // namespace vorlane
