#pragma once
// Lays a rectangle of one RGB565 surface translucently over another, skipping source pixels equal
// to a key colour.

#include <cstdint>

#include "display/surface_base.h"
#include "platform/rect.h"

namespace vorlane {

// Mixes sourceRect of source into destination at (destRect.left, destRect.top) with the source's
// weight alpha/256 (taken as 16 unsigned bits, limited to 256); destRect's right and bottom are not
// used. The area is cut to both surfaces, so nothing outside them is touched; an empty area, or a
// surface that cannot be locked, leaves everything as it was.
void BlendSurfaces(SurfaceBase& source, SurfaceBase& destination, platform::Rect sourceRect,
                   platform::Rect destRect, int alpha, std::uint16_t key);

}  // namespace vorlane
