/*
 * Tests how LoadTexture fills the shared textureImage from a named picture resource, and which
 * decoded BMPs IsWarpTexture accepts. The fixture builds the pixel tables before each test. After
 * each test it shows every hidden resource again and frees textureImage, so no state is carried
 * from one test into the next. A loaded warp texture keeps its pixels as indexes into a 16-bit 565
 * palette, with no 8-bit palette beside it.
 */
#include "effects/texture.h"

#include <gtest/gtest.h>

#include "effects/pixel_tables.h"
#include "imaging/bmp_writer.h"
#include "platform/resources.h"

namespace vorlane {
namespace {

class LoadTextureTest : public ::testing::Test {
protected:
    void SetUp() override { BuildPixelTables(); }
    // This also runs when an ASSERT ends a test early, which would otherwise skip the
    // ShowAllResources call in the test body and leave a resource hidden for later tests.
    void TearDown() override {
        platform::ShowAllResources();
        FreeBmpImage(textureImage);
    }
};

TEST_F(LoadTextureTest, LoadsTheWarpTextureWithAn565Palette) {
    LoadTexture("IDB_BITMAP3");
    ASSERT_TRUE(textureImage.pixels);
    ASSERT_TRUE(textureImage.palette565);
    EXPECT_FALSE(textureImage.palette);
    EXPECT_EQ(textureImage.width, 256);
    EXPECT_EQ(textureImage.stride, 256u);
    EXPECT_EQ(textureImage.palette565[255], 0);  // 255 colours: the last entry is black and unused
    // Every one of the 65,536 texels must index one of the 255 used entries, 0 to 254.
    for (int k = 0; k < 256 * 256; ++k) ASSERT_LE(textureImage.pixels[k], 254) << k;
}

TEST_F(LoadTextureTest, AMissingNameLeavesItEmptyAndALaterGoodNameFillsIt) {
    LoadTexture("IDB_BITMAP3");
    // A failed load clears the picture loaded before it rather than keeping it.
    LoadTexture("NO_SUCH_PICTURE");
    EXPECT_FALSE(textureImage.pixels);
    EXPECT_FALSE(textureImage.palette565);

    // Hiding the resource makes a known name fail the same way a missing name does.
    platform::HideResource("BMP", "IDB_BITMAP3");
    LoadTexture("IDB_BITMAP3");
    EXPECT_FALSE(textureImage.pixels);
    platform::ShowAllResources();

    LoadTexture("IDB_BITMAP3");
    EXPECT_TRUE(textureImage.pixels);
}

TEST(IsWarpTexture, AcceptsOnly256By256EightBitPicturesWithColours) {
    const auto decode = [](int width, int height, std::uint16_t bits, std::uint32_t colours) {
        imaging::BmpFile file;
        file.width = width;
        file.height = height;
        file.bitCount = bits;
        file.coloursUsed = colours;
        file.colourTable.assign(colours, imaging::Rgb{1, 2, 3});
        BmpImage image;
        DecodeBmp(imaging::EncodeBmp(file), image);
        return image;
    };
    EXPECT_TRUE(IsWarpTexture(decode(256, 256, 8, 255)));
    // A negative height is a top-down BMP. A colour count of 0 means the full table for the bit
    // depth, by the BMP convention, so both of these are accepted.
    EXPECT_TRUE(IsWarpTexture(decode(256, -256, 8, 0)));
    EXPECT_FALSE(IsWarpTexture(decode(255, 256, 8, 255)));
    EXPECT_FALSE(IsWarpTexture(decode(256, 128, 8, 255)));
    // A 24-bit picture has no colour table and is refused even at 256 by 256.
    EXPECT_FALSE(IsWarpTexture(decode(256, 256, 24, 0)));
    EXPECT_FALSE(IsWarpTexture(BmpImage{}));
}

}  // namespace
}  // namespace vorlane
