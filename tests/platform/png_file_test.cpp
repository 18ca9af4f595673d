#include "platform/png_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace vorlane::platform {
namespace {

TEST(PngFile, WidensRgb565ComponentsToFullRange) {
    const std::string path = testing::TempDir() + "png_file_test_" + std::to_string(getpid()) + ".png";
    const std::uint16_t pixels[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8410};
    Surface image(3, 2, 16);
    std::uint16_t* bits = image.Lock();
    std::copy(std::begin(pixels), std::end(pixels), bits);
    image.Unlock();

    std::string error;
    ASSERT_TRUE(WritePng(path, image, error)) << error;
    std::optional<Bitmap> back = ReadPng(path);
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
    EXPECT_FALSE(ReadPng("/nonexistent-folder/frame.png"));
}

}  // namespace
}  // namespace vorlane::platform
