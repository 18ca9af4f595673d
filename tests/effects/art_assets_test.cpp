/*
 * Checks the embedded art resources against what the artgen tool makes now and against the shapes
 * the effects rely on: texture size, palette and seamless tiling, black-edged logos, the font
 * sheet's cell grid, the typed script's page layout and the icon format. Bytes come from
 * platform::FindResource and pictures go through DecodeBmp, so a failure can come from either the
 * asset or the decoder.
 */
#include "tools/artgen/art_assets.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "effects/bmp_image.h"
#include "effects/pixel_tables.h"
#include "platform/resources.h"

namespace vorlane {
namespace {

// Copies the resource's bytes into a vector; the regeneration test treats an empty result as a
// missing resource.
std::vector<std::uint8_t> Embedded(std::string_view type, std::string_view name) {
    const auto bytes = platform::FindResource(type, name);
    return {bytes.begin(), bytes.end()};
}

// A failed decode records a non-fatal failure naming the resource and still returns the image, so
// the caller's size checks then fail as well.
BmpImage Picture(std::string_view type, std::string_view name) {
    BmpImage image;
    EXPECT_EQ(DecodeBmp(platform::FindResource(type, name), image), bmpLoaded) << type << "/" << name;
    return image;
}

// Sums the absolute differences of the three low bytes of two packed colours; 0x000000 against
// 0x0A0B0C gives 10 + 11 + 12 = 33.
int ColourDistance(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8) sum += std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF));
    return sum;
}

TEST(ArtAssets, RegeneratingGivesTheCommittedBytes) {
    for (const artgen::ArtAsset& asset : artgen::ArtAssets()) {
        const std::vector<std::uint8_t> embedded = Embedded(asset.type, asset.name);
        ASSERT_FALSE(embedded.empty()) << asset.type << "/" << asset.name;
        const std::vector<std::uint8_t> made = asset.make();
        if (made == embedded) continue;
        // Keep what was made beside the test output, for comparing with the committed file.
        const std::string path = testing::TempDir() + std::string(asset.type) + "_" + std::string(asset.name) + "_" +
                                 std::to_string(getpid()) + std::string(asset.extension);
        // The process id in the file name keeps concurrent runs from overwriting each other's
        // copies.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(made.data()), static_cast<std::streamsize>(made.size()));
        ADD_FAILURE() << asset.type << "/" << asset.name << " differs from what artgen makes now (saved as " << path
                      << "); run artgen assets/ and look at the result";
    }
}

TEST(ArtAssets, TextureHas255ColoursNoneKeyedAndTiles) {
    // The tables must be built before the palette entries are packed through them below.
    BuildPixelTables();
    const BmpImage texture = Picture("BMP", "IDB_BITMAP3");
    ASSERT_EQ(texture.width, 256);
    ASSERT_EQ(texture.height, 256);
    ASSERT_EQ(texture.bitsPerPixel, 8u);
    const auto bytes = platform::FindResource("BMP", "IDB_BITMAP3");
    // Offset 46 is the 14-byte file header plus 32 bytes into the info header, where a BMP keeps
    // its count of colours used.
    EXPECT_EQ(bytes[46], 255);  // colours used
    for (int k = 0; k < 255; ++k) {
        const std::uint32_t colour = texture.palette[k];
        // Each of the first 255 entries must pack to a nonzero 16-bit colour, so no used colour
        // comes out as 0.
        EXPECT_NE(redTable[colour & 0xFF] | greenTable[colour >> 8 & 0xFF] | blueTable[colour >> 16 & 0xFF], 0u) << k;
    }
    // The step across the wrap is no larger than a typical step between neighbours inside.
    const auto at = [&texture](int x, int y) { return texture.palette[texture.pixels[(y & 255) * 256 + (x & 255)]]; };
    // The lambda masks both coordinates with 255, so column or row 256 reads index 0 and the
    // across sums measure the seam where the tile wraps.
    long inside = 0;
    long acrossX = 0;
    long acrossY = 0;
    for (int k = 0; k < 256; ++k) {
        // inside adds the middle vertical and horizontal seams together, so each wrap seam only
        // has to stay below the two interior seams combined.
        inside += ColourDistance(at(127, k), at(128, k)) + ColourDistance(at(k, 127), at(k, 128));
        acrossX += ColourDistance(at(255, k), at(256, k));
        acrossY += ColourDistance(at(k, 255), at(k, 256));
    }
    EXPECT_LT(acrossX, inside);
    EXPECT_LT(acrossY, inside);
}

