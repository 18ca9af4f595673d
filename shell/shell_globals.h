#pragma once
// The shell's long-lived objects, shared with the scene.

#include "display/display_device.h"
#include "platform/window.h"
#include "shell/tick_timer.h"

namespace vorlane {

extern TickTimer stopwatch;       // started before main, so its readings count from process start
extern DisplayDevice display;     // the frames-per-second line is drawn on its back buffer
extern platform::Window* mainWindow;  // the one window while the application runs; else null

}  // namespace vorlane
