/*
 * Tests DecodeBmp and its helpers by encoding BmpFile values with imaging::EncodeBmp, changing
 * single header fields or cutting the bytes, and checking the decoded BmpImage. A load gives
 * width, height as stored, bit depth, a stride padded to four bytes, rows reordered so the top row
 * comes first, and for a colour table a 256-entry palette with the first colour component in the
 * low byte. A refusal returns bmpRefused and leaves the all-empty state IsEmpty checks, which
 * FreeBmpImage also leaves. ConvertPaletteTo565 swaps the palette for 16-bit colours through the
 * tables BuildPixelTables makes.
 */
#include "effects/bmp_image.h"

#include <gtest/gtest.h>

#include <climits>

#include "effects/pixel_tables.h"
#include "imaging/bmp_writer.h"

namespace vorlane {
namespace {

using imaging::BmpFile;
using imaging::EncodeBmp;
using imaging::Rgb;

// The state a refused decode or FreeBmpImage must leave: every size zero and no buffers.
bool IsEmpty(const BmpImage& image) {
    return image.width == 0 && image.height == 0 && image.bitsPerPixel == 0 && image.stride == 0 &&
           !image.pixels && !image.palette && !image.palette565;
}

// An 8-bit picture of the given size whose stored rows are filled with 10, 11, 12, ... row by row.
BmpFile Indexed(int width, int height, std::vector<Rgb> colours = {{1, 2, 3}, {4, 5, 6}}) {
    BmpFile file;
    file.width = width;
    file.height = height;
    file.coloursUsed = static_cast<std::uint32_t>(colours.size());
    file.colourTable = std::move(colours);
    const std::size_t stride = imaging::BmpStride(width, 8);
    // std::abs lets a negative top-down height still get one row per line; width 4 has stride 4,
    // so stored row 0 is four bytes of 10.
    for (int row = 0; row < std::abs(height); ++row) file.pixelData.insert(file.pixelData.end(), stride, 10 + row);
    return file;
}

// Round-trips through the encoder so each test only sets the BmpFile fields it cares about.
int Decode(const BmpFile& file, BmpImage& image) { return DecodeBmp(EncodeBmp(file), image); }

TEST(DecodeBmp, BottomUpRowsAreStoredTopRowFirst) {
    BmpImage image;
    ASSERT_EQ(Decode(Indexed(4, 2), image), bmpLoaded);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.bitsPerPixel, 8u);
    EXPECT_EQ(image.stride, 4u);
    EXPECT_EQ(image.pixels[0], 11);  // stored second, shown on top
    EXPECT_EQ(image.pixels[4], 10);
}

TEST(DecodeBmp, TopDownRowsKeepTheirOrder) {
    BmpImage image;
    ASSERT_EQ(Decode(Indexed(4, -2), image), bmpLoaded);
    // The negative height is kept as given rather than made positive.
    EXPECT_EQ(image.height, -2);
    EXPECT_EQ(image.pixels[0], 10);
    EXPECT_EQ(image.pixels[4], 11);
}

TEST(DecodeBmp, ColourTableEntriesBecomeRedGreenBlue) {
    BmpImage image;
    ASSERT_EQ(Decode(Indexed(4, 1, {{0x11, 0x22, 0x33}, {0xFF, 0x80, 0x01}}), image), bmpLoaded);
    ASSERT_TRUE(image.palette);
    // Each Rgb's first component lands in the low byte: {0x11, 0x22, 0x33} reads as 0x332211.
    EXPECT_EQ(image.palette[0], 0x332211u);
    EXPECT_EQ(image.palette[1], 0x0180FFu);
    EXPECT_EQ(image.palette[2], 0u);  // not supplied
    EXPECT_EQ(image.palette[255], 0u);
}

TEST(DecodeBmp, EightBitsWithColourCountZeroReadAFullTable) {
    std::vector<Rgb> colours;
    for (int k = 0; k < 256; ++k) colours.push_back(Rgb{static_cast<std::uint8_t>(k), 0, 0});
    BmpFile file = Indexed(4, 1, colours);
    // Zero colours used at 8 bits stands for a full 256-entry table.
    file.coloursUsed = 0;
    BmpImage image;
    ASSERT_EQ(Decode(file, image), bmpLoaded);
    EXPECT_EQ(image.palette[255], 255u);
    EXPECT_EQ(image.pixels[0], 10);  // the rows start after all 1024 bytes of the table
}

TEST(DecodeBmp, TwentyFourBitsWithoutTableHaveNoPalette) {
    BmpFile file;
    file.width = 3;
    file.height = 1;
    file.bitCount = 24;
    file.pixelData = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0};
    BmpImage image;
    ASSERT_EQ(Decode(file, image), bmpLoaded);
    // Three 3-byte pixels are 9 bytes, padded to 12.
    EXPECT_EQ(image.stride, 12u);
    EXPECT_FALSE(image.palette);
    EXPECT_EQ(image.pixels[8], 9);
    // With no palette, conversion makes no 565 table either.
    ConvertPaletteTo565(image);
    EXPECT_FALSE(image.palette);
    EXPECT_FALSE(image.palette565);
}

