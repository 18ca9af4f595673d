#pragma once
// The main loop: it polls the message queue without ever waiting, handles at most one message per
// pass, and begins a frame whenever more than 20 ms have passed since the last frame began.

#include <cstdint>

namespace vorlane {

using SceneStep = bool (*)();

inline constexpr std::uint32_t frameInterval = 20;  // a frame needs a difference above this

extern std::uint32_t lastFrameTick;  // tick count read just before the last frame began

// Reads the tick count once into both lastFrameTick and fpsStartTick.
void StartFrameClock();

// One pass. Returns false once the quit request is taken (its exit code then in exitCode); other
// messages go to WindowProc. renderFrame may be null: no frames are then composed.
bool RunLoopPass(SceneStep renderFrame, int& exitCode);

// Passes until the quit request; returns its exit code.
int RunMainLoop(SceneStep renderFrame);

}  // namespace vorlane
