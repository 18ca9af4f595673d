#pragma once
// Pictures saved as PNG: frames of the display, and reading them back.

#include <optional>
#include <string>

#include "platform/bitmap.h"
#include "platform/surface.h"

namespace vorlane::platform {

// Writes the surface as an 8-bit RGB PNG, widening each RGB565 component by repeating its top
// bits (so 31 of 31 becomes 255). False, with the reason in error, when the file cannot be written.
bool WritePng(const std::string& path, const Surface& image, std::string& error);

// Reads a PNG as 0x00RRGGBB pixels; nothing when it cannot be read.
std::optional<Bitmap> ReadPng(const std::string& path);

}  // namespace vorlane::platform