TEST(DecodeBmp, TwentyFourBitsWithATableGetAPalette) {
    BmpFile file;
    file.width = 1;
    file.height = 1;
    file.bitCount = 24;
    file.coloursUsed = 1;
    file.colourTable = {{9, 8, 7}};
    file.pixelData = {1, 2, 3, 0};
    BmpImage image;
    ASSERT_EQ(Decode(file, image), bmpLoaded);
    ASSERT_TRUE(image.palette);
    // A table is read even at 24 bits, one entry here.
    EXPECT_EQ(image.palette[0], 0x070809u);
    EXPECT_EQ(image.pixels[0], 1);
}

TEST(DecodeBmp, StrideIsTheRowPaddedToFourBytes) {
    struct StrideCase {
        int width;
        std::uint16_t bits;
        std::uint32_t stride;
    };
    // For example 255 eight-bit pixels are 255 bytes padded to 256, 5 pixels at 32 bits are
    // exactly 20, and 3 at 16 bits are 6 padded to 8.
    for (const StrideCase& c : {StrideCase{255, 8, 256}, StrideCase{3, 24, 12}, StrideCase{1, 8, 4},
                                StrideCase{4, 8, 4}, StrideCase{5, 32, 20}, StrideCase{3, 16, 8}}) {
        BmpFile file;
        file.width = c.width;
        file.height = 1;
        file.bitCount = c.bits;
        BmpImage image;
        // No pixel data is supplied, so the load also depends on missing bytes reading as zero.
        ASSERT_EQ(Decode(file, image), bmpLoaded);
        EXPECT_EQ(image.stride, c.stride) << c.width << " x " << c.bits;
    }
}

TEST(DecodeBmp, MissingBytesReadAsZero) {
    BmpFile file = Indexed(4, 4);
    file.pixelData.resize(6);  // one row and a half of four
    BmpImage image;
    ASSERT_EQ(Decode(file, image), bmpLoaded);
    // Stored row 0 fills the picture's bottom row at offset 12, the next two bytes go to the row
    // above, and the rest stays zero.
    EXPECT_EQ(image.pixels[12], 10);  // first stored row, bottom of the picture
    EXPECT_EQ(image.pixels[8], 11);
    EXPECT_EQ(image.pixels[9], 11);
    EXPECT_EQ(image.pixels[10], 0);
    EXPECT_EQ(image.pixels[0], 0);

    std::vector<std::uint8_t> cut = EncodeBmp(Indexed(2, 1, {{1, 2, 3}, {4, 5, 6}}));
    cut.resize(54 + 5);  // ends inside the second colour
    // 54 bytes of headers, then the first colour's 4 bytes and one byte of the second, with no
    // pixel data.
    ASSERT_EQ(DecodeBmp(cut, image), bmpLoaded);
    EXPECT_EQ(image.palette[0], 0x030201u);
    EXPECT_EQ(image.palette[1], 0x060000u);  // only its blue byte arrived
    EXPECT_EQ(image.pixels[0], 0);
}

TEST(DecodeBmp, UnreadableFilesAreRefusedWithAnEmptyImage) {
    const auto refuse = [](const char* what, auto change) {
        BmpFile file = Indexed(4, 2);
        change(file);
        BmpImage image;
        EXPECT_EQ(Decode(file, image), bmpRefused) << what;
        EXPECT_TRUE(IsEmpty(image)) << what;
    };
    // Four and one bit per pixel are refused, as are any compression, a plane count other than 1
    // and a type other than BM.
    refuse("4 bits", [](BmpFile& f) { f.bitCount = 4; });
    refuse("1 bit", [](BmpFile& f) { f.bitCount = 1; });
    refuse("compressed", [](BmpFile& f) { f.compression = 1; });
    refuse("two planes", [](BmpFile& f) { f.planes = 2; });
    refuse("not BM", [](BmpFile& f) { f.type = 0x4142; });
}

