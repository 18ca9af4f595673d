/*
 * Intersects by taking the inner edge on each side; rectangles that do not meet come out with
 * right <= left or bottom <= top, which IsEmpty reports.
 */
#include "platform/rect.h"

#include <algorithm>

namespace vorlane::platform {

Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

}  // namespace vorlane::platform
