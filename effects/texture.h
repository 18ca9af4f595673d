#pragma once
// The warp's texture: a 256 x 256 8-bit picture with an RGB565 palette, loaded once at set-up.

#include <string_view>

#include "effects/bmp_image.h"

namespace vorlane {

inline constexpr int textureSize = 256;

// Empty until LoadTexture succeeds; the warp reads its pixels and palette565.
extern BmpImage textureImage;

// True for what the warp can sample: a 256 x 256 8-bit picture with a colour table.
bool IsWarpTexture(const BmpImage& image);

// Loads the "BMP" resource `name` into textureImage and converts its palette to RGB565. Anything but
// a 256 x 256 8-bit picture with a palette leaves textureImage empty, since the warp samples exactly that.
void LoadTexture(std::string_view name);

}  // namespace vorlane