TEST(DecodeBmp, HostileHeadersAreRefusedWithoutLargeAllocations) {
    const auto refuse = [](const char* what, auto change) {
        BmpFile file = Indexed(4, 2);
        change(file);
        BmpImage image;
        EXPECT_EQ(Decode(file, image), bmpRefused) << what;
        EXPECT_TRUE(IsEmpty(image)) << what;
    };
    refuse("negative width", [](BmpFile& f) { f.width = -4; });
    refuse("zero width", [](BmpFile& f) { f.width = 0; });
    refuse("zero height", [](BmpFile& f) { f.height = 0; });
    // INT_MIN has no positive counterpart in an int.
    refuse("lowest height", [](BmpFile& f) { f.height = INT_MIN; });
    refuse("huge width", [](BmpFile& f) { f.width = INT_MAX; });
    refuse("huge height", [](BmpFile& f) { f.height = -INT_MAX; });
    // 16384 × 16384 pixels at 32 bits is 2^30 bytes, or 2^33 bits.
    refuse("overflowing product", [](BmpFile& f) { f.width = 16384; f.height = 16384; f.bitCount = 32; });
    refuse("huge bit count", [](BmpFile& f) { f.bitCount = 0xFFFF; });
    // An 8-bit table holds at most 256 colours, and 0xFFFFFFFF entries of 4 bytes wrap in 32 bits.
    refuse("257 colours", [](BmpFile& f) { f.coloursUsed = 257; });
    refuse("colour count wrapping", [](BmpFile& f) { f.coloursUsed = 0xFFFFFFFFu; });
}

TEST(DecodeBmp, ShortOrEmptyInputIsRefused) {
    BmpImage image;
    EXPECT_EQ(DecodeBmp({}, image), bmpRefused);
    std::vector<std::uint8_t> bytes = EncodeBmp(Indexed(4, 2));
    bytes.resize(20);  // the info header is cut before planes and bit count
    EXPECT_EQ(DecodeBmp(bytes, image), bmpRefused);
    EXPECT_TRUE(IsEmpty(image));
    bytes = EncodeBmp(Indexed(4, 2));
    // One byte short of the 54 bytes of file and info headers.
    bytes.resize(53);  // every field that is checked is there, but the headers are not complete
    EXPECT_EQ(DecodeBmp(bytes, image), bmpRefused);
    EXPECT_TRUE(IsEmpty(image));
}

TEST(DecodeBmp, ALoadReplacesWhatTheImageHeld) {
    BmpImage image;
    ASSERT_EQ(Decode(Indexed(8, 3), image), bmpLoaded);
    BmpFile noTable;
    noTable.width = 1;
    noTable.height = 1;
    noTable.bitCount = 24;
    // The second load drops the first one's palette, since a 24-bit file without a table has none.
    ASSERT_EQ(Decode(noTable, image), bmpLoaded);
    EXPECT_EQ(image.width, 1);
    EXPECT_FALSE(image.palette);
    // A refused load empties an image that held a picture.
    EXPECT_EQ(Decode(Indexed(4, 0), image), bmpRefused);
    EXPECT_TRUE(IsEmpty(image));
}

TEST(LoadBmpResource, ReadsTheEmbeddedTextureAndRefusesMissingNames) {
    BmpImage image;
    // The embedded texture is found by its name alone.
    ASSERT_EQ(LoadBmpResource("IDB_BITMAP3", image), bmpLoaded);
    EXPECT_EQ(image.width, 256);
    EXPECT_EQ(image.bitsPerPixel, 8u);
    // The image still held the texture, so the refusal must clear it.
    EXPECT_EQ(LoadBmpResource("NO_SUCH_PICTURE", image), bmpRefused);
    EXPECT_TRUE(IsEmpty(image));
}

TEST(FreeBmpImage, ZeroesEverything) {
    BmpImage image;
    ASSERT_EQ(Decode(Indexed(4, 2), image), bmpLoaded);
    FreeBmpImage(image);
    EXPECT_TRUE(IsEmpty(image));
    // A second free on an empty image leaves it empty.
    FreeBmpImage(image);
    EXPECT_TRUE(IsEmpty(image));
}

TEST(ConvertPaletteTo565, PacksEveryEntryThroughTheTables) {
    // The packing reads the tables, so they are built first.
    BuildPixelTables();
    BmpImage image;
    ASSERT_EQ(Decode(Indexed(4, 1, {{255, 255, 255}, {255, 0, 0}, {0, 252, 0}, {0, 0, 7}}), image), bmpLoaded);
    ConvertPaletteTo565(image);
    EXPECT_FALSE(image.palette);
    ASSERT_TRUE(image.palette565);
    EXPECT_EQ(image.palette565[0], 0xFFFF);
    EXPECT_EQ(image.palette565[1], 0xF800);
    // The results match dropping low bits: green 252 >> 2 = 63 and blue 7 >> 3 = 0.
    EXPECT_EQ(image.palette565[2], 0x07E0);
    EXPECT_EQ(image.palette565[3], 0x0000);
    // Entries past the four supplied stay 0.
    EXPECT_EQ(image.palette565[255], 0x0000);
    ConvertPaletteTo565(image);  // nothing left to convert
    EXPECT_EQ(image.palette565[0], 0xFFFF);
}

}  // namespace
}  // namespace vorlane
