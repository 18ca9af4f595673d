/*
 * Tests the 16-bit blend kernels, the scalar one, the SSE2 one when the compiler targets SSE2, and
 * the dispatching BlendPixels, through one parameterised suite that holds them all to the same
 * expected pixels. A kernel blends a width by height rectangle from a source onto a destination,
 * each with its own stride in pixels, at a weight up to 256, leaving the destination wherever the
 * source equals the key. The SSE2 kernel is also compared with the scalar one on random data.
 */
#include "effects/blend_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/artgen/noise.h"

namespace vorlane {
namespace {

using BlendKernel = void (*)(const std::uint16_t*, std::ptrdiff_t, std::uint16_t*, std::ptrdiff_t, int, int,
                             unsigned, std::uint16_t);

struct NamedKernel {
    const char* name;
    BlendKernel blend;
};

const NamedKernel kernels[] = {
    {"scalar", BlendPixelsScalar},
#if defined(__SSE2__)
    {"sse2", BlendPixelsSse2},
#endif
    {"dispatch", BlendPixels},
};

// Blends a single pixel as a 1 by 1 rectangle; the default key 0xFFFF is only hit where a test
// passes that source on purpose.
std::uint16_t BlendOne(BlendKernel blend, std::uint16_t source, std::uint16_t destination, unsigned alpha,
                       std::uint16_t key = 0xFFFF) {
    blend(&source, 1, &destination, 1, 1, 1, alpha, key);
    return destination;
}

class BlendKernelTest : public ::testing::TestWithParam<NamedKernel> {};

INSTANTIATE_TEST_SUITE_P(Kernels, BlendKernelTest, ::testing::ValuesIn(kernels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(BlendKernelTest, HalfWeightPanelDarkensTheDestination) {
    struct Case {
        std::uint16_t destination, expected;
    };
    // For 0xFFFF under source 1 at weight 128: red 31 becomes 31 + floor(-31 / 2) = 15, green 63
    // becomes 31, blue 31 toward 1 becomes 16, which packs to 0x7BF0.
    const Case cases[] = {{0xFFFF, 0x7BF0}, {0x8410, 0x4208}, {0x1234, 0x090A},
                          {0xF800, 0x7800}, {0x001F, 0x0010}, {0x0000, 0x0000}};
    // A row of 11 so that the packed loop and the tail both see every case.
    std::vector<std::uint16_t> source(11, 1);
    std::vector<std::uint16_t> row(11);
    // Pixel k takes case k % 6, so the 11 pixels run through the cases almost twice.
    for (std::size_t k = 0; k < row.size(); ++k) row[k] = cases[k % std::size(cases)].destination;
    GetParam().blend(source.data(), 11, row.data(), 11, 11, 1, 128, 0xFFFF);
    for (std::size_t k = 0; k < row.size(); ++k) EXPECT_EQ(row[k], cases[k % std::size(cases)].expected) << k;
}

TEST_P(BlendKernelTest, BiasDecidesTheRoundingOfOddWeights) {
    const BlendKernel blend = GetParam().blend;
    EXPECT_EQ(BlendOne(blend, 0xF800, 0x0000, 3) >> 11, 1);   // a plain mix would give 0
    EXPECT_EQ(BlendOne(blend, 0x0000, 0xF800, 2) >> 11, 31);  // a plain mix would give 30
}

TEST_P(BlendKernelTest, ZeroKeepsAndFullWeightCopies) {
    const BlendKernel blend = GetParam().blend;
    // Weight 0 keeps the destination, 256 copies the source, and 1000 behaves like 256.
    EXPECT_EQ(BlendOne(blend, 0x1234, 0xABCD, 0), 0xABCD);
    EXPECT_EQ(BlendOne(blend, 0x1234, 0xABCD, 256), 0x1234);
    EXPECT_EQ(BlendOne(blend, 0x1234, 0xABCD, 1000), 0x1234);
}

TEST_P(BlendKernelTest, KeyedSourcePixelsLeaveTheDestination) {
    const BlendKernel blend = GetParam().blend;
    EXPECT_EQ(BlendOne(blend, 0xFFFF, 0x1234, 256, 0xFFFF), 0x1234);
    EXPECT_EQ(BlendOne(blend, 0x0001, 0x1234, 256, 0x0001), 0x1234);
    // Nine keyed source pixels with one unkeyed 0x0000 at index 3, so only that destination pixel
    // may change.
    std::vector<std::uint16_t> source(9, 0xFFFF);
    source[3] = 0x0000;
    std::vector<std::uint16_t> destination(9, 0x8410);
    blend(source.data(), 9, destination.data(), 9, 9, 1, 256, 0xFFFF);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(destination[k], k == 3 ? 0x0000 : 0x8410) << k;
}

// Guard pixels around both rectangles must survive every width, including 0 and non-multiples of 8.
TEST_P(BlendKernelTest, NeverTouchesPixelsOutsideTheRectangles) {
    constexpr std::ptrdiff_t stride = 48;
    constexpr int rows = 6;
    // Widths 0 to 21 cover empty rows, whole groups of 8 and the tails after them; heights stay
    // inside the 6 rows.
    for (int width = 0; width <= 21; ++width) {
        for (int height = 0; height <= 3; ++height) {
            std::vector<std::uint16_t> source(stride * rows, 0x4321);
            std::vector<std::uint16_t> destination(stride * rows, 0xBEEF);
            // The source starts at row 1 column 2 and the destination at row 1 column 3; any
            // change from 0xBEEF counts as written.
            GetParam().blend(source.data() + stride + 2, stride, destination.data() + stride + 3, stride, width,
                             height, 128, 0xFFFF);
            for (std::ptrdiff_t y = 0; y < rows; ++y) {
                for (std::ptrdiff_t x = 0; x < stride; ++x) {
                    const bool inside = y >= 1 && y < 1 + height && x >= 3 && x < 3 + width;
                    ASSERT_EQ(destination[y * stride + x] != 0xBEEF, inside)
                        << "width " << width << " height " << height << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(BlendFormula, MultiplesOfFourMixRoundingDown) {
    // For alpha = 4k the biased formula equals d + floor((s - d) * alpha / 256).
    for (unsigned alpha = 0; alpha <= 256; alpha += 4) {
        for (int s = 0; s < 32; ++s) {
            for (int d = 0; d < 32; ++d) {
                // Adding 256 × 64 keeps the numerator positive so integer division floors instead
                // of truncating toward zero; the lowest product, -31 × 256 = -7936, becomes 8448.
                const int floorDivided = ((s - d) * static_cast<int>(alpha) + 256 * 64) / 256 - 64;
                // Values below 32 sit in the five low bits, so only one channel is exercised.
                const auto pixel = BlendOne(BlendPixelsScalar, static_cast<std::uint16_t>(s),
                                            static_cast<std::uint16_t>(d), alpha, 0xFFFF);
                ASSERT_EQ(pixel, d + floorDivided) << alpha << " " << s << " " << d;
            }
        }
    }
}

TEST(ClampBlendAlpha, TakesSixteenUnsignedBitsLimitedTo256) {
    // The weight keeps its low 16 bits and is then capped at 256: -1 becomes 0xFFFF and so 256,
    // and 65536 + 5 becomes 5.
    EXPECT_EQ(ClampBlendAlpha(128), 128u);
    EXPECT_EQ(ClampBlendAlpha(256), 256u);
    EXPECT_EQ(ClampBlendAlpha(300), 256u);
    EXPECT_EQ(ClampBlendAlpha(-1), 256u);
    EXPECT_EQ(ClampBlendAlpha(65536 + 5), 5u);
}

#if defined(__SSE2__)
TEST(BlendSse2, MatchesTheScalarFormOnRandomPixels) {
    // A fixed seed makes the random pixels the same on every run.
    artgen::Random random(20260101);
    constexpr std::ptrdiff_t stride = 40;
    constexpr int rows = 3;
    for (unsigned alpha = 0; alpha <= 256; ++alpha) {
        // Widths fall on both sides of 8, 16 and 32, with every weight from 0 to 256.
        for (int width : {1, 3, 7, 8, 9, 15, 16, 17, 31, 33}) {
            std::vector<std::uint16_t> source(stride * rows);
            std::vector<std::uint16_t> destination(stride * rows);
            for (auto& pixel : source) pixel = static_cast<std::uint16_t>(random.Next());
            for (auto& pixel : destination) pixel = static_cast<std::uint16_t>(random.Next());
            // The key is taken from the source buffer so keyed pixels can occur, though the picked
            // one may lie outside the blended width.
            const std::uint16_t key = source[static_cast<std::size_t>(random.Next() % source.size())];
            std::vector<std::uint16_t> scalar = destination;
            BlendPixelsScalar(source.data(), stride, scalar.data(), stride, width, rows, alpha, key);
            BlendPixelsSse2(source.data(), stride, destination.data(), stride, width, rows, alpha, key);
            ASSERT_EQ(destination, scalar) << "alpha " << alpha << " width " << width;
        }
    }
}
#endif

}  // namespace
}  // namespace vorlane
