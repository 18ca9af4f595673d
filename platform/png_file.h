#pragma once
// Pictures saved as PNG: frames of the display and reading them back, and decoding the kit's PNGs.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/bitmap.h"
#include "platform/surface.h"

namespace vorlane::platform {

// Writes the surface as an 8-bit RGB PNG, widening each RGB565 component by repeating its top
// bits (so 31 of 31 becomes 255). False, with the reason in error, when the file cannot be written.
bool WritePng(const std::string& path, const Surface& image, std::string& error);

// Reads a PNG as 0x00RRGGBB pixels; nothing when it cannot be read.
std::optional<Bitmap> ReadPng(const std::string& path);

// The same from a PNG file's bytes, transparent parts laid over black; nothing when they are not a
// PNG, are damaged or larger than maxBitmapPixels, with what is wrong in reason when given ("a
// damaged PNG: ...", to follow the file's name and a colon).
std::optional<Bitmap> DecodePng(std::span<const std::uint8_t> bytes, std::string* reason = nullptr);

}  // namespace vorlane::platform
