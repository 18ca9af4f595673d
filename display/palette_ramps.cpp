/*
 * Fills 256 entries as four ramps of 64, each starting at 0; entry i gets 4 * i modulo 256, so
 * entry 65 is green 4 and entry 255 is grey 252.
 */
#include "display/palette_ramps.h"

namespace vorlane {

void FillPaletteRamps(platform::PaletteEntries& entries) {
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(4 * i);  // wraps, so every quarter starts at 0
        platform::PaletteEntry entry{0, 0, 0, platform::paletteNoCollapse};
        switch (i / 64) {
            case 0: entry.red = v; break;
            case 1: entry.green = v; break;
            case 2: entry.blue = v; break;
            default: entry.red = entry.green = entry.blue = v; break;
        }
        entries[i] = entry;
    }
}

}  // namespace vorlane
