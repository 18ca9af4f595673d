#pragma once
// Pictures for surfaces: BMP files from the resources (type "BITMAP", named by number) or from
// disk, and the stretched copy of a part of one into a surface.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rect.h"
#include "platform/surface.h"

namespace vorlane::platform {

// A decoded picture: pixels as 0x00RRGGBB, the top row first.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Largest picture the decoders take (sides up to Surface::maxSide), so that a header cannot ask
// for an enormous buffer.
inline constexpr std::uint64_t maxBitmapPixels = std::uint64_t{1} << 25;

// Words that follow a refused size: "20000x1; " + this.
std::string SizeLimitText();

// Decodes an uncompressed BMP file of 1, 4 or 8 bits per pixel (palettised) or 16, 24 or 32 bits
// per pixel (16 and 32 also with stored channel masks); nothing when the bytes are not such a file
// or are cut short, with what is wrong in reason when given ("cut short: ...", to follow the file's
// name and a colon).
std::optional<Bitmap> DecodeBmp(std::span<const std::uint8_t> file, std::string* reason = nullptr);

// Loads the bitmap that the resources hold as ("BITMAP", name), or failing that the BMP file at
// the path name. A non-zero width or height scales that side to it; 0 keeps the stored size.
// Nothing when neither gives a picture.
std::optional<Bitmap> LoadBitmap(std::string_view name, int width, int height);

// Keeps the top 5, 6 and 5 bits of red, green and blue.
constexpr std::uint16_t ReduceToRgb565(std::uint32_t rgb) {
    return static_cast<std::uint16_t>(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) |
                                      ((rgb >> 3) & 0x001F));
}

// Stretches the part source of the bitmap over the whole target, colours reduced to RGB565;
// parts of source outside the bitmap come out black. False (target unchanged) while the target is
// locked or when source is empty.
bool StretchCopy(const Bitmap& bitmap, const Rect& source, Surface& target);

}  // namespace vorlane::platform
