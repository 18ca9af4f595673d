/*
 * Tests BMP decoding, bitmap loading and the stretch copy onto 16-bit surfaces. MakeBmp and
 * SixteenBitBmp build BMP files byte by byte in memory. Each test can then flip one header field
 * or cut the file short and check that DecodeBmp either yields the expected 0x00RRGGBB pixels or
 * refuses with a given reason. LoadBitmap is tried against a temporary file and against embedded
 * resources, which one test hides and then shows again. StretchCopy is checked for its reduction
 * of colours to RGB565, for stretching a source rectangle over the whole target and for refusing a
 * locked surface.
 */
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/embedded_resources.h"
#include "platform/resources.h"

namespace vorlane::platform {
namespace {

// Writes the low 16 bits of value little-endian, the byte order BMP headers use.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    Put16(out, at, value & 0xFFFF);
    Put16(out, at + 2, value >> 16);
}

// A BMP file of the given depth whose pixel (x, y), top row first, is pixels[y * width + x]:
// palette indices up to 8 bits, 0x00RRGGBB above. topDown stores the rows in that order.
std::vector<std::uint8_t> MakeBmp(int width, int height, int bits, const std::vector<std::uint32_t>& pixels,
                                  const std::vector<std::uint32_t>& palette = {}, bool topDown = false) {
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, which round up to 96
    // bits, so 12 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    // A 14-byte file header and a 40-byte info header, then 4 bytes for each palette entry.
    const std::size_t pixelStart = 14 + 40 + palette.size() * 4;
    // The vector starts zeroed, so padding, the compression field and unset bits are 0, and the |=
    // below can pack several pixels into one byte.
    std::vector<std::uint8_t> file(pixelStart + rowBytes * height);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, static_cast<std::uint32_t>(file.size()));
    Put32(file, 10, static_cast<std::uint32_t>(pixelStart));
    Put32(file, 14, 40);
    Put32(file, 18, static_cast<std::uint32_t>(width));
    // A negative height marks rows stored top row first.
    Put32(file, 22, static_cast<std::uint32_t>(topDown ? -height : height));
    Put16(file, 26, 1);
    Put16(file, 28, static_cast<std::uint32_t>(bits));
    // The number of palette entries, stored in the colours-used field.
    Put32(file, 46, static_cast<std::uint32_t>(palette.size()));
    for (std::size_t i = 0; i < palette.size(); ++i) Put32(file, 54 + i * 4, palette[i]);
    for (int y = 0; y < height; ++y) {
        // Bottom-up files store the top row last.
        const std::size_t row = pixelStart + rowBytes * static_cast<std::size_t>(topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t value = pixels[static_cast<std::size_t>(y) * width + x];
            if (bits <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                // Pixels narrower than a byte fill it from its top bits: at 4 bits, x = 0 shifts
                // by 4 into the high nibble and x = 1 shifts by 0 into the low one.
                file[row + bit / 8] |= static_cast<std::uint8_t>(value << (8 - bits - bit % 8));
            } else {
                // Writes blue, green and red, the low three bytes of 0x00RRGGBB; at 32 bits the
                // fourth byte stays 0.
                for (int byte = 0; byte < 3; ++byte) file[row + x * (bits / 8) + byte] = value >> (8 * byte) & 0xFF;
            }
        }
    }
    return file;
}

// Put32 writes each entry as blue, green, red, 0, the order a BMP palette uses.
const std::vector<std::uint32_t> threeColours = {0x000000, 0xFF0000, 0x00FF80};

