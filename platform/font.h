#pragma once
// The built-in bitmap font used for text output: fixed cells of 8 x 13 pixels for the printable
// ASCII characters; every other byte shows as a box.

#include <cstdint>

namespace vorlane::platform {

inline constexpr int glyphWidth = 8;
inline constexpr int glyphHeight = 13;

// Pixels of one row of a glyph, the leftmost in the top bit; row 0 is the top of the cell.
std::uint8_t GlyphRow(unsigned char character, int row);

}  // namespace vorlane::platform
