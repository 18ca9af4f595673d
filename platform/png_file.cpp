/*
 * Converts between Surface pixels, Bitmap and libpng's simplified png_image API. WritePng widens
 * each RGB565 pixel into a packed 8-bit RGB buffer and hands it to libpng. ReadPng and DecodePng
 * ask libpng to convert whatever the file holds to 8-bit RGB, from a path or from memory, and
 * FromRgb packs each three bytes into one 0x00RRGGBB pixel. Only DecodePng checks the image size
 * before allocating and reports why it refused.
 */
#include "platform/png_file.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace vorlane::platform {
namespace {

// Repeats the top bits in the low ones, so the ends of the range map to the ends: 5-bit 31 gives
// 248|7 = 255 and 16 gives 128|4 = 132; for 6 bits, 63 gives 252|3 = 255.
std::uint8_t Widen5(std::uint32_t value) { return static_cast<std::uint8_t>(value << 3 | value >> 2); }
std::uint8_t Widen6(std::uint32_t value) { return static_cast<std::uint8_t>(value << 2 | value >> 4); }

Bitmap FromRgb(const png_image& png, const std::vector<std::uint8_t>& rgb) {
    Bitmap picture{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height);
    // The loop stops before any incomplete trailing triple; a buffer sized by PNG_IMAGE_SIZE for
    // RGB holds width*height whole triples.
    for (std::size_t at = 0; at + 2 < rgb.size(); at += 3) {
        picture.pixels.push_back(std::uint32_t{rgb[at]} << 16 | std::uint32_t{rgb[at + 1]} << 8 | rgb[at + 2]);
    }
    return picture;
}

}  // namespace

bool WritePng(const std::string& path, const Surface& image, std::string& error) {
    // Three bytes per pixel with rows packed and no padding, matching the row stride of 0 passed
    // to libpng below.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.Width()) * image.Height() * 3);
    std::size_t at = 0;
    for (std::uint16_t pixel : image.Pixels()) {
        // Red is the top five bits, green the middle six and blue the low five, so 0xF800 becomes
        // 255, 0, 0.
        rgb[at++] = Widen5(pixel >> 11);
        rgb[at++] = Widen6(pixel >> 5 & 0x3F);
        rgb[at++] = Widen5(pixel & 0x1F);
    }
    png_image png;
    // The simplified API needs a zeroed png_image with only the version set before the first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.Width());
    png.height = static_cast<png_uint_32>(image.Height());
    png.format = PNG_FORMAT_RGB;
    // A row stride of 0 lets libpng take width times three bytes as each row's length.
    if (png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
        error = "cannot write " + path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

std::optional<Bitmap> ReadPng(const std::string& path) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return std::nullopt;
    // Set after the header is read and before the buffer is sized, so libpng converts any colour
    // type and depth to 8-bit RGB.
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return std::nullopt;
    }
    return FromRgb(png, rgb);
}

std::optional<Bitmap> DecodePng(std::span<const std::uint8_t> bytes, std::string* reason) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    // Every refusal frees libpng's read state and passes the reason on only when the caller gave a
    // place for it.
    const auto refuse = [&](const std::string& why) -> std::optional<Bitmap> {
        if (reason != nullptr) *reason = why;
        png_image_free(&png);
        return std::nullopt;
    };
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
        return refuse(std::string("not a readable PNG: ") + png.message);
    }
    // Checked before the buffer is allocated, so a header claiming huge sides never reaches the
    // allocation; the product is taken in 64 bits so width times height cannot overflow.
    if (png.width < 1 || png.width > Surface::maxSide || png.height < 1 || png.height > Surface::maxSide ||
        std::uint64_t{png.width} * png.height > maxBitmapPixels) {
        return refuse(std::to_string(png.width) + "x" + std::to_string(png.height) + "; " + SizeLimitText());
    }
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    // Without a background colour, transparent parts are laid over black.
    if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0) {
        return refuse(std::string("a damaged PNG: ") + png.message);
    }
    return FromRgb(png, rgb);
}

}  // namespace vorlane::platform
