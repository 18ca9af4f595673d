/*
 * Stores a copy of the given clip list and the caller's bound, replacing any earlier list.
 */
#include "platform/clipper.h"

namespace vorlane::platform {

void Clipper::SetClipList(std::span<const Rect> newRectangles, const Rect& newBound) {
    rectangles.assign(newRectangles.begin(), newRectangles.end());
    bound = newBound;
}

}  // namespace vorlane::platform
