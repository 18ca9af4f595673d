#pragma once
// Reduces a true-colour picture to a palette of at most 256 colours by median cut: either on black
// (pure black kept as entry 0, for pictures whose black is see-through) or off black (no entry is
// pure black, for pictures that must have no see-through pixel).

#include <span>
#include <vector>

#include "imaging/bmp_writer.h"

namespace vorlane::imaging {

struct IndexedImage {
    std::vector<Rgb> palette;          // at most maxColours entries
    std::vector<std::uint8_t> pixels;  // one index per input pixel
};

// Median cut over the non-black colours, then nearest entry per pixel; entry 0 is black and pure
// black maps to it, no other entry is black.
IndexedImage QuantizeOnBlack(std::span<const Rgb> pixels, int maxColours);

// Median cut over every colour, black included, then nearest entry per pixel; no entry is pure
// black (a box whose mean would be is lifted to blue 1 of 255). Pictures of at most maxColours
// colours, none black, keep them exactly.
IndexedImage QuantizeOffBlack(std::span<const Rgb> pixels, int maxColours);

}  // namespace vorlane::imaging
