#pragma once
// RGB565 pixels to 8-bit YUV 4:2:0 (BT.709, limited range) at twice the width and height: every
// pixel becomes a 2 x 2 block, so each keeps a colour sample of its own and sharp edges stay on
// block boundaries. A table of all 65,536 pixel values makes it one look-up per pixel.

#include <array>
#include <cstdint>

namespace vorlane::video {

struct YuvSample {
    std::uint8_t y;
    std::uint8_t u;  // Cb
    std::uint8_t v;  // Cr
};

// The BT.709 limited-range sample of one RGB565 pixel, its components widened to 8 bits by
// repeating their top bits, each rounded to the nearest step.
YuvSample Rgb565ToYuv(std::uint16_t pixel);

struct YuvPlanes {
    std::uint8_t* y;  // 2 width x 2 height samples
    int yStride;      // bytes from one row to the next
    std::uint8_t* u;  // width x height samples
    int uStride;
    std::uint8_t* v;
    int vStride;
};

class DoubledYuvConverter {
public:
    DoubledYuvConverter();

    // Converts width x height pixels whose rows lie pitchBytes apart into planes.
    void Convert(const std::uint16_t* pixels, int pitchBytes, int width, int height, const YuvPlanes& planes) const;

private:
    std::array<YuvSample, 65536> table;
};

}  // namespace vorlane::video
