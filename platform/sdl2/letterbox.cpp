/*
 * Places a frame in the output at the largest whole scale when it fits at least once, and
 * otherwise shrinks it by a fraction, keeping its shape; it is centred either way.
 */
#include "platform/sdl2/letterbox.h"

#include <algorithm>
#include <cstdint>

namespace vorlane::platform {

Rect LetterboxRect(int outputWidth, int outputHeight, int frameWidth, int frameHeight) {
    if (outputWidth <= 0 || outputHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) return {};
    // For a 1920x1080 output and a 320x200 frame, the factor is min(6, 5) = 5, giving 1600x1000 at
    // (160, 40).
    const int factor = std::min(outputWidth / frameWidth, outputHeight / frameHeight);
    int width = frameWidth * factor;
    int height = frameHeight * factor;
    if (factor == 0) {
        // Too small for the frame: the side that fits worse sets the scale.
        const auto wide = static_cast<std::int64_t>(outputWidth) * frameHeight;
        const auto tall = static_cast<std::int64_t>(outputHeight) * frameWidth;
        width = wide <= tall ? outputWidth : static_cast<int>(tall / frameHeight);
        height = wide <= tall ? static_cast<int>(wide / frameWidth) : outputHeight;
    }
    const int left = (outputWidth - width) / 2;
    const int top = (outputHeight - height) / 2;
    return {left, top, left + width, top + height};
}

}  // namespace vorlane::platform
