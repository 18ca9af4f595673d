// The window icon: the title logo's gold "V" on a deep blue square with a lighter rim.
#include <algorithm>

#include "tools/artgen/art_assets.h"
#include "tools/artgen/chrome_letters.h"

namespace vorlane::artgen {
namespace {

constexpr int iconSize = 32;

// One-pixel light rim; inside, shade grows with max(x, y), so the square brightens toward the
// lower right: at (30, 30) shade is 60 and the colour (54, 34, 130).
imaging::Rgb Background(int x, int y) {
    const bool rim = x == 0 || y == 0 || x == iconSize - 1 || y == iconSize - 1;
    if (rim) return imaging::Rgb{90, 120, 220};
    const int shade = std::max(x, y) * 2;
    return imaging::Rgb{static_cast<std::uint8_t>(24 + shade / 2), static_cast<std::uint8_t>(14 + shade / 3),
               static_cast<std::uint8_t>(70 + shade)};
}

}  // namespace

std::vector<std::uint8_t> MakeIcon() {
    const ChromeStyle style{.capHeight = 24, .strokeHalfWidth = 0.14, .letterGap = 0, .slant = 0.1,
                            .ramp = goldChrome, .outline = {40, 10, 30}, .shadow = {8, 6, 30}};
    std::vector<imaging::Rgb> pixels = RenderChromeText("V", iconSize, iconSize, style);
    for (int y = 0; y < iconSize; ++y) {
        for (int x = 0; x < iconSize; ++x) {
            imaging::Rgb& pixel = pixels[static_cast<std::size_t>(y) * iconSize + x];
            // Only pixels that came out exactly black take the background; antialiased edges
            // blended with black keep their darker blend.
            if (pixel.red == 0 && pixel.green == 0 && pixel.blue == 0) pixel = Background(x, y);
        }
    }
    return imaging::EncodeRgbBmp(iconSize, iconSize, pixels);
}

}  // namespace vorlane::artgen
