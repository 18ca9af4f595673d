// Feeds arbitrary bytes to both BMP decoders: the effects' reader with its RGB565 palette
// conversion, and the platform's picture decoder with the stretched copy onto a surface. Every
// pixel a decoder reports is read back, so that a buffer smaller than its header claims is caught.

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <span>

#include "effects/bmp_image.h"
#include "effects/pixel_tables.h"
#include "effects/texture.h"
#include "platform/bitmap.h"
#include "platform/surface.h"

namespace vorlane {
namespace {

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "bmp_image_fuzz: %s\n", what);
        std::abort();
    }
}

// Where the pixel reads below go, so that the compiler keeps them.
volatile std::uint32_t pixelSum = 0;

// Looks every pixel up the way the warp does with its texture: through the 565 palette.
std::uint32_t ReadEveryPixel(const BmpImage& image) {
    const std::int64_t rows = image.height < 0 ? -std::int64_t{image.height} : image.height;
    std::uint32_t sum = 0;
    for (std::int64_t row = 0; row < rows; ++row) {
        const std::uint8_t* line = image.pixels.get() + row * image.stride;
        for (std::uint32_t k = 0; k < image.stride; ++k) {
            sum += image.palette565 ? image.palette565[line[k]] : line[k];
        }
    }
    return sum;
}

void DecodeForEffects(std::span<const std::uint8_t> bytes) {
    BmpImage image;
    if (DecodeBmp(bytes, image) != bmpLoaded) {
        Require(image.pixels == nullptr && image.width == 0, "a refused picture left data behind");
        return;
    }
    Require(image.pixels != nullptr && image.width > 0 && image.height != 0, "a loaded picture has no pixels");
    Require(image.stride % 4 == 0 && image.stride * 8 >= image.width * image.bitsPerPixel,
            "rows are shorter than the width asks");
    const bool texture = IsWarpTexture(image);
    ConvertPaletteTo565(image);
    Require(!image.palette, "the colour table outlived its conversion");
    Require(!texture || image.palette565, "a warp texture without its 565 palette");
    pixelSum = ReadEveryPixel(image);
}

void DecodeForSurfaces(std::span<const std::uint8_t> bytes) {
    const auto bitmap = platform::DecodeBmp(bytes);
    if (!bitmap) {
        return;
    }
    Require(bitmap->width > 0 && bitmap->height > 0 &&
                bitmap->pixels.size() == static_cast<std::size_t>(bitmap->width) * bitmap->height,
            "a decoded bitmap's pixels do not match its size");
    // Larger than the picture and reaching past it, so scaling and the black outside both run.
    static platform::Surface target(48, 40, 16);
    const platform::Rect source{-2, -1, bitmap->width + 3, bitmap->height + 2};
    Require(platform::StretchCopy(*bitmap, source, target), "the stretched copy was refused");
}

}  // namespace
}  // namespace vorlane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool tablesBuilt = (vorlane::BuildPixelTables(), true);
    (void)tablesBuilt;
    const std::span<const std::uint8_t> bytes(data, size);
    vorlane::DecodeForEffects(bytes);
    vorlane::DecodeForSurfaces(bytes);
    return 0;
}
