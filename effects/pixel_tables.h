#pragma once
// RGB565 packing: the clamping packer and the three per-component tables palette colours go through.

#include <array>
#include <cstdint>

namespace vorlane {

// Each entry is an RGB565 pixel with only its own component set; all zero until BuildPixelTables.
extern std::array<std::uint32_t, 256> redTable;
extern std::array<std::uint32_t, 256> greenTable;
extern std::array<std::uint32_t, 256> blueTable;

// Clamps each component to 0..255 and keeps its top 5/6/5 bits: a pixel in 0..65535.
int PackRgb565(int red, int green, int blue);

// Fills the three tables, so that redTable[r] | greenTable[g] | blueTable[b] == PackRgb565(r, g, b).
void BuildPixelTables();

}  // namespace vorlane