TEST(DecodeBmp, ReadsEveryDepthInEitherRowOrder) {
    // A 3 x 2 picture: black, red, green on top; green, black, red below.
    const std::vector<std::uint32_t> indices = {0, 1, 2, 2, 0, 1};
    std::vector<std::uint32_t> colours;
    for (std::uint32_t index : indices) colours.push_back(threeColours[index]);
    std::vector<std::uint32_t> fourColours = threeColours;
    fourColours.push_back(0xFFFFFF);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
    };
    // Every encoding must decode to the same pixels, so neither bit depth nor row order shows in
    // the result.
    const Case cases[] = {
        {"8 bits", MakeBmp(3, 2, 8, indices, threeColours)},
        {"8 bits top-down", MakeBmp(3, 2, 8, indices, threeColours, true)},
        {"4 bits", MakeBmp(3, 2, 4, indices, threeColours)},
        {"24 bits, padded rows", MakeBmp(3, 2, 24, colours)},
        {"32 bits", MakeBmp(3, 2, 32, colours)},
    };
    for (const Case& c : cases) {
        std::optional<Bitmap> picture = DecodeBmp(c.file);
        ASSERT_TRUE(picture) << c.name;
        EXPECT_EQ(picture->width, 3) << c.name;
        EXPECT_EQ(picture->height, 2) << c.name;
        EXPECT_EQ(picture->pixels, colours) << c.name;
    }
    // Nine 1-bit pixels spill into a second byte, so At(8, 0) reads a bit from the row's second
    // byte.
    std::optional<Bitmap> twoColour = DecodeBmp(MakeBmp(9, 1, 1, {1, 0, 1, 1, 0, 0, 0, 0, 1}, {0, 0xFFFFFF}));
    ASSERT_TRUE(twoColour);
    EXPECT_EQ(twoColour->At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(twoColour->At(1, 0), 0u);
    EXPECT_EQ(twoColour->At(8, 0), 0xFFFFFFu);
}

TEST(DecodeBmp, IndexPastThePaletteIsBlack) {
    // Index 7 has no entry in a two-colour palette.
    std::optional<Bitmap> picture = DecodeBmp(MakeBmp(2, 1, 8, {1, 7}, {0x000000, 0x123456}));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->At(0, 0), 0x123456u);
    EXPECT_EQ(picture->At(1, 0), 0u);
}

TEST(DecodeBmp, RefusesWhatIsNotAnUncompressedBmp) {
    // A 4 x 4 picture at 8 bits: its pixels start at 14 + 40 + 12 = 66 and take 16 bytes, 82 in
    // all.
    const std::vector<std::uint8_t> good = MakeBmp(4, 4, 8, std::vector<std::uint32_t>(16, 1), threeColours);
    struct Case {
        const char* name;
        std::size_t at;
        std::uint8_t value;
        std::size_t keep;
    };
    // Each case writes one byte and then truncates; the cases writing 'B' at offset 0 leave the
    // signature as it was, so only the truncation is tested.
    const Case cases[] = {
        {"wrong signature", 0, 'X', good.size()},
        {"run-length compressed", 30, 1, good.size()},
        {"2 bits per pixel", 28, 2, good.size()},
        {"zero width", 18, 0, good.size()},
        {"palette past the end", 46, 200, good.size()},
        {"pixels cut short", 0, 'B', good.size() - 1},
        {"header only", 0, 'B', 20},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = good;
        bad[c.at] = c.value;
        bad.resize(c.keep);
        EXPECT_FALSE(DecodeBmp(bad)) << c.name;
    }
    // An empty input is refused too.
    EXPECT_FALSE(DecodeBmp({}));
}

// A 2 x 1 picture of 16 bits per pixel: without masks (5-5-5), or with the 5-6-5 masks stored
// after the 40-byte header.
std::vector<std::uint8_t> SixteenBitBmp(std::uint16_t left, std::uint16_t right, bool maskedAs565) {
    // The three 4-byte masks sit between the info header and the pixels.
    const std::size_t pixelStart = 14 + 40 + (maskedAs565 ? 12 : 0);
    // Two 16-bit pixels fill exactly one 4-byte row, so there is no padding.
    std::vector<std::uint8_t> file(pixelStart + 4);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 10, static_cast<std::uint32_t>(pixelStart));
    Put32(file, 14, 40);
    Put32(file, 18, 2);
    Put32(file, 22, 1);
    Put16(file, 26, 1);
    Put16(file, 28, 16);
    if (maskedAs565) {
        // Compression 3 says the channels are defined by the masks that follow.
        Put32(file, 30, 3);
        Put32(file, 54, 0xF800);
        Put32(file, 58, 0x07E0);
        Put32(file, 62, 0x001F);
    }
    Put16(file, pixelStart, left);
    Put16(file, pixelStart + 2, right);
    return file;
}

