/*
 * Computes a grid of texture coordinates that moves with time, then fills the screen from it in
 * blocks. ComputeWarpGrid writes (gridRows + 1) x (gridColumns + 1) points in 16.16 fixed point,
 * row after row. DrawWarpGrid hands each cell's four corners to DrawWarpBlock. DrawWarpBlock
 * interpolates down the left and right edges and across each pixel row, sampling the texture
 * through the palette. The grid has to be computed before it is drawn.
 */
#include "effects/warp_grid.h"

#include <cmath>

namespace vorlane {
namespace {

// 2^17: one unit of the computed position is two texels in 16.16 fixed point.
constexpr double fixedScale = 131072.0;
constexpr double waveNumber = 0.07362890625;
constexpr double bendScale = 3.0517578125e-6;  // 1 / 327680

// Coordinates step with wrapping 32-bit additions; unsigned arithmetic keeps the wrap defined.
std::uint32_t Wrap(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// One eighth of the way from one coordinate to another, rounded toward minus infinity.
std::int32_t EighthStep(std::uint32_t from, std::uint32_t to) {
    // The difference is taken in unsigned arithmetic and read as signed, so a pair that straddles
    // the wrap gives a small step. The arithmetic shift floors: from 16 to 7 the difference is -9,
    // and an eighth of it is -2.
    return static_cast<std::int32_t>(to - from) >> warpBlockShift;
}

}  // namespace

void ComputeWarpGrid(float time, std::span<WarpPoint> grid) {
    // A span that is too short is left untouched and never written past.
    if (grid.size() < warpGridPoints) return;
    const double t = time;
    const double a = static_cast<float>(4.0 * std::sin(1.23453264 * t) + 20.0 * std::sin(0.3 * t));
    const double b = static_cast<float>(20.0 * std::sin(0.3232341 * t));

    WarpPoint* point = grid.data();
    for (int i = 0; i <= gridRows; ++i) {
        const double y = 1.5 * i;
        const double s = std::sin(waveNumber * y + a);
        const double shiftU = 5.0 * s;
        const double shiftV = 6.0 * s;
        // A cubic in the row's distance from y = 128. At y = 0 it is -128^3 / 327680 = -6.4 units;
        // at y = 128 it is zero.
        const double bend = (y - 128.0) * ((y - 128.0) * (y - 128.0)) * bendScale;
        const double baseV = y + 20.0;
        for (int j = 0; j <= gridColumns; ++j) {
            const double x = 1.5 * j;
            const double ripple = 3.0 * std::sin(2.0 * (waveNumber * x) + b);
            // One unit is 2^17, so x = 1.5 gives 196608, which is three texels in 16.16.
            point->u = static_cast<std::int32_t>(((x + 7.0) + shiftU) * fixedScale);
            point->v = static_cast<std::int32_t>((((baseV + ripple) + bend) + shiftV) * fixedScale);
            ++point;
        }
    }
}

void DrawWarpGrid(std::span<const WarpPoint> grid, std::uint16_t* destination, const std::uint16_t* palette,
                  const std::uint8_t* texture, unsigned columns, unsigned rows, std::size_t stride) {
    if (columns == 0 || rows == 0 || texture == nullptr || palette == nullptr || destination == nullptr) return;
    // Corners up to row rows and column columns are read, so the last corner's index must lie in
    // the span.
    if (columns > static_cast<unsigned>(gridColumns) || GridIndex(rows, columns) >= grid.size()) return;

    for (std::size_t i = 0; i < rows; ++i) {
        // Each grid cell covers warpBlockSize pixel rows and warpBlockSize pixel columns of the
        // destination.
        std::uint16_t* blockRow = destination + i * warpBlockSize * stride;
        for (std::size_t j = 0; j < columns; ++j) {
            DrawWarpBlock(grid[GridIndex(i, j)], grid[GridIndex(i + 1, j)], grid[GridIndex(i, j + 1)],
                          grid[GridIndex(i + 1, j + 1)], blockRow + j * warpBlockSize, stride, palette, texture);
        }
    }
}

void DrawWarpBlock(const WarpPoint& topLeft, const WarpPoint& bottomLeft, const WarpPoint& topRight,
                   const WarpPoint& bottomRight, std::uint16_t* destination, std::size_t stride,
                   const std::uint16_t* palette, const std::uint8_t* texture) {
    const std::int32_t leftStepU = EighthStep(Wrap(topLeft.u), Wrap(bottomLeft.u));
    const std::int32_t leftStepV = EighthStep(Wrap(topLeft.v), Wrap(bottomLeft.v));
    const std::int32_t rightStepU = EighthStep(Wrap(topRight.u), Wrap(bottomRight.u));
    const std::int32_t rightStepV = EighthStep(Wrap(topRight.v), Wrap(bottomRight.v));
    std::uint32_t leftU = Wrap(topLeft.u);
    std::uint32_t leftV = Wrap(topLeft.v);
    std::uint32_t rightU = Wrap(topRight.u);
    std::uint32_t rightV = Wrap(topRight.v);

    for (int row = 0; row < warpBlockSize; ++row) {
        // Each row's step is taken from the current edge points, so lower rows interpolate between
        // edges that have already moved.
        const std::uint32_t du = Wrap(EighthStep(leftU, rightU));
        const std::uint32_t dv = Wrap(EighthStep(leftV, rightV));
        std::uint32_t u = leftU;
        std::uint32_t v = leftV;
        for (int k = 0; k < warpBlockSize; ++k) {
            // Bits 16..23 of each coordinate pick the texel, so the texture repeats every 256 texels.
            const std::uint8_t texel = texture[(v >> 8 & 0xFF00) | (u >> 16 & 0xFF)];
            destination[k] = palette[texel];
            u += du;
            v += dv;
        }
        // The stride counts pixels, not bytes, because destination points to uint16_t.
        destination += stride;
        // The edges advance by their per-row steps, so after warpBlockSize rows they are close to
        // the bottom corners.
        leftU += Wrap(leftStepU);
        leftV += Wrap(leftStepV);
        rightU += Wrap(rightStepU);
        rightV += Wrap(rightStepV);
    }
}

}  // namespace vorlane
