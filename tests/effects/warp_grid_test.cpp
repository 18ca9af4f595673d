/*
 * Tests the warp effect in 16.16 texture coordinates. ComputeWarpGrid turns a time into a grid of
 * corner points. DrawWarpBlock interpolates an 8×8 block of pixels between four corners, looking
 * each texel up in the texture and then the palette. DrawWarpGrid tiles those blocks across a
 * canvas, one per grid cell. Sampler's identity palette makes each drawn pixel equal to the texel
 * value it read, so a test can tell from the output which column or row was sampled.
 */
#include "effects/warp_grid.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

namespace vorlane {
namespace {

constexpr std::int32_t texel = 65536;  // one texel in 16.16

// An identity palette over a texture whose texels hold their column (or, after ByRow, their row),
// so every drawn pixel shows where it sampled.
struct Sampler {
    std::array<std::uint16_t, 256> palette{};
    // This is 256 rows of 256 texels, row-major, so a texel's index is row × 256 + column.
    std::vector<std::uint8_t> texture = std::vector<std::uint8_t>(256 * 256);
    Sampler() {
        std::iota(palette.begin(), palette.end(), std::uint16_t{0});
        for (int row = 0; row < 256; ++row) {
            for (int column = 0; column < 256; ++column) texture[row * 256 + column] = static_cast<std::uint8_t>(column);
        }
    }
    void ByRow() {
        for (int row = 0; row < 256; ++row) {
            for (int column = 0; column < 256; ++column) texture[row * 256 + column] = static_cast<std::uint8_t>(row);
        }
    }
};

// The block buffer has a stride of 8. DrawWarpBlock takes its corners in the order top-left,
// bottom-left, top-right, bottom-right.
std::array<std::uint16_t, 64> DrawBlock(const Sampler& sampler, WarpPoint topLeft, WarpPoint bottomLeft,
                                        WarpPoint topRight, WarpPoint bottomRight) {
    std::array<std::uint16_t, 64> block{};
    DrawWarpBlock(topLeft, bottomLeft, topRight, bottomRight, block.data(), 8, sampler.palette.data(),
                  sampler.texture.data());
    return block;
}

TEST(ComputeWarpGrid, PointsAtTimeZero) {
    std::vector<WarpPoint> grid(warpGridPoints);
    ComputeWarpGrid(0.0f, grid);
    EXPECT_EQ(grid[GridIndex(0, 0)].u, 917504);   // 7 * 131072
    EXPECT_EQ(grid[GridIndex(0, 0)].v, 1782579);  // 13.6 * 131072, truncated
    for (int j = 1; j <= gridColumns; ++j) {
        // Neighbouring columns of the top row lie 3 texels apart (3 × 65536 = 196608).
        ASSERT_EQ(grid[GridIndex(0, j)].u - grid[GridIndex(0, j - 1)].u, 196608) << j;
    }
    // The point at column 80 lies 80 steps past the first: 917504 + 80 × 196608 = 16646144.
    EXPECT_EQ(grid[GridIndex(0, 80)].u, 16646144);
    // Lower rows are shifted sideways by the row wave.
    EXPECT_NE(grid[GridIndex(10, 0)].u, grid[GridIndex(0, 0)].u);
}

TEST(ComputeWarpGrid, MovesWithTimeAndLeavesAShortGridAlone) {
    std::vector<WarpPoint> first(warpGridPoints);
    std::vector<WarpPoint> later(warpGridPoints);
    ComputeWarpGrid(0.5f, first);
    ComputeWarpGrid(1.5f, later);
    EXPECT_NE(first[GridIndex(20, 40)].u, later[GridIndex(20, 40)].u);
    EXPECT_NE(first[GridIndex(20, 40)].v, later[GridIndex(20, 40)].v);

    // A grid one point short is left unwritten, which the untouched 7s at both ends show.
    std::vector<WarpPoint> shortGrid(warpGridPoints - 1, WarpPoint{7, 7});
    ComputeWarpGrid(0.5f, shortGrid);
    EXPECT_EQ(shortGrid.front().u, 7);
    EXPECT_EQ(shortGrid.back().v, 7);
}

TEST(DrawWarpBlock, CoordinatesWrapEvery256Texels) {
    const Sampler sampler;
    const WarpPoint far{17301146, 0};  // 263 texels and a fraction: column 7
    EXPECT_EQ(DrawBlock(sampler, far, far, far, far)[0], 7);
    // −65536 is texel −1, and it wraps to the last column.
    const WarpPoint negative{-texel, 0};  // column 255
    EXPECT_EQ(DrawBlock(sampler, negative, negative, negative, negative)[0], 255);
}

TEST(DrawWarpBlock, EqualCornersFillOneColour) {
    const Sampler sampler;
    // The extra 123/65536 of a texel does not reach column 43. Since the texture holds columns,
    // the v of 9 rows does not change the value either.
    const WarpPoint corner{42 * texel + 123, 9 * texel};
    for (std::uint16_t pixel : DrawBlock(sampler, corner, corner, corner, corner)) EXPECT_EQ(pixel, 42);
}

TEST(DrawWarpBlock, EightTexelsAcrossStepOneTexelPerPixel) {
    const Sampler sampler;
    const WarpPoint left{10 * texel, 0};
    const WarpPoint right{18 * texel, 0};
    // The corners differ by 8 texels across 8 pixels, so pixel k of every row reads column 10 + k.
    const auto block = DrawBlock(sampler, left, left, right, right);
    for (int row = 0; row < 8; ++row) {
        for (int k = 0; k < 8; ++k) ASSERT_EQ(block[row * 8 + k], 10 + k) << row << "," << k;
    }
}

TEST(DrawWarpBlock, EdgesStepTheRowsDown) {
    Sampler sampler;
    sampler.ByRow();
    const WarpPoint top{0, 20 * texel};
    const WarpPoint bottom{0, 28 * texel};
    // Both edges run from v = 20 to v = 28 texels over 8 rows, so row r reads texture row 20 + r.
    // The last pixel of each row is checked.
    const auto block = DrawBlock(sampler, top, bottom, top, bottom);
    for (int row = 0; row < 8; ++row) EXPECT_EQ(block[row * 8 + 7], 20 + row);
}

TEST(DrawWarpBlock, NegativeDifferencesShiftTowardMinusInfinity) {
    const Sampler sampler;
    // A difference of -1 gives a step of -1 (not 0): after four pixels the fraction runs out.
    const WarpPoint left{texel + 3, 0};
    const WarpPoint right{texel + 2, 0};
    const auto block = DrawBlock(sampler, left, left, right, right);
    // u starts at 65539 and drops by 1 per pixel: 65539, 65538, 65537 and 65536 are column 1 for k
    // = 0 to 3, and k = 4 reaches 65535, which is column 0.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(block[k], k <= 3 ? 1 : 0) << k;
    // The same on the left edge, row by row.
    Sampler rows;
    rows.ByRow();
    const WarpPoint top{0, texel + 3};
    const WarpPoint bottom{0, texel + 2};
    const auto down = DrawBlock(rows, top, bottom, top, bottom);
    for (int row = 0; row < 8; ++row) EXPECT_EQ(down[row * 8], row <= 3 ? 1 : 0) << row;
}

TEST(DrawWarpGrid, EachBlockStartsAtItsOwnCornerPoint) {
    const Sampler sampler;
    std::vector<WarpPoint> grid(warpGridPoints);
    for (int i = 0; i <= gridRows; ++i) {
        // Each grid point's u is 3i + 8j texels, so the top-left pixel of block (i, j) must show
        // 3i + 8j.
        for (int j = 0; j <= gridColumns; ++j) grid[GridIndex(i, j)] = WarpPoint{(3 * i + 8 * j) * texel, 0};
    }
    constexpr int columns = 3;
    constexpr int rows = 2;
    constexpr std::size_t stride = 40;
    // The canvas is 40 wide and 20 high and prefilled with 0xBEEF, so any pixel outside the 2 × 3
    // blocks that gets written shows up.
    std::vector<std::uint16_t> canvas(stride * 20, 0xBEEF);
    DrawWarpGrid(grid, canvas.data(), sampler.palette.data(), sampler.texture.data(), columns, rows, stride);
    for (int i = 0; i < rows; ++i) {
        // Block (i, j) begins at canvas row 8i and column 8j.
        for (int j = 0; j < columns; ++j) EXPECT_EQ(canvas[8 * i * stride + 8 * j], 3 * i + 8 * j) << i << "," << j;
    }
    for (std::size_t y = 0; y < 20; ++y) {
        for (std::size_t x = 0; x < stride; ++x) {
            const bool inside = y < 8 * rows && x < 8 * columns;
            if (!inside) {
                ASSERT_EQ(canvas[y * stride + x], 0xBEEF) << x << "," << y;
            }
        }
    }
}

TEST(DrawWarpGrid, DrawsNothingWithoutBlocksTextureOrRoom) {
    const Sampler sampler;
    std::vector<WarpPoint> grid(warpGridPoints, WarpPoint{5 * texel, 0});
    std::vector<std::uint16_t> canvas(16 * 16, 0xBEEF);
    const auto untouched = [&canvas] {
        for (std::uint16_t pixel : canvas) {
            if (pixel != 0xBEEF) return false;
        }
        return true;
    };
    DrawWarpGrid(grid, canvas.data(), sampler.palette.data(), sampler.texture.data(), 0, 2, 16);
    DrawWarpGrid(grid, canvas.data(), sampler.palette.data(), sampler.texture.data(), 2, 0, 16);
    DrawWarpGrid(grid, canvas.data(), nullptr, sampler.texture.data(), 2, 2, 16);
    DrawWarpGrid(grid, canvas.data(), sampler.palette.data(), nullptr, 2, 2, 16);
    // Asking for one column more than the grid holds draws nothing at all, not just the columns
    // that fit.
    DrawWarpGrid(grid, canvas.data(), sampler.palette.data(), sampler.texture.data(), gridColumns + 1, 1, 16);
    // A grid of only 10 points is refused as well.
    DrawWarpGrid(std::span(grid).first(10), canvas.data(), sampler.palette.data(), sampler.texture.data(), 2, 2, 16);
    EXPECT_TRUE(untouched());
    DrawWarpGrid(grid, canvas.data(), sampler.palette.data(), sampler.texture.data(), 2, 2, 16);
    // Once the arguments are sound, every corner sits at u = 5 texels, so the first pixel shows 5.
    EXPECT_EQ(canvas[0], 5);
}

}  // namespace
}  // namespace vorlane