TEST(ArtAssets, LogosArePalettisedOnPureBlack) {
    struct Logo {
        std::string_view name;
        int width, height;
    };
    for (const Logo& logo : {Logo{"102", 177, 52}, Logo{"103", 114, 52}}) {
        const BmpImage image = Picture("BITMAP", logo.name);
        EXPECT_EQ(image.width, logo.width);
        EXPECT_EQ(image.height, logo.height);
        EXPECT_EQ(image.bitsPerPixel, 8u);
        // Rows are addressed through stride, since 177 and 114 eight-bit pixels are padded to 180
        // and 116 bytes.
        const auto colour = [&image](int x, int y) { return image.palette[image.pixels[y * image.stride + x]]; };
        for (int x = 0; x < logo.width; ++x) {
            EXPECT_EQ(colour(x, 0), 0u) << logo.name << " top edge " << x;
            EXPECT_EQ(colour(x, logo.height - 1), 0u) << logo.name << " bottom edge " << x;
        }
        int lit = 0;
        for (int y = 0; y < logo.height; ++y) {
            for (int x = 0; x < logo.width; ++x) lit += colour(x, y) != 0;
        }
        // More than a quarter of the pixels must be non-black; for 177 by 52 that means more than
        // 2301.
        EXPECT_GT(lit, logo.width * logo.height / 4) << logo.name;
    }
}

TEST(ArtAssets, FontSheetKeepsGuttersAndUndrawnCellEdgesBlack) {
    const BmpImage sheet = Picture("BITMAP", "104");
    ASSERT_EQ(sheet.width, 193);
    ASSERT_EQ(sheet.height, 73);
    // Greys in steps of 17, from 0 up to 15 × 17 = 255, with the same value in all three bytes.
    for (int k = 0; k < 16; ++k) {
        const std::uint32_t grey = static_cast<std::uint32_t>(k * 17);
        EXPECT_EQ(sheet.palette[k], grey | grey << 8 | grey << 16);
    }
    const auto pixel = [&sheet](int x, int y) { return sheet.pixels[y * sheet.stride + x]; };
    for (int glyph = 0; glyph < 96; ++glyph) {
        // Cells are 12 pixels apart after a 1-pixel margin, 16 across and 6 down, which gives the
        // 1 + 16 × 12 = 193 by 1 + 6 × 12 = 73 sheet.
        const int left = 1 + (glyph % 16) * 12;
        const int top = 1 + (glyph / 16) * 12;
        int ink = 0;
        // The 13 by 13 window runs from one pixel before the cell to two past its 10 by 10 drawn
        // area, so every gutter pixel is checked, some from both neighbouring cells.
        for (int y = top - 1; y <= top + 11; ++y) {
            for (int x = left - 1; x <= left + 11; ++x) {
                const bool drawn = x >= left && x < left + 10 && y >= top && y < top + 10;
                if (drawn) {
                    ink += pixel(x, y) != 0;
                } else {
                    ASSERT_EQ(pixel(x, y), 0) << "glyph " << glyph << " at " << x << "," << y;
                }
            }
        }
        // Glyph 0 must be blank and every other glyph must have some ink.
        EXPECT_EQ(ink == 0, glyph == 0) << "glyph " << glyph;
    }
}

TEST(ArtAssets, ScriptHasFourPagesOfTheTypedShape) {
    const std::vector<std::uint8_t> script = Embedded("STRING", "1");
    const std::string text(script.begin(), script.end());
    const char pauses[] = {'1', '1', '2', '3'};
    std::size_t start = 0;
    for (int page = 0; page < 4; ++page) {
        if (page > 0) {
            // Every page after the first starts with a backspace byte.
            ASSERT_EQ(text[start], '\b') << page;
            ++start;
        }
        const std::size_t pause = text.find('\r', start);
        ASSERT_NE(pause, std::string::npos) << page;
        ASSERT_EQ(text[pause + 1], pauses[page]) << page;
        int printable = 0;
        int breaks = 0;
        int line = 0;
        for (std::size_t k = start; k < pause; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[k]);
            if (c == '\n') {
                ++breaks;
                line = 0;
                continue;
            }
            // A page holds only newlines and printable ASCII, and no line runs past 25 characters.
            ASSERT_TRUE(c >= 32 && c < 127) << "page " << page << " byte " << int{c};
            ++printable;
            ASSERT_LE(++line, 25) << "page " << page;
        }
        EXPECT_GE(printable, 45);
        EXPECT_LE(printable, 201);
        EXPECT_GE(breaks, 6);
        EXPECT_LE(breaks, 17);
        // Skips the carriage return and its pause digit to reach the next page.
        start = pause + 2;
    }
    EXPECT_EQ(start, text.size());  // the script ends right after the last pause
}

TEST(ArtAssets, IconIsA32By32TrueColourPicture) {
    const BmpImage icon = Picture("ICON", "101");
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    EXPECT_EQ(icon.bitsPerPixel, 24u);
}

}  // namespace
}  // namespace vorlane
