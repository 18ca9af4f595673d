#pragma once
// The screen the intro is made for, and the warp grid's size derived from it (8-pixel blocks).

#include <cstdint>

namespace vorlane {

inline constexpr std::int32_t screenWidth = 640;
inline constexpr std::int32_t screenHeight = 480;
inline constexpr std::int32_t screenBitsPerPixel = 16;
inline constexpr std::int32_t effectAreaHeight = 320;  // the warp area; as wide as the screen

inline constexpr std::int32_t mixingRate = 44000;  // frames per second of the music

inline constexpr std::int32_t gridColumns = screenWidth >> 3;
inline constexpr std::int32_t gridRows = effectAreaHeight >> 3;

}  // namespace vorlane
