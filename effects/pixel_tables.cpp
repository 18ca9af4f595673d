/*
 * Packs 8-bit components into RGB565 and fills one lookup table per component, so a colour can be
 * packed by OR-ing three table entries.
 */
#include "effects/pixel_tables.h"

#include <algorithm>

#include "platform/bitmap.h"

namespace vorlane {

std::array<std::uint32_t, 256> redTable{};
std::array<std::uint32_t, 256> greenTable{};
std::array<std::uint32_t, 256> blueTable{};

int PackRgb565(int red, int green, int blue) {
    const auto component = [](int value) { return static_cast<std::uint32_t>(std::clamp(value, 0, 255)); };
    // The components are joined as 0xRRGGBB before reduction; clamping first keeps an out-of-range
    // value from spilling into a neighbour's bits.
    return platform::ReduceToRgb565(component(red) << 16 | component(green) << 8 | component(blue));
}

void BuildPixelTables() {
    for (int i = 0; i < 256; ++i) {
        // The mask keeps only the 16-bit pixel.
        redTable[i] = static_cast<std::uint32_t>(PackRgb565(i, 0, 0)) & 0xFFFF;
        greenTable[i] = static_cast<std::uint32_t>(PackRgb565(0, i, 0)) & 0xFFFF;
        blueTable[i] = static_cast<std::uint32_t>(PackRgb565(0, 0, i)) & 0xFFFF;
    }
}

}  // namespace vorlane
