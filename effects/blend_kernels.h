#pragma once
// The translucent colour-keyed mix of RGB565 pixels, on plain memory. Per component:
// result = d + (((s - d + 64) * alpha) >> 8) - (alpha >> 2), which stays inside its field for
// alpha 0..256; destination pixels under a source pixel equal to key are left as they are.

#include <cstddef>
#include <cstdint>

namespace vorlane {

// The weight as the blend takes it: the low 16 bits, unsigned, limited to 256 (so -1 acts as 256).
unsigned ClampBlendAlpha(int alpha);

// Mixes width x height source pixels into the destination; strides are in pixels, alpha is 0..256
// (larger acts as 256).
// Nothing outside the two width x height areas is read or written; zero or negative sizes do nothing.
void BlendPixelsScalar(const std::uint16_t* source, std::ptrdiff_t sourceStride, std::uint16_t* destination,
                       std::ptrdiff_t destinationStride, int width, int height, unsigned alpha, std::uint16_t key);

#if defined(__SSE2__)
// The same result, eight pixels per step in SSE2 registers with a scalar tail.
void BlendPixelsSse2(const std::uint16_t* source, std::ptrdiff_t sourceStride, std::uint16_t* destination,
                     std::ptrdiff_t destinationStride, int width, int height, unsigned alpha, std::uint16_t key);
#endif

// The fastest form this processor has.
void BlendPixels(const std::uint16_t* source, std::ptrdiff_t sourceStride, std::uint16_t* destination,
                 std::ptrdiff_t destinationStride, int width, int height, unsigned alpha, std::uint16_t key);

}  // namespace vorlane
