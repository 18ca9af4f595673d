/*
 * Checks OffscreenSurface made from the directDraw of a 640x480 16-bit full-screen DisplayDevice,
 * with FakeWindow standing in for the platform window. SetUp writes a 4 x 2 24-bit BMP to a
 * temporary file named by process id, and TearDown deletes it. Uploads and copies from that file,
 * or from an in-memory Bitmap, are compared pixel by pixel in RGB565. The remaining tests check
 * pitch, transparency of black, palettes in 8-bit mode, and how a surface behaves when empty,
 * locked or released.
 */
#include "display/offscreen_surface.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "display/display_device.h"
#include "platform/resources.h"
#include "tests/display/fake_window.h"

namespace vorlane {
namespace {

// Writes a 24-bit BMP file whose pixels (0x00RRGGBB, top row first) are given.
void WriteBmp(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels) {
    // BMP rows are padded to a multiple of four bytes. Width 4 gives 12 bytes; width 2 would give
    // 6 rounded up to 8.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    // 54 bytes of headers, 14 for the file header and 40 for the info header, come before the
    // pixel rows.
    std::vector<std::uint8_t> file(54 + rowBytes * height);
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int byte = 0; byte < 4; ++byte) file[at + byte] = value >> (8 * byte) & 0xFF;
    };
    file[0] = 'B';
    file[1] = 'M';
    // Offset 10 holds where the pixels start, 14 the info header size, 18 and 22 the width and
    // height, 26 the plane count and 28 the bit depth.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t colour = pixels[static_cast<std::size_t>(y) * width + x];
            // A positive height means the rows are stored bottom-up, so top row y = 0 is written
            // last. Within each pixel the bytes run blue, green, red.
            const std::size_t at = 54 + rowBytes * (height - 1 - y) + x * 3;
            file[at] = colour & 0xFF;
            file[at + 1] = colour >> 8 & 0xFF;
            file[at + 2] = colour >> 16 & 0xFF;
        }
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
}

class OffscreenSurfaceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.Create(&window, 640, 480, 16, false));
        // 4 x 2: red, green, blue, white over black, grey, yellow, cyan.
        WriteBmp(bitmapPath, 4, 2,
                 {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080, 0xFFFF00, 0x00FFFF});
    }
    void TearDown() override { std::remove(bitmapPath.c_str()); }

    static std::vector<std::uint16_t> PixelsOf(const OffscreenSurface& surface) {
        return {surface.surface->Pixels().begin(), surface.surface->Pixels().end()};
    }

    const std::string bitmapPath = testing::TempDir() + "offscreen_test_" + std::to_string(getpid()) + ".bmp";
    PresenterLog log;
    FakeWindow window{log};
    DisplayDevice display;
};

// Each colour keeps the top 5, 6 and 5 bits. Grey 0x80 in every channel gives (16 << 11) | (32 <<
// 5) | 16 = 0x8410.
constexpr std::uint16_t red = 0xF800, green = 0x07E0, blue = 0x001F, white = 0xFFFF, grey = 0x8410,
                        yellow = 0xFFE0, cyan = 0x07FF;

// 640 pixels of 2 bytes each make a 1280-byte pitch.
TEST_F(OffscreenSurfaceTest, WarpSurfaceRowsAre1280BytesApart) {
    OffscreenSurface warp;
    ASSERT_TRUE(warp.Create(display.directDraw.get(), 640, 320));
    ASSERT_NE(warp.Lock(), nullptr);
    EXPECT_EQ(warp.lockPitch, 1280);
    EXPECT_EQ(warp.bitsPerPixel, 16);
    EXPECT_EQ(warp.palette, nullptr);
}

// 0x0001 and 0x0020 are the lowest blue and green steps and are still copied. Only exact 0x0000
// leaves the 0x5555 beneath.
TEST_F(OffscreenSurfaceTest, BlackPixelsAreNeverCopied) {
    OffscreenSurface source;
    ASSERT_TRUE(source.Create(display.directDraw.get(), 4, 1));
    const std::uint16_t pixels[] = {0x0000, 0x0001, 0x0020, 0xFFFF};
    std::copy(std::begin(pixels), std::end(pixels), source.Lock());
    source.Unlock();
    display.Fill(0x5555);
    ASSERT_TRUE(source.BltTo(display, 10, 10, 4, 1, 0, 0, 4, 1));
    const std::uint16_t expected[] = {0x5555, 0x0001, 0x0020, 0xFFFF};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(display.surface->Pixels()[10 * 640 + 10 + x], expected[x]) << x;
}

