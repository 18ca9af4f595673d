#pragma once
// The screen the intro is made for, its areas, the font sheet's grid, and the warp grid's size
// derived from the screen (8-pixel blocks).

#include <cstdint>

namespace vorlane {

inline constexpr std::int32_t screenWidth = 640;
inline constexpr std::int32_t screenHeight = 480;
inline constexpr std::int32_t screenBitsPerPixel = 16;
inline constexpr std::int32_t effectAreaHeight = 320;  // the warp area; as wide as the screen
// The bands above and below the warp area, as wide as the screen; a logo is centred in each.
inline constexpr std::int32_t logoBandHeight = (screenHeight - effectAreaHeight) / 2;

// The font sheet's grid: glyphColumns x glyphRows cells of glyphSide pixels with 1-pixel gutters.
inline constexpr std::int32_t glyphSide = 11;
inline constexpr std::int32_t glyphColumns = 16;
inline constexpr std::int32_t glyphRows = 6;
inline constexpr std::int32_t fontSheetWidth = glyphColumns * (glyphSide + 1) + 1;
inline constexpr std::int32_t fontSheetHeight = glyphRows * (glyphSide + 1) + 1;

inline constexpr std::int32_t gridColumns = screenWidth >> 3;
inline constexpr std::int32_t gridRows = effectAreaHeight >> 3;

}  // namespace vorlane