TEST(DecodeBmp, ReadsSixteenBitsWithAndWithoutMasks) {
    // Each channel's largest value is 255; 16 of 31 is 16 * 255 / 31 = 131.6, so 132.
    const std::optional<Bitmap> plain = DecodeBmp(SixteenBitBmp(0x7C00, 0x0010, false));
    ASSERT_TRUE(plain);
    // 0x7C00 is red at its full 31 of 5 bits, so 0xFF; 0x0010 is blue at 16, so 0x84.
    EXPECT_EQ(plain->pixels, (std::vector<std::uint32_t>{0xFF0000, 0x000084}));
    const std::optional<Bitmap> masked = DecodeBmp(SixteenBitBmp(0x07E0, 0x8010, true));
    ASSERT_TRUE(masked);
    // Under 5-6-5, 0x07E0 is green at its full 63; 0x8010 holds red 16 and blue 16, each of which
    // becomes 0x84.
    EXPECT_EQ(masked->pixels, (std::vector<std::uint32_t>{0x00FF00, 0x840084}));
}

TEST(DecodeBmp, SaysWhatIsWrong) {
    const std::vector<std::uint8_t> good = MakeBmp(4, 4, 8, std::vector<std::uint32_t>(16, 1), threeColours);
    struct Case {
        std::size_t at;
        std::uint8_t value;
        std::size_t keep;
        const char* reason;
    };
    // Setting offset 14 to 12 gives the header size of an OS/2 file; keeping 30 bytes ends the
    // file before the 54 header bytes; keeping 60 ends it six bytes into the colour table.
    const Case cases[] = {
        {0, 'X', good.size(), "not a BMP file"},
        {0, 'B', 30, "cut short: 30 bytes, less than its headers"},
        {14, 12, good.size(), "an OS/2 BMP, which is not read; save it as a Windows BMP"},
        {28, 2, good.size(), "2 bits per pixel; 1, 4, 8, 16, 24 and 32 are read"},
        {30, 1, good.size(), "compressed; save it uncompressed"},
        {18, 0, good.size(), "0x4; pictures of 1 to 16384 pixels a side and 33554432 in all are read"},
        {46, 200, 60, "cut short inside its colour table"},
        {0, 'B', good.size() - 1, "cut short: 81 bytes, its pixels need 82"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = good;
        bad[c.at] = c.value;
        bad.resize(c.keep);
        std::string reason;
        EXPECT_FALSE(DecodeBmp(bad, &reason)) << c.reason;
        EXPECT_EQ(reason, c.reason);
    }
}

class LoadBitmapTest : public testing::Test {
protected:
    void TearDown() override { std::remove(path.c_str()); }
    // The process id keeps parallel runs apart, and TearDown removes the file whatever the test
    // did.
    const std::string path = testing::TempDir() + "load_bitmap_test_" + std::to_string(getpid()) + ".bmp";
};

TEST_F(LoadBitmapTest, FallsBackToTheFileAndScalesOnRequest) {
    {
        const std::vector<std::uint8_t> file = MakeBmp(2, 1, 8, {1, 2}, threeColours);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    // A width and height of zero keep the picture's own size.
    std::optional<Bitmap> own = LoadBitmap(path, 0, 0);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->pixels, (std::vector<std::uint32_t>{0xFF0000, 0x00FF80}));

    // A 2 x 1 picture drawn at 4 x 2: each pixel covers two columns and the row is repeated.
    std::optional<Bitmap> scaled = LoadBitmap(path, 4, 2);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->width, 4);
    EXPECT_EQ(scaled->height, 2);
    EXPECT_EQ(scaled->pixels,
              (std::vector<std::uint32_t>{0xFF0000, 0xFF0000, 0x00FF80, 0x00FF80, 0xFF0000, 0xFF0000,
                                          0x00FF80, 0x00FF80}));

    // A zero in one dimension keeps only that one: the width stays 2 while the height becomes 3.
    std::optional<Bitmap> taller = LoadBitmap(path, 0, 3);
    ASSERT_TRUE(taller);
    EXPECT_EQ(taller->width, 2);
    EXPECT_EQ(taller->height, 3);
}

