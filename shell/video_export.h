#pragma once
// The intro written to a video file on the fixed clock, as fast as the machine allows. Video
// frame k is what the screen shows k x 21 ms after the music started (black until the first frame
// is shown); after it, exactly round((k + 1) x 21 x rate / 1000) frames of sound have been written.

#include <cstdint>

#include "shell/application.h"

namespace vorlane {

inline constexpr std::int64_t videoFrameMs = frameInterval + 1;  // the cadence's period
inline constexpr std::int64_t longestVideoMs = 24LL * 60 * 60 * 1000;  // a day

// Whole video frames for a length in milliseconds, rounded to the nearest; at least one.
std::int64_t VideoFrameCount(std::int64_t milliseconds);

// Writes the run options' video file, as long as they say or the music's first pass. Returns
// the exit code: 0; 1 after one line on stderr when it could not be written; 130 after one line
// when Ctrl-C stopped it. Only a finished video leaves a file.
int ExportVideo(const SceneFunctions& scene);

}  // namespace vorlane