TEST_F(OffscreenSurfaceTest, EightBitSurfaceGetsThePaletteRamps) {
    DisplayDevice eightBit;
    ASSERT_TRUE(eightBit.Create(&window, 640, 480, 8, false));
    OffscreenSurface surface;
    ASSERT_TRUE(surface.Create(eightBit.directDraw.get(), 16, 16));
    EXPECT_EQ(surface.bitsPerPixel, 8);
    ASSERT_NE(surface.palette, nullptr);
    EXPECT_EQ(surface.surface->GetPalette(), surface.palette.get());
    EXPECT_EQ(surface.paletteEntries[63], (platform::PaletteEntry{252, 0, 0, 4}));
    EXPECT_EQ(surface.paletteEntries[64], (platform::PaletteEntry{0, 0, 0, 4}));
    EXPECT_EQ(surface.paletteEntries[255], (platform::PaletteEntry{252, 252, 252, 4}));
}

// Without a surface, Create with a null device or zero width, Lock, BltTo and CopyBitmap fail.
// Fill and Release still return true.
TEST_F(OffscreenSurfaceTest, WithoutASurfaceEveryOperationFailsQuietly) {
    OffscreenSurface empty;
    EXPECT_FALSE(empty.Create(nullptr, 10, 10));
    EXPECT_FALSE(empty.Create(display.directDraw.get(), 0, 10));
    EXPECT_EQ(empty.surface, nullptr);
    EXPECT_EQ(empty.Lock(), nullptr);
    EXPECT_FALSE(empty.BltTo(display, 0, 0, 1, 1, 0, 0, 1, 1));
    platform::Bitmap bitmap{1, 1, {0xFFFFFF}};
    EXPECT_FALSE(empty.CopyBitmap(&bitmap, 0, 0, 0, 0));
    EXPECT_TRUE(empty.Fill(1));
    EXPECT_TRUE(empty.Release());
}

// On the 8 x 2 surface each source column appears twice. With 2, 1 the loader keeps red and blue
// from the top row. Stretching that to 4 x 2 doubles each pixel across and repeats the row.
TEST_F(OffscreenSurfaceTest, UploadCopiesOneToOneOrStretchesOverALargerSurface) {
    OffscreenSurface same;
    ASSERT_TRUE(same.Create(display.directDraw.get(), 4, 2));
    ASSERT_TRUE(same.UploadBitmap(bitmapPath, 0, 0));
    EXPECT_EQ(PixelsOf(same), (std::vector<std::uint16_t>{red, green, blue, white, 0, grey, yellow, cyan}));

    OffscreenSurface larger;
    ASSERT_TRUE(larger.Create(display.directDraw.get(), 8, 2));
    ASSERT_TRUE(larger.UploadBitmap(bitmapPath, 0, 0));
    EXPECT_EQ(PixelsOf(larger), (std::vector<std::uint16_t>{red, red, green, green, blue, blue, white, white,
                                                            0, 0, grey, grey, yellow, yellow, cyan, cyan}));

    // Scaled by the loader to 2 x 1 first, then stretched back over the 4 x 2 surface.
    ASSERT_TRUE(same.UploadBitmap(bitmapPath, 2, 1));
    EXPECT_EQ(PixelsOf(same), (std::vector<std::uint16_t>{red, red, blue, blue, red, red, blue, blue}));
}

// A failed upload must not touch the 0x1111 fill.
TEST_F(OffscreenSurfaceTest, UploadOfAMissingBitmapLeavesTheSurfaceAsItWas) {
    OffscreenSurface surface;
    ASSERT_TRUE(surface.Create(display.directDraw.get(), 2, 2));
    surface.Fill(0x1111);
    EXPECT_FALSE(surface.UploadBitmap("no-such-bitmap.bmp", 0, 0));
    EXPECT_EQ(PixelsOf(surface), std::vector<std::uint16_t>(4, 0x1111));
}

