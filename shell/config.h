#pragma once
// The screen the intro is made for (the warp grid covers its effect area) and the rate of its music.

#include <cstdint>

#include "effects/warp_grid.h"

namespace vorlane {

inline constexpr std::int32_t screenWidth = 640;
inline constexpr std::int32_t screenHeight = 480;
inline constexpr std::int32_t screenBitsPerPixel = 16;
inline constexpr std::int32_t effectAreaHeight = 320;  // the warp area; as wide as the screen

inline constexpr std::int32_t mixingRate = 44000;  // frames per second of the music

static_assert(warpAreaWidth == screenWidth && warpAreaHeight == effectAreaHeight);

}  // namespace vorlane
