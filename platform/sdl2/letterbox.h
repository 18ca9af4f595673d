#pragma once
// Where a frame goes in the window: the pixel art stays sharp only when every source pixel becomes
// a whole square of screen pixels.

#include "platform/rect.h"

namespace vorlane::platform {

// The frame scaled by the largest whole factor that fits the output, centred, black bars around it.
// An output smaller than the frame shows it shrunk to fit, its shape kept. Empty for an empty output.
Rect LetterboxRect(int outputWidth, int outputHeight, int frameWidth, int frameHeight);

}  // namespace vorlane::platform