// Index 7 is the bottom-right pixel, cyan. A loaded surface also gets a colour key.
TEST_F(OffscreenSurfaceTest, LoadBitmapMakesTheSurfaceAtTheBitmapsSize) {
    OffscreenSurface surface;
    ASSERT_TRUE(surface.LoadBitmap(display.directDraw.get(), bitmapPath));
    EXPECT_EQ(surface.width, 4);
    EXPECT_EQ(surface.height, 2);
    EXPECT_EQ(PixelsOf(surface)[7], cyan);
    EXPECT_TRUE(surface.surface->GetColourKey().has_value());
    OffscreenSurface missing;
    EXPECT_FALSE(missing.LoadBitmap(display.directDraw.get(), "no-such-bitmap.bmp"));
    EXPECT_EQ(missing.surface, nullptr);
    // A missing bitmap leaves a loaded surface as it was.
    EXPECT_FALSE(surface.LoadBitmap(display.directDraw.get(), "no-such-bitmap.bmp"));
    ASSERT_NE(surface.surface, nullptr);
    EXPECT_EQ(PixelsOf(surface)[7], cyan);
}

// With 2, 1 only the top-left red and green are taken, then stretched over all 4 x 2. A null
// bitmap or a locked surface makes the copy fail.
TEST_F(OffscreenSurfaceTest, CopyBitmapStretchesThePartAskedFor) {
    platform::Bitmap bitmap{4, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080, 0xFFFF00, 0x00FFFF}};
    OffscreenSurface surface;
    ASSERT_TRUE(surface.Create(display.directDraw.get(), 4, 2));
    ASSERT_TRUE(surface.CopyBitmap(&bitmap, 0, 0, 0, 0));
    EXPECT_EQ(PixelsOf(surface), (std::vector<std::uint16_t>{red, green, blue, white, 0, grey, yellow, cyan}));
    ASSERT_TRUE(surface.CopyBitmap(&bitmap, 0, 0, 2, 1));
    EXPECT_EQ(PixelsOf(surface), (std::vector<std::uint16_t>{red, red, green, green, red, red, green, green}));
    EXPECT_FALSE(surface.CopyBitmap(nullptr, 0, 0, 0, 0));
    surface.Lock();
    EXPECT_FALSE(surface.CopyBitmap(&bitmap, 0, 0, 0, 0));
}

// The test skips when resource "102" cannot be loaded. The surface is made at the bitmap's 177 x
// 52 size, so each pixel must equal the loader's colour reduced to RGB565.
TEST_F(OffscreenSurfaceTest, LogoResourceUploadsOneToOne) {
    std::optional<platform::Bitmap> logo = platform::LoadBitmap("102", 0, 0);
    if (!logo) GTEST_SKIP() << "bitmap 102 is not embedded";
    OffscreenSurface surface;
    ASSERT_TRUE(surface.Create(display.directDraw.get(), 177, 52));
    ASSERT_TRUE(surface.UploadBitmap("102", 0, 0));
    ASSERT_EQ(logo->width, 177);
    ASSERT_EQ(logo->height, 52);
    for (std::size_t i = 0; i < logo->pixels.size(); ++i) {
        ASSERT_EQ(surface.surface->Pixels()[i], platform::ReduceToRgb565(logo->pixels[i])) << i;
    }
}

// Releasing while locked also drops lockBits. A second release still succeeds, and Lock then
// returns null.
TEST_F(OffscreenSurfaceTest, ReleaseTwiceGivesTheSurfaceUpOnce) {
    OffscreenSurface surface;
    ASSERT_TRUE(surface.Create(display.directDraw.get(), 8, 8));
    surface.Lock();
    EXPECT_TRUE(surface.Release());
    EXPECT_EQ(surface.surface, nullptr);
    EXPECT_EQ(surface.lockBits, nullptr);
    EXPECT_TRUE(surface.Release());
    EXPECT_EQ(surface.Lock(), nullptr);
}

}  // namespace
}  // namespace vorlane
