#pragma once
// Writes BMP files in memory: the art generators' output, the kit's converted pictures and the
// picture fixtures of the tests.

#include <cstdint>
#include <span>
#include <vector>

namespace vorlane::imaging {

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// Every header field a reader may look at, written as given (so tests can build odd files too).
struct BmpFile {
    std::uint16_t type = 0x4D42;  // "BM"
    std::int32_t width = 0;
    std::int32_t height = 0;      // positive: rows stored bottom-up
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 8;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::vector<Rgb> colourTable;        // stored as blue, green, red, 0 right after the 40-byte header
    std::vector<std::uint8_t> pixelData;  // stored as is after the colour table
};

std::vector<std::uint8_t> EncodeBmp(const BmpFile& file);

// Bytes per stored row: padded to a multiple of 4.
std::size_t BmpStride(int width, int bitCount);

// A standard bottom-up 8-bit file; pixels are width x height indices, top row first.
std::vector<std::uint8_t> EncodeIndexedBmp(int width, int height, std::span<const Rgb> palette,
                                           std::span<const std::uint8_t> pixels);

// A standard bottom-up 24-bit file; pixels are width x height colours, top row first.
std::vector<std::uint8_t> EncodeRgbBmp(int width, int height, std::span<const Rgb> pixels);

}  // namespace vorlane::imaging
