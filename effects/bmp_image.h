#pragma once
// Uncompressed BMP pictures read out of the program's own resources of type "BMP".
// A second BMP decoder beside platform/bitmap.h on purpose: this one keeps the palette indices the
// warp samples by; the platform's turns every pixel into RGB565 for stretched copies to surfaces.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace vorlane {

struct BmpImage {
    std::int32_t width = 0;
    std::int32_t height = 0;           // as stored: positive for a bottom-up file, negative for top-down
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t stride = 0;          // bytes per pixel row, padded to a multiple of 4
    std::unique_ptr<std::uint8_t[]> pixels;  // |height| rows of stride bytes, top row first
    // The colour table, 256 entries of red + green * 256 + blue * 65536; entries the file lacks are 0.
    std::unique_ptr<std::uint32_t[]> palette;
    // The same 256 colours as RGB565 pixels once ConvertPaletteTo565 has run (palette is then null).
    std::unique_ptr<std::uint16_t[]> palette565;
};

inline constexpr int bmpLoaded = 1;
inline constexpr int bmpRefused = -2;

// Largest picture accepted, so that a hostile header cannot ask for a huge buffer.
inline constexpr std::int32_t maxBmpDimension = 16384;
inline constexpr std::int64_t maxBmpPixelBytes = 16 * 1024 * 1024;

// Reads the "BMP" resource `name` into image (replacing what it held). Returns bmpLoaded, or
// bmpRefused with an all-zero image when the resource is missing, shorter than its two headers, or
// its header is not one we read.
// Colours and pixels past the resource's end are zero.
int LoadBmpResource(std::string_view name, BmpImage& image);

// The same decoder over bytes in memory (a BMP file's whole content).
int DecodeBmp(std::span<const std::uint8_t> bytes, BmpImage& image);

// Releases the buffers and zeroes every field.
void FreeBmpImage(BmpImage& image);

// Replaces the colour table by 256 RGB565 pixels through the pixel tables; does nothing without one.
void ConvertPaletteTo565(BmpImage& image);

}  // namespace vorlane
