// The warp texture: a domain-warped marble over a slow plasma, coloured through a cyclic ramp so
// that the bands wrap around the palette without a seam. Every term has a whole number of periods
// across the 256 pixels, so the picture tiles.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "imaging/bmp_writer.h"
#include "tools/artgen/art_assets.h"
#include "tools/artgen/noise.h"

namespace vorlane::artgen {
namespace {

constexpr int textureSize = 256;
constexpr int rampColours = 255;  // pixel values 0..254; entry 255 stays out of the file
constexpr std::uint64_t seed = 0x566F726C616E6533ull;
constexpr double tau = 2 * std::numbers::pi;

// Indigo, royal blue, cyan, a pale highlight, magenta and purple, joined smoothly and cyclically;
// the darkest key is still far from black, which is the colour key of every blit.
imaging::Rgb RampColour(double t) {
    static constexpr imaging::Rgb keys[] = {
        {24, 12, 72}, {40, 64, 196}, {56, 196, 228}, {224, 248, 255}, {204, 72, 188}, {92, 24, 128},
    };
    constexpr int keyCount = std::size(keys);
    const double position = t * keyCount;
    const int from = static_cast<int>(position) % keyCount;
    const int to = (from + 1) % keyCount;
    const double f = position - std::floor(position);
    const double smooth = f * f * (3 - 2 * f);
    const auto mix = [smooth](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(a + (b - a) * smooth));
    };
    return imaging::Rgb{mix(keys[from].red, keys[to].red), mix(keys[from].green, keys[to].green),
               mix(keys[from].blue, keys[to].blue)};
}

// A value whose fractional part picks the colour.
double Field(double x, double y) {
    const double u = x / textureSize;
    const double v = y / textureSize;
    const double warpX = TiledFbm(u * 4, v * 4, 4, 4, seed) - 0.5;
    const double warpY = TiledFbm(u * 4, v * 4, 4, 4, seed + 1) - 0.5;
    const double wu = u + 0.35 * warpX;
    const double wv = v + 0.35 * warpY;
    const double detail = TiledFbm(wu * 3, wv * 3, 3, 4, seed + 2);
    const double marble = std::sin(tau * (2 * wu + wv) + 7 * detail);
    const double plasma = std::sin(tau * u) + std::sin(tau * (u + 2 * v)) + std::cos(tau * (3 * v - u));
    return 0.35 * marble + 0.15 * plasma + 2.2 * detail;
}

}  // namespace

std::vector<std::uint8_t> MakeWarpTexture() {
    std::vector<imaging::Rgb> palette;
    for (int k = 0; k < rampColours; ++k) palette.push_back(RampColour(static_cast<double>(k) / rampColours));

    std::vector<std::uint8_t> pixels(textureSize * textureSize);
    for (int y = 0; y < textureSize; ++y) {
        for (int x = 0; x < textureSize; ++x) {
            const double value = Field(x, y);
            const double cycle = value - std::floor(value);
            pixels[y * textureSize + x] = static_cast<std::uint8_t>(static_cast<int>(cycle * rampColours) % rampColours);
        }
    }
    return imaging::EncodeIndexedBmp(textureSize, textureSize, palette, pixels);
}

}  // namespace vorlane::artgen
