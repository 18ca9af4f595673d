#pragma once
// Writes PNG files in memory without a compression library (deflate's stored blocks), for the
// picture fixtures of the tests and the fuzz seeds: readers are checked against a second,
// independent encoder.

#include <cstdint>
#include <span>
#include <vector>

namespace vorlane::imaging {

enum class PngColour : std::uint8_t { Rgb = 2, Rgba = 6 };

// An 8-bit-per-channel PNG; pixels are width x height x (3 or 4) bytes, top row first.
std::vector<std::uint8_t> EncodePng(int width, int height, PngColour colour, std::span<const std::uint8_t> pixels);

// The CRC-32 a PNG chunk ends with, over the chunk's type and data.
std::uint32_t PngCrc(std::span<const std::uint8_t> bytes);

}  // namespace vorlane::imaging
