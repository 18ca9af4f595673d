#pragma once
// The intro on the fixed clock without a video: frames shown, captured and kept for the
// screenshot exactly 21 ms of virtual time apart, as fast as the machine allows, and the sound
// recording rendered in step with the clock from the music's start.

#include "shell/application.h"

namespace vorlane {

// Runs the intro as RunApplication does, with the fixed clock. Returns the exit code: that of
// the run, or 1 after one line on stderr when the sound recording cannot be written (at once when
// it cannot be made; a recording that fails later is removed).
int RunOnFixedClock(const SceneFunctions& scene);

}  // namespace vorlane
