#include "imaging/quantize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vorlane::imaging {
namespace {

bool IsBlack(const Rgb& colour) { return colour.red == 0 && colour.green == 0 && colour.blue == 0; }
bool Same(const Rgb& a, const Rgb& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

TEST(QuantizeOffBlack, FewColoursAreKeptExactlyAndBlackIsLiftedOffIt) {
    const std::vector<Rgb> pixels = {{200, 10, 10}, {0, 0, 0}, {10, 200, 10}, {200, 10, 10}, {1, 2, 3}};
    const IndexedImage image = QuantizeOffBlack(pixels, 255);
    ASSERT_EQ(image.pixels.size(), pixels.size());
    EXPECT_EQ(image.palette.size(), 4u);
    for (std::size_t k = 0; k < pixels.size(); ++k) {
        const Rgb& shown = image.palette.at(image.pixels[k]);
        // Pure black has no entry of its own: it becomes the nearest colour that is not black.
        const Rgb expected = IsBlack(pixels[k]) ? Rgb{0, 0, 1} : pixels[k];
        EXPECT_TRUE(Same(shown, expected)) << "pixel " << k;
    }
}

TEST(QuantizeOffBlack, ManyColoursFitTheLimitWithNoEntryBlack) {
    // 512 shades of a grey ramp with black at the end of it: every shade lands within a few
    // levels, since 255 entries over 512 shades leave about two shades to an entry.
    std::vector<Rgb> pixels;
    for (int k = 0; k < 512; ++k) {
        const auto level = static_cast<std::uint8_t>(k / 2);
        pixels.push_back(Rgb{level, static_cast<std::uint8_t>(255 - level), static_cast<std::uint8_t>(k % 2 * 40)});
    }
    pixels.push_back(Rgb{0, 0, 0});
    const IndexedImage image = QuantizeOffBlack(pixels, 255);
    EXPECT_EQ(image.palette.size(), 255u);
    EXPECT_TRUE(std::none_of(image.palette.begin(), image.palette.end(), IsBlack));
    for (std::size_t k = 0; k < pixels.size(); ++k) {
        const Rgb& shown = image.palette.at(image.pixels[k]);
        EXPECT_LE(std::abs(shown.red - pixels[k].red) + std::abs(shown.green - pixels[k].green) +
                      std::abs(shown.blue - pixels[k].blue),
                  48)
            << "pixel " << k;
    }
}

TEST(QuantizeOnBlack, BlackStaysEntryZeroAndNoOtherEntryIsBlack) {
    const std::vector<Rgb> pixels = {{0, 0, 0}, {90, 90, 90}, {0, 0, 0}, {3, 0, 0}};
    const IndexedImage image = QuantizeOnBlack(pixels, 16);
    ASSERT_EQ(image.pixels.size(), pixels.size());
    EXPECT_EQ(image.pixels[0], 0);
    EXPECT_EQ(image.pixels[2], 0);
    EXPECT_TRUE(IsBlack(image.palette.at(0)));
    EXPECT_TRUE(std::none_of(image.palette.begin() + 1, image.palette.end(), IsBlack));
    EXPECT_TRUE(Same(image.palette.at(image.pixels[3]), Rgb{3, 0, 0}));
}

}  // namespace
}  // namespace vorlane::imaging
