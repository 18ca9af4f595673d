#pragma once
// The sine-warped texture of the effect area: distortion evaluated at the corners of 8 x 8 blocks,
// then each block filled by stepping texture coordinates bilinearly between its corners.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorlane {

inline constexpr int warpBlockShift = 3;  // 8 x 8-pixel blocks; the corner steps divide by the same 8
inline constexpr int warpBlockSize = 1 << warpBlockShift;
// The area the grid covers: as wide as the screen, the 320 rows between the logos.
inline constexpr std::int32_t warpAreaWidth = 640;
inline constexpr std::int32_t warpAreaHeight = 320;
inline constexpr std::int32_t gridColumns = warpAreaWidth >> warpBlockShift;
inline constexpr std::int32_t gridRows = warpAreaHeight >> warpBlockShift;
inline constexpr int gridPointsPerRow = gridColumns + 1;
inline constexpr std::size_t warpGridPoints = std::size_t{gridPointsPerRow} * (gridRows + 1);

// Texture coordinates in 16.16 fixed point: bits 16..23 are the texel column (u) and row (v).
struct WarpPoint {
    std::int32_t u;
    std::int32_t v;
};

// Point (i, j) of the grid, row i in 0..gridRows and column j in 0..gridColumns.
inline constexpr std::size_t GridIndex(std::size_t i, std::size_t j) { return i * gridPointsPerRow + j; }

// Fills all warpGridPoints points for the given time (the frame passes half the seconds since set-up).
// A grid with fewer points is left alone.
void ComputeWarpGrid(float time, std::span<WarpPoint> grid);

// Draws columns x rows blocks from destination (stride in pixels) through the grid, sampling the
// 256 x 256 texture and its 256-entry RGB565 palette. Draws nothing when a count is 0, the texture or
// palette is missing, or the counts reach past the grid.
void DrawWarpGrid(std::span<const WarpPoint> grid, std::uint16_t* destination, const std::uint16_t* palette,
                  const std::uint8_t* texture, unsigned columns, unsigned rows, std::size_t stride);

// Fills one 8 x 8 block whose top-left pixel is destination.
void DrawWarpBlock(const WarpPoint& topLeft, const WarpPoint& bottomLeft, const WarpPoint& topRight,
                   const WarpPoint& bottomRight, std::uint16_t* destination, std::size_t stride,
                   const std::uint16_t* palette, const std::uint8_t* texture);

}  // namespace vorlane
