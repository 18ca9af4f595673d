#pragma once
// A clip list for blits onto a surface: only the parts of the target that lie inside one of its
// rectangles (and inside the surface) are drawn; the rest of the blit is cut away.

#include <span>
#include <vector>

#include "platform/rect.h"

namespace vorlane::platform {

class Clipper {
public:
    // Replaces the list. bound is the rectangle that covers every one of them, as worked out by
    // the caller; it is kept with the list and does not widen it.
    void SetClipList(std::span<const Rect> rectangles, const Rect& bound);

    std::span<const Rect> Rectangles() const { return rectangles; }
    const Rect& Bound() const { return bound; }

private:
    std::vector<Rect> rectangles;
    Rect bound;
};

}  // namespace vorlane::platform
