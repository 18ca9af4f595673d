#pragma once
// Resizes a true-colour picture: every new pixel is the mean of the old picture's area it covers,
// weighed by how much of each old pixel lies inside (so shrinking smooths, enlarging repeats).

#include <span>
#include <vector>

#include "imaging/bmp_writer.h"

namespace vorlane::imaging {

// pixels holds width x height colours, top row first; the result newWidth x newHeight. All four
// sides must be at least 1; width x height x newWidth x newHeight x 255 must fit in 64 bits.
std::vector<Rgb> ScaleByArea(std::span<const Rgb> pixels, int width, int height, int newWidth, int newHeight);

}  // namespace vorlane::imaging
