#pragma once
// Reduces a true-colour picture on black to a palette, keeping pure black as entry 0.

#include <span>
#include <vector>

#include "imaging/bmp_writer.h"

namespace vorlane::imaging {

struct IndexedImage {
    std::vector<Rgb> palette;           // entry 0 is black; at most maxColours entries
    std::vector<std::uint8_t> pixels;   // one index per input pixel
};

// Median cut over the non-black colours, then nearest entry per pixel; pure black maps to 0.
IndexedImage QuantizeOnBlack(std::span<const Rgb> pixels, int maxColours);

}  // namespace vorlane::imaging
