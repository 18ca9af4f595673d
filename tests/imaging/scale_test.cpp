/*
 * Tests ScaleByArea, which resizes an RGB image by area. Each new pixel is the average of the old
 * pixels it covers, each weighted by how much of it is covered, and the result is rounded to the
 * nearest value. The helpers vary only the red channel and keep green and blue fixed, so a whole
 * result can be compared as a list of reds. The cases cover an even halving, an uneven shrink,
 * enlarging, and a uniform colour at several sizes.
 */
#include "imaging/scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlane::imaging {
namespace {

std::vector<int> Reds(const std::vector<Rgb>& pixels) {
    std::vector<int> reds;
    for (const Rgb& colour : pixels) reds.push_back(colour.red);
    return reds;
}

// Green 7 and blue 200 stay the same in every pixel, so averaging must give them back unchanged.
std::vector<Rgb> FromReds(const std::vector<int>& reds) {
    std::vector<Rgb> pixels;
    for (int red : reds) pixels.push_back(Rgb{static_cast<std::uint8_t>(red), 7, 200});
    return pixels;
}

TEST(ScaleByArea, HalvingAveragesEachTwoByTwoBlock) {
    const std::vector<Rgb> pixels = FromReds({0, 10, 100, 100,   //
                                              20, 30, 100, 104,  //
                                              1, 1, 255, 255,    //
                                              1, 2, 255, 254});
    // (0 + 10 + 20 + 30) / 4 = 15; (100 * 3 + 104) / 4 = 101; 5 / 4 rounds to 1; 1019 / 4 to 255.
    EXPECT_EQ(Reds(ScaleByArea(pixels, 4, 4, 2, 2)), (std::vector<int>{15, 101, 1, 255}));
}

TEST(ScaleByArea, UnevenShrinkWeighsByTheCoveredPart) {
    // Three pixels into two: each new pixel covers one old pixel whole and half of the middle one.
    // (90 + 0.5 * 30) / 1.5 = 70; (0.5 * 30 + 150) / 1.5 = 110.
    EXPECT_EQ(Reds(ScaleByArea(FromReds({90, 30, 150}), 3, 1, 2, 1)), (std::vector<int>{70, 110}));
}

TEST(ScaleByArea, EnlargingRepeatsAndBlendsWhereANewPixelStraddles) {
    // Two into four is an exact doubling: each old pixel covers two new ones whole, so nothing is
    // blended.
    EXPECT_EQ(Reds(ScaleByArea(FromReds({40, 80}), 2, 1, 4, 1)), (std::vector<int>{40, 40, 80, 80}));
    // Two into three: the middle new pixel is half of each old one.
    EXPECT_EQ(Reds(ScaleByArea(FromReds({40, 80}), 2, 1, 3, 1)), (std::vector<int>{40, 60, 80}));
}

TEST(ScaleByArea, OneColourStaysThatColourAtAnySize) {
    const std::vector<Rgb> pixels(37 * 11, Rgb{12, 34, 56});
    // An enlargement, a shrink to an uneven ratio, and a one-row strip. Any of them would change a
    // uniform colour if the weights of a new pixel did not add up to exactly one.
    for (const auto& [width, height] : {std::pair{256, 256}, std::pair{5, 3}, std::pair{100, 1}}) {
        const std::vector<Rgb> scaled = ScaleByArea(pixels, 37, 11, width, height);
        ASSERT_EQ(scaled.size(), static_cast<std::size_t>(width) * height);
        for (const Rgb& colour : scaled) {
            ASSERT_EQ(colour.red, 12);
            ASSERT_EQ(colour.green, 34);
            ASSERT_EQ(colour.blue, 56);
        }
    }
}

}  // namespace
}  // namespace vorlane::imaging
