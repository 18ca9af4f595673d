#pragma once
// The colours of an 8-bit display mode. Pixels are stored as RGB565 whatever depth a mode reports,
// so a palette is held with its surface and does not change how pixels are stored or shown.

#include <array>
#include <cstdint>

namespace vorlane::platform {

struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
    bool operator==(const PaletteEntry&) const = default;
};

// The entry keeps its own colour instead of sharing a matching system one.
inline constexpr std::uint8_t paletteNoCollapse = 4;

using PaletteEntries = std::array<PaletteEntry, 256>;

class Palette {
public:
    explicit Palette(const PaletteEntries& entries) : entries(entries) {}
    const PaletteEntries& Entries() const { return entries; }

private:
    PaletteEntries entries;
};

}  // namespace vorlane::platform
