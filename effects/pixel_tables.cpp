#include "effects/pixel_tables.h"

#include <algorithm>

namespace vorlane {

std::array<std::uint32_t, 256> redTable{};
std::array<std::uint32_t, 256> greenTable{};
std::array<std::uint32_t, 256> blueTable{};

int PackRgb565(int red, int green, int blue) {
    red = std::clamp(red, 0, 255);
    green = std::clamp(green, 0, 255);
    blue = std::clamp(blue, 0, 255);
    return (red & 0xF8) * 256 | (green & 0xFC) * 8 | blue / 8;
}

void BuildPixelTables() {
    for (int i = 0; i < 256; ++i) {
        redTable[i] = static_cast<std::uint32_t>(PackRgb565(i, 0, 0)) & 0xFFFF;
        greenTable[i] = static_cast<std::uint32_t>(PackRgb565(0, i, 0)) & 0xFFFF;
        blueTable[i] = static_cast<std::uint32_t>(PackRgb565(0, 0, i)) & 0xFFFF;
    }
}

}  // namespace vorlane
