/*
 * Tests the kit converters that turn BMP or PNG bytes into resource bytes for the texture, logo,
 * font and icon slots. Each MakeKit call returns a KitResource. On success its bytes are filled,
 * its problem is empty and its note describes any conversion; on refusal its bytes are empty and
 * its problem says what is wrong. Inputs are built with the imaging encoders, and outputs are read
 * back either as the warp's texture (DecodeBmp, IsWarpTexture and a 565 palette) or with
 * platform::DecodeBmp, then single pixels are compared. Refusals run as one parameterised test
 * over a table of files and the start of each expected message.
 */
#include "effects/kit_image.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "effects/bmp_image.h"
#include "effects/pixel_tables.h"
#include "effects/texture.h"
#include "imaging/bmp_writer.h"
#include "imaging/png_writer.h"
#include "platform/resources.h"

namespace vorlane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture of two colours: left on the left half, right on the other.
Bytes TwoHalvesPng(int width, int height, imaging::Rgb left, imaging::Rgb right) {
    // Rows run top to bottom with three bytes per pixel in red, green, blue order. For width 64,
    // columns 0 to 31 take left.
    Bytes rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const imaging::Rgb& colour = x < width / 2 ? left : right;
            rgb.insert(rgb.end(), {colour.red, colour.green, colour.blue});
        }
    }
    return imaging::EncodePng(width, height, imaging::PngColour::Rgb, rgb);
}

Bytes GreyRgbBmp(int width, int height, std::uint8_t level) {
    return imaging::EncodeRgbBmp(
        width, height,
        std::vector<imaging::Rgb>(static_cast<std::size_t>(width) * height, imaging::Rgb{level, level, level}));
}

// A 16-bit BMP (5-5-5) of one colour.
Bytes SixteenBitBmp(int width, int height, std::uint16_t pixel) {
    imaging::BmpFile file;
    file.width = width;
    file.height = height;
    file.bitCount = 16;
    // Each pixel is written low byte first at 2 * x within its row, and any padding bytes
    // BmpStride adds stay 0.
    const std::size_t stride = imaging::BmpStride(width, 16);
    file.pixelData.assign(stride * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            file.pixelData[y * stride + 2 * x] = static_cast<std::uint8_t>(pixel);
            file.pixelData[y * stride + 2 * x + 1] = static_cast<std::uint8_t>(pixel >> 8);
        }
    }
    return imaging::EncodeBmp(file);
}

// The texture as the warp will sample it: indices and their RGB565 colours.
BmpImage LoadAsTexture(const Bytes& bytes) {
    BuildPixelTables();
    BmpImage image;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(DecodeBmp(bytes, image), bmpLoaded);
    EXPECT_TRUE(IsWarpTexture(image));
    ConvertPaletteTo565(image);
    return image;
}

std::uint16_t TexelColour(const BmpImage& texture, int x, int y) {
    // Looks up the 8-bit index at row y, column x, then that index's colour in the 565 palette.
    return texture.palette565[texture.pixels[static_cast<std::size_t>(y) * texture.stride + x]];
}

TEST(KitTexture, TheEmbeddedTextureIsTakenAsItIs) {
    const std::span<const std::uint8_t> embedded = platform::FindResource("BMP", "IDB_BITMAP3");
    ASSERT_FALSE(embedded.empty());
    // Bytes that already suit the warp pass through unchanged and without a note.
    const KitResource texture = MakeKitTexture(embedded);
    EXPECT_EQ(texture.problem, "");
    EXPECT_EQ(texture.note, "");
    EXPECT_EQ(texture.bytes, Bytes(embedded.begin(), embedded.end()));
}

TEST(KitTexture, APngIsScaledAndReducedWithANote) {
    // Red and blue halves, 64 x 32: scaled to 256 x 256, x < 128 is red and x >= 128 blue.
    const KitResource texture = MakeKitTexture(TwoHalvesPng(64, 32, {240, 0, 0}, {0, 0, 200}));
    ASSERT_EQ(texture.problem, "");
    EXPECT_EQ(texture.note, "converted from a 64x32 PNG to 256x256 with 2 colours");
    const BmpImage image = LoadAsTexture(texture.bytes);
    // RGB565 by hand: 240 -> 30 << 11; 200 -> 25.
    EXPECT_EQ(TexelColour(image, 0, 0), 30 << 11);
    // Row 255 is the last row of the scaled height, so each half runs down the whole picture.
    EXPECT_EQ(TexelColour(image, 127, 255), 30 << 11);
    EXPECT_EQ(TexelColour(image, 128, 0), 25);
    EXPECT_EQ(TexelColour(image, 255, 200), 25);
}

TEST(KitTexture, NoColourIsBlackOnTheScreen) {
    // Pure black and a colour the 16-bit screen rounds to black, beside a bright one.
    const KitResource texture = MakeKitTexture(TwoHalvesPng(8, 8, {0, 0, 0}, {5, 3, 7}));
    ASSERT_EQ(texture.problem, "");
    const BmpImage image = LoadAsTexture(texture.bytes);
    std::set<int> used;
    for (int y = 0; y < textureSize; ++y) {
        for (int x = 0; x < textureSize; ++x) used.insert(TexelColour(image, x, y));
    }
    // 0 is the colour the frame test treats as the key, so the texture must not use it.
    EXPECT_EQ(used.count(0), 0u);
    // 1 is the lowest blue field, the smallest nonzero RGB565 value.
    EXPECT_EQ(used, (std::set<int>{1})) << "both become the darkest blue the screen shows";
}