TEST_F(LoadBitmapTest, NeitherResourceNorFileGivesNothing) {
    // The fixture's file has not been written in this test, so the path finds nothing either.
    EXPECT_FALSE(LoadBitmap("9999", 0, 0));
    EXPECT_FALSE(LoadBitmap(path, 0, 0));
}

TEST_F(LoadBitmapTest, ResourceComesBeforeAFileOfTheSameName) {
    // The first embedded bitmap resource is enough.
    for (const EmbeddedResource& resource : EmbeddedResources()) {
        if (resource.type != "BITMAP") continue;
        std::optional<Bitmap> fromResource = LoadBitmap(resource.name, 0, 0);
        ASSERT_TRUE(fromResource) << resource.name;
        HideResource("BITMAP", resource.name);
        // Once the resource is hidden the name finds nothing, so the first load came from the
        // resource.
        EXPECT_FALSE(LoadBitmap(resource.name, 0, 0)) << resource.name;
        // Shows the resource again before returning so later tests see every resource.
        ShowAllResources();
        return;
    }
    GTEST_SKIP() << "no bitmap resources embedded";
}

TEST(StretchCopy, ReducesColoursByTheirTopBits) {
    struct Case {
        std::uint32_t rgb;
        std::uint16_t pixel;
    };
    // 0x080408 keeps 1 in the top bits of red, green and blue: 0x0800 | 0x0020 | 0x0001 = 0x0821;
    // 0x070307 falls just below each step and gives 0.
    const Case cases[] = {
        {0x000000, 0x0000}, {0xFFFFFF, 0xFFFF}, {0xFF0000, 0xF800}, {0x00FF00, 0x07E0},
        {0x0000FF, 0x001F}, {0x070307, 0x0000}, {0x080408, 0x0821},
    };
    for (const Case& c : cases) {
        Bitmap picture{1, 1, {c.rgb}};
        Surface target(1, 1, 16);
        ASSERT_TRUE(StretchCopy(picture, {0, 0, 1, 1}, target));
        EXPECT_EQ(target.Pixels()[0], c.pixel) << std::hex << c.rgb;
        // ReduceToRgb565 must agree with what StretchCopy wrote.
        EXPECT_EQ(ReduceToRgb565(c.rgb), c.pixel);
    }
}

TEST(StretchCopy, StretchesThePartAskedForOverTheWholeSurface) {
    // 4 x 2: distinct grey levels, the top row 0x10.. and the bottom row 0x50...
    Bitmap picture{4, 2, {0x101010, 0x202020, 0x303030, 0x404040, 0x505050, 0x606060, 0x707070, 0x808080}};
    Surface target(4, 2, 16);
    // Columns 1 and 2 of the top row, with right and bottom edges exclusive, stretched over 4 x 2:
    // each column appears twice across and the row fills both lines.
    ASSERT_TRUE(StretchCopy(picture, {1, 0, 3, 1}, target));
    const std::uint16_t second = ReduceToRgb565(0x202020);
    const std::uint16_t third = ReduceToRgb565(0x303030);
    EXPECT_EQ(std::vector<std::uint16_t>(target.Pixels().begin(), target.Pixels().end()),
              (std::vector<std::uint16_t>{second, second, third, third, second, second, third, third}));

    // Column 3 of the bottom row, then column 4, which lies past the bitmap's right edge.
    ASSERT_TRUE(StretchCopy(picture, {3, 1, 5, 2}, target));
    EXPECT_EQ(target.Pixels()[0], ReduceToRgb565(0x808080));
    EXPECT_EQ(target.Pixels()[3], 0) << "outside the bitmap is black";
}

TEST(StretchCopy, LockedTargetIsLeftAlone) {
    Bitmap picture{1, 1, {0xFFFFFF}};
    Surface target(1, 1, 16);
    target.Lock();
    // A locked surface is refused, and its pixel keeps its initial 0.
    EXPECT_FALSE(StretchCopy(picture, {0, 0, 1, 1}, target));
    target.Unlock();
    EXPECT_EQ(target.Pixels()[0], 0);
}

}  // namespace
}  // namespace vorlane::platform
