/*
 * Cuts the requested area to both surfaces, then locks them and passes the start pointers and
 * pixel strides to BlendPixels. The destination is locked only after the source lock succeeded,
 * and the source is unlocked on every path that locked it.
 */
#include "effects/blend_surfaces.h"

#include <algorithm>
#include <cstddef>

#include "effects/blend_kernels.h"

namespace vorlane {
namespace {

// The blended area: where it starts in each surface and its size, all within both surfaces.
struct BlendArea {
    std::int64_t sourceX, sourceY, destinationX, destinationY, width, height;
};

// Cuts one axis of the area to [0, sourceSize) in the source and [0, destinationSize) in the
// destination, moving both starts together.
void CutAxis(std::int64_t& sourceStart, std::int64_t& destinationStart, std::int64_t& size,
             std::int64_t sourceSize, std::int64_t destinationSize) {
    // before is how far either start lies below zero, and both starts move up by it so the two
    // areas stay aligned. Source start -5, destination start 3 and size 20 give before 5, starts 0
    // and 8, and size 15.
    const std::int64_t before = std::max({std::int64_t{0}, -sourceStart, -destinationStart});
    sourceStart += before;
    destinationStart += before;
    size -= before;
    // This cut keeps either area from running past its surface's far edge. A zero or negative
    // result means there is nothing to blend.
    size = std::min({size, sourceSize - sourceStart, destinationSize - destinationStart});
}

BlendArea CutToSurfaces(const platform::Rect& sourceRect, const platform::Rect& destRect,
                        const SurfaceBase& source, const SurfaceBase& destination) {
    // Sizes are taken in 64 bits, so right - left cannot overflow for any 32-bit rectangle.
    BlendArea area{sourceRect.left, sourceRect.top, destRect.left, destRect.top,
                   std::int64_t{sourceRect.right} - sourceRect.left, std::int64_t{sourceRect.bottom} - sourceRect.top};
    CutAxis(area.sourceX, area.destinationX, area.width, source.width, destination.width);
    CutAxis(area.sourceY, area.destinationY, area.height, source.height, destination.height);
    return area;
}

}  // namespace

void BlendSurfaces(SurfaceBase& source, SurfaceBase& destination, platform::Rect sourceRect,
                   platform::Rect destRect, int alpha, std::uint16_t key) {
    const unsigned weight = ClampBlendAlpha(alpha);
    const BlendArea area = CutToSurfaces(sourceRect, destRect, source, destination);
    if (area.width <= 0 || area.height <= 0) return;

    std::uint16_t* sourcePixels = source.Lock();
    if (sourcePixels == nullptr) return;
    // lockPitch counts bytes and the kernels count 2-byte pixels, hence the halving.
    const std::ptrdiff_t sourceStride = source.lockPitch / 2;
    std::uint16_t* destinationPixels = destination.Lock();
    if (destinationPixels == nullptr) {
        source.Unlock();
        return;
    }
    const std::ptrdiff_t destinationStride = destination.lockPitch / 2;

    BlendPixels(sourcePixels + area.sourceY * sourceStride + area.sourceX, sourceStride,
                destinationPixels + area.destinationY * destinationStride + area.destinationX, destinationStride,
                static_cast<int>(area.width), static_cast<int>(area.height), weight, key);

    source.Unlock();
    destination.Unlock();
}

}  // namespace vorlane
