/*
 * Checks PNG writing and reading: WritePng saves an RGB565 Surface, ReadPng and DecodePng turn a
 * file or a byte buffer into a Bitmap of 0xRRGGBB pixels. Encoded input comes from
 * imaging::EncodePng, so decoding is tested on another encoder's output. Failures give a reason
 * string whose start names the fault: not a PNG, damaged data, or a size outside the accepted
 * limits. ClaimingSize rewrites the header of a valid one-pixel file so size checks can be reached
 * without huge pixel data.
 */
#include "platform/png_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "imaging/png_writer.h"

namespace vorlane::platform {
namespace {

TEST(PngFile, WidensRgb565ComponentsToFullRange) {
    const std::string path = testing::TempDir() + "png_file_test_" + std::to_string(getpid()) + ".png";
    // 0x8410 holds 16 of 31 red, 32 of 63 green and 16 of 31 blue, widened to 0x84, 0x82 and 0x84;
    // full 5- and 6-bit values become 0xFF.
    const std::uint16_t pixels[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8410};
    Surface image(3, 2, 16);
    std::uint16_t* bits = image.Lock();
    std::copy(std::begin(pixels), std::end(pixels), bits);
    image.Unlock();

    std::string error;
    ASSERT_TRUE(WritePng(path, image, error)) << error;
    std::optional<Bitmap> back = ReadPng(path);
    // The file is removed before any assertion can end the test and leave it behind.
    std::remove(path.c_str());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->pixels,
              (std::vector<std::uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x848284}));
}

TEST(PngFile, UnwritablePathIsReported) {
    Surface image(1, 1, 16);
    std::string error;
    EXPECT_FALSE(WritePng("/nonexistent-folder/frame.png", image, error));
    EXPECT_NE(error.find("/nonexistent-folder/frame.png"), std::string::npos) << error;
    // Reading a missing file yields an empty optional rather than a picture.
    EXPECT_FALSE(ReadPng("/nonexistent-folder/frame.png"));
}

TEST(DecodePng, ReadsWhatASecondEncoderWrote) {
    const std::vector<std::uint8_t> rgb = {255, 0, 0, 0, 255, 128, 1, 2, 3, 250, 251, 252};
    const std::optional<Bitmap> picture = DecodePng(imaging::EncodePng(2, 2, imaging::PngColour::Rgb, rgb));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 2);
    EXPECT_EQ(picture->height, 2);
    EXPECT_EQ(picture->pixels, (std::vector<std::uint32_t>{0xFF0000, 0x00FF80, 0x010203, 0xFAFBFC}));
}

TEST(DecodePng, TransparentPartsBecomeBlack) {
    const std::vector<std::uint8_t> rgba = {255, 255, 255, 0, 40, 80, 120, 255};
    const std::optional<Bitmap> picture = DecodePng(imaging::EncodePng(2, 1, imaging::PngColour::Rgba, rgba));
    ASSERT_TRUE(picture);
    // The first pixel is white but fully transparent and reads as black; the opaque one keeps its
    // colour, 40, 80, 120 as 0x285078.
    EXPECT_EQ(picture->pixels, (std::vector<std::uint32_t>{0x000000, 0x285078}));
}

// A 1 x 1 PNG whose header claims another size, its checksum made to match.
std::vector<std::uint8_t> ClaimingSize(std::uint32_t width, std::uint32_t height) {
    const std::vector<std::uint8_t> pixel = {9, 9, 9};
    std::vector<std::uint8_t> png = imaging::EncodePng(1, 1, imaging::PngColour::Rgb, pixel);
    // Offset 12 is the chunk type "IHDR"; width and height follow at +4 and +8, big-endian.
    constexpr std::size_t ihdrType = 12;  // after the signature and the chunk's length
    for (int k = 0; k < 4; ++k) {
        png[ihdrType + 4 + k] = static_cast<std::uint8_t>(width >> (24 - 8 * k));
        png[ihdrType + 8 + k] = static_cast<std::uint8_t>(height >> (24 - 8 * k));
    }
    // The CRC covers the 4 type bytes and the 13 header bytes and is stored right after them, at
    // +17.
    const std::uint32_t crc = imaging::PngCrc(std::span(png).subspan(ihdrType, 4 + 13));
    for (int k = 0; k < 4; ++k) png[ihdrType + 17 + k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
    return png;
}

TEST(DecodePng, SaysWhatIsWrong) {
    const std::vector<std::uint8_t> pixels(4 * 4 * 3, 77);
    const std::vector<std::uint8_t> good = imaging::EncodePng(4, 4, imaging::PngColour::Rgb, pixels);
    ASSERT_TRUE(DecodePng(good));
    // Dropping the last 30 bytes truncates the file inside its data.
    const std::vector<std::uint8_t> cut(good.begin(), good.end() - 30);
    const std::vector<std::uint8_t> notPng = {'B', 'M', 0, 0};
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* reason;  // how it starts
    } cases[] = {
        {notPng, "not a readable PNG: "},
        {cut, "a damaged PNG: "},
        {ClaimingSize(8192, 4097), "8192x4097; pictures of 1 to 16384 pixels a side and 33554432 in all are read"},
        {ClaimingSize(16385, 1), "16385x1; pictures of 1 to 16384"},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(DecodePng(c.bytes, &reason)) << c.reason;
        EXPECT_TRUE(reason.starts_with(c.reason)) << reason;
    }
    // A size it takes is decoded as far as the data goes: the claim alone does not refuse it.
    std::string reason;
    // 2 x 2 is within the limits, but the data holds only one pixel, so decoding fails as damaged.
    EXPECT_FALSE(DecodePng(ClaimingSize(2, 2), &reason));
    EXPECT_TRUE(reason.starts_with("a damaged PNG: ")) << reason;
}

}  // namespace
}  // namespace vorlane::platform
