#pragma once
// A rectangle of pixels: left and top inclusive, right and bottom exclusive.

#include <cstdint>

namespace vorlane::platform {

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const Rect&) const = default;
};

// The part that both rectangles cover; empty when they do not meet.
Rect Intersect(const Rect& a, const Rect& b);

}  // namespace vorlane::platform
