/*
 * Converts RGB565 pixels to limited-range BT.709 YUV at twice the size. The constructor works out
 * the sample for every possible pixel value once, and Convert then only looks each pixel up. For
 * every source row, Convert writes each luma value twice across, one Cb and one Cr per pixel, and
 * then copies the finished luma row to the row below.
 */
#include "video/doubled_yuv.h"

#include <cmath>
#include <cstring>

namespace vorlane::video {
namespace {

constexpr double redWeight = 0.2126;  // BT.709 luma weights
constexpr double blueWeight = 0.0722;
// Green takes the rest, so the three weights add up to one and white gives a luma of exactly 1.
constexpr double greenWeight = 1.0 - redWeight - blueWeight;

double Widen(unsigned value, int bits) {
    // Shifts the value up to 8 bits and fills the gap with its own top bits: 5-bit 31 gives 248 |
    // 7 = 255, and 5-bit 16 gives 128 | 4 = 132.
    const unsigned wide = value << (8 - bits) | value >> (2 * bits - 8);
    return wide / 255.0;
}

// Inputs always lie within 16..240, so the cast never wraps.
std::uint8_t Step(double value) { return static_cast<std::uint8_t>(std::lround(value)); }

}  // namespace

YuvSample Rgb565ToYuv(std::uint16_t pixel) {
    const double r = Widen(pixel >> 11, 5);
    const double g = Widen(pixel >> 5 & 0x3F, 6);
    const double b = Widen(pixel & 0x1F, 5);
    const double luma = redWeight * r + greenWeight * g + blueWeight * b;
    // Scaled to -0.5..0.5: pure blue gives (1 - 0.0722) / (2 * 0.9278) = 0.5, which is stored as
    // 128 + 112 = 240.
    const double cb = (b - luma) / (2 * (1 - blueWeight));
    const double cr = (r - luma) / (2 * (1 - redWeight));
    return {Step(16 + 219 * luma), Step(128 + 224 * cb), Step(128 + 224 * cr)};
}

DoubledYuvConverter::DoubledYuvConverter() {
    for (unsigned pixel = 0; pixel < table.size(); ++pixel) table[pixel] = Rgb565ToYuv(static_cast<std::uint16_t>(pixel));
}

void DoubledYuvConverter::Convert(const std::uint16_t* pixels, int pitchBytes, int width, int height,
                                  const YuvPlanes& planes) const {
    for (int row = 0; row < height; ++row) {
        // The pitch counts bytes and rows may be padded, so each row is found through a byte
        // pointer.
        const auto* source = reinterpret_cast<const std::uint16_t*>(reinterpret_cast<const std::uint8_t*>(pixels) +
                                                                     static_cast<std::ptrdiff_t>(row) * pitchBytes);
        std::uint8_t* top = planes.y + static_cast<std::ptrdiff_t>(2 * row) * planes.yStride;
        std::uint8_t* u = planes.u + static_cast<std::ptrdiff_t>(row) * planes.uStride;
        std::uint8_t* v = planes.v + static_cast<std::ptrdiff_t>(row) * planes.vStride;
        for (int x = 0; x < width; ++x) {
            const YuvSample sample = table[source[x]];
            top[2 * x] = sample.y;
            top[2 * x + 1] = sample.y;
            u[x] = sample.u;
            v[x] = sample.v;
        }
        // The second luma row of every block is a copy of the first, 2 * width bytes.
        std::memcpy(top + planes.yStride, top, static_cast<std::size_t>(2 * width));
    }
}

}  // namespace vorlane::video
