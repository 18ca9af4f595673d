// The pixel doubling into YUV 4:2:0 for H.264: BT.709 limited-range values of single colours
// worked out by hand, every RGB565 value against the standard's published matrix, and the
// layout of the doubled planes.

#include "video/doubled_yuv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vorlane::video {
namespace {

TEST(DoubledYuvTest, PrimaryColoursHaveTheirBt709Values) {
    struct Case {
        std::uint16_t pixel;
        int y, u, v;
    };
    // Y = 16 + 219 (0.2126 R + 0.7152 G + 0.0722 B); Cb = 128 + 224 (B - Y') / 1.8556;
    // Cr = 128 + 224 (R - Y') / 1.5748, with R, G, B and Y' between 0 and 1.
    const Case cases[] = {
        {0x0000, 16, 128, 128},   // black
        {0xFFFF, 235, 128, 128},  // white
        {0xF800, 63, 102, 240},   // red: 62.56, 102.34, 240
        {0x07E0, 173, 42, 26},    // green: 172.63, 41.66, 26.27
        {0x001F, 32, 240, 118},   // blue: 31.81, 240, 117.73
    };
    for (const Case& c : cases) {
        const YuvSample sample = Rgb565ToYuv(c.pixel);
        EXPECT_EQ(sample.y, c.y) << std::hex << c.pixel;
        EXPECT_EQ(sample.u, c.u) << std::hex << c.pixel;
        EXPECT_EQ(sample.v, c.v) << std::hex << c.pixel;
    }
}

// The matrix as BT.709 publishes it for 8-bit limited range, to three decimals: the results may
// differ from the exact weights by one step where they lie close to a half.
TEST(DoubledYuvTest, EveryPixelValueFollowsThePublishedMatrix) {
    const auto widen = [](unsigned value, int bits) { return (value << (8 - bits) | value >> (2 * bits - 8)) / 255.0; };
    int offByOne = 0;
    for (unsigned pixel = 0; pixel < 65536; ++pixel) {
        const double red = widen(pixel >> 11, 5);
        const double green = widen(pixel >> 5 & 0x3F, 6);
        const double blue = widen(pixel & 0x1F, 5);
        const double y = 16 + 46.559 * red + 156.629 * green + 15.812 * blue;
        const double u = 128 - 25.664 * red - 86.336 * green + 112 * blue;
        const double v = 128 + 112 * red - 101.730 * green - 10.270 * blue;
        const YuvSample sample = Rgb565ToYuv(static_cast<std::uint16_t>(pixel));
        const long differences[] = {sample.y - std::lround(y), sample.u - std::lround(u), sample.v - std::lround(v)};
        for (const long difference : differences) {
            ASSERT_LE(std::labs(difference), 1) << std::hex << pixel;
            offByOne += difference != 0;
        }
    }
    EXPECT_LT(offByOne, 65536 * 3 / 100) << "only values near a half may round the other way";
}

// Rows of the source lie pitchBytes apart (here with two unused pixels at each row's end); each
// pixel fills a 2 x 2 block of Y and one sample of each chroma plane, and nothing outside the
// planes' rows is written.
TEST(DoubledYuvTest, EachPixelBecomesATwoByTwoBlockWithItsOwnColourSample) {
    constexpr int width = 3;
    constexpr int height = 2;
    constexpr int pitchPixels = width + 2;
    const std::vector<std::uint16_t> pixels = {0xF800, 0x07E0, 0x001F, 0xDEAD, 0xDEAD,
                                               0xFFFF, 0x0000, 0x1234, 0xDEAD, 0xDEAD};
    constexpr std::uint8_t untouched = 0xAA;
    constexpr int yStride = 2 * width + 3;
    constexpr int chromaStride = width + 1;
    std::vector<std::uint8_t> y(yStride * 2 * height, untouched);
    std::vector<std::uint8_t> u(chromaStride * height, untouched);
    std::vector<std::uint8_t> v(chromaStride * height, untouched);

    const auto converter = std::make_unique<DoubledYuvConverter>();
    converter->Convert(pixels.data(), pitchPixels * 2, width, height,
                       {y.data(), yStride, u.data(), chromaStride, v.data(), chromaStride});

    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            const YuvSample expected = Rgb565ToYuv(pixels[row * pitchPixels + x]);
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    EXPECT_EQ(y[(2 * row + dy) * yStride + 2 * x + dx], expected.y) << x << "," << row;
                }
            }
            EXPECT_EQ(u[row * chromaStride + x], expected.u) << x << "," << row;
            EXPECT_EQ(v[row * chromaStride + x], expected.v) << x << "," << row;
        }
        for (int dy = 0; dy < 2; ++dy) {
            for (int x = 2 * width; x < yStride; ++x) EXPECT_EQ(y[(2 * row + dy) * yStride + x], untouched);
        }
        EXPECT_EQ(u[row * chromaStride + width], untouched);
        EXPECT_EQ(v[row * chromaStride + width], untouched);
    }
}

}  // namespace
}  // namespace vorlane::video