TEST(KitTexture, OtherDepthsAndLayoutsAreConverted) {
    // 16 bits of 5-5-5 grey 16 of 31: 16 * 255 / 31 rounds to 132, which RGB565 keeps as 16, 33, 16.
    const KitResource sixteen = MakeKitTexture(SixteenBitBmp(256, 256, 16 << 10 | 16 << 5 | 16));
    ASSERT_EQ(sixteen.problem, "");
    EXPECT_EQ(sixteen.note, "converted from a 256x256 BMP of 16 bits to 256x256 with 1 colour");
    // 132 >> 3 is 16 for red and blue, and 132 >> 2 is 33 for green.
    EXPECT_EQ(TexelColour(LoadAsTexture(sixteen.bytes), 17, 99), 16 << 11 | 33 << 5 | 16);

    // 8 bits at the right size, but with a gap before the pixels that the texture loader would not
    // skip: its colours are kept through the conversion.
    imaging::BmpFile gapped;
    gapped.width = 256;
    gapped.height = 256;
    // With coloursUsed 2, the three written entries leave one entry between the declared table and
    // the pixels.
    gapped.coloursUsed = 2;
    gapped.colourTable = {{0, 0, 0}, {0, 255, 0}, {9, 9, 9}};  // the third entry stands in for a gap
    // Every pixel is index 1, the pure green entry, so any texel must read back as 63 << 5 =
    // 0x07E0.
    gapped.pixelData.assign(256 * 256, 1);
    Bytes file = imaging::EncodeBmp(gapped);
    const KitResource converted = MakeKitTexture(file);
    ASSERT_EQ(converted.problem, "");
    EXPECT_NE(converted.note, "");
    EXPECT_EQ(TexelColour(LoadAsTexture(converted.bytes), 3, 3), 0x07E0);
}

TEST(KitLogo, AnyPictureUpToOneBandIsTakenPixelForPixel) {
    // 640x80 is exactly the limit the refusal cases quote. The right half is black, which a logo
    // keeps as 0 instead of lifting it as the texture does.
    const Bytes png = TwoHalvesPng(640, 80, {10, 20, 30}, {0, 0, 0});
    const KitResource logo = MakeKitLogo(png);
    ASSERT_EQ(logo.problem, "");
    EXPECT_EQ(logo.note, "");
    const std::optional<platform::Bitmap> read = platform::DecodeBmp(logo.bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 640);
    EXPECT_EQ(read->height, 80);
    // At gives 0xRRGGBB here, so 10, 20, 30 reads as 0x0A141E.
    EXPECT_EQ(read->At(319, 79), 0x0A141Eu);
    EXPECT_EQ(read->At(320, 0), 0u);
}

TEST(KitFont, TheSheetOfTheEmbeddedSizeIsTaken) {
    // 193x73 is 16 cells of 11 plus 17 one-pixel gutters across, and 6 cells of 11 plus 7 gutters
    // down.
    const KitResource font = MakeKitFont(GreyRgbBmp(193, 73, 200));
    ASSERT_EQ(font.problem, "");
    const std::optional<platform::Bitmap> read = platform::DecodeBmp(font.bytes);
    ASSERT_TRUE(read);
    // 200 is 0xC8, so grey 200 at the bottom-right pixel shows the sheet kept its full size and
    // its colour.
    EXPECT_EQ(read->At(192, 72), 0xC8C8C8u);
}

struct RefusedCase {
    const char* label;
    // The converter under test, so one table covers all four slots.
    KitResource (*make)(std::span<const std::uint8_t>);
    Bytes file;
    const char* problem;  // how it starts
};

class KitRefusalTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(KitRefusalTest, SaysWhatIsWrong) {
    // Each refusal must give no bytes and a message that begins with the expected text.
    const KitResource made = GetParam().make(GetParam().file);
    EXPECT_TRUE(made.bytes.empty());
    EXPECT_TRUE(made.problem.starts_with(GetParam().problem)) << made.problem;
}

// Truncates an encoded file to keep bytes, for the damaged-input cases.
Bytes Cut(Bytes bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
}

// The name generator uses each label, so labels must be unique and valid in test names. The empty
// input reaches the same message as a GIF header.
INSTANTIATE_TEST_SUITE_P(
    Cases, KitRefusalTest,
    testing::Values(
        RefusedCase{"LogoTooWide", MakeKitLogo, GreyRgbBmp(700, 90, 50), "700x90 is larger than 640x80"},
        RefusedCase{"LogoOneRowTooHigh", MakeKitLogo, TwoHalvesPng(4, 81, {1, 1, 1}, {2, 2, 2}),
                    "4x81 is larger than 640x80"},
        RefusedCase{"FontOfAnotherSize", MakeKitFont, GreyRgbBmp(200, 80, 50),
                    "200x80 is not the font sheet's size 193x73 (16 x 6 cells of 11x11 with 1-pixel gutters)"},
        RefusedCase{"IconTooLarge", MakeKitIcon, GreyRgbBmp(257, 2, 50), "257x2 is larger than 256x256"},
        RefusedCase{"TruncatedBmp", MakeKitTexture, Cut(GreyRgbBmp(30, 30, 9), 500), "cut short: 500 bytes"},
        RefusedCase{"CorruptPng", MakeKitLogo, Cut(TwoHalvesPng(30, 30, {1, 1, 1}, {2, 2, 2}), 200), "a damaged PNG: "},
        RefusedCase{"NeitherBmpNorPng", MakeKitTexture, Bytes{'G', 'I', 'F', '8', '9', 'a'},
                    "neither a BMP nor a PNG file"},
        RefusedCase{"Empty", MakeKitFont, Bytes{}, "neither a BMP nor a PNG file"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.label; });

}  // namespace
}  // namespace vorlane
