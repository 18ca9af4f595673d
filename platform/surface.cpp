/*
 * Implements Surface over a flat vector of RGB565 pixels, row by row, with a stride of width. Lock
 * hands the buffer out once, and until Unlock the Fill, Blit, CopyFrom and DrawText calls on that
 * surface refuse. Blit checks both rectangles, then copies either the whole target rectangle or,
 * when the target has a clipper, each part of it that lies inside a clip rectangle. CopyRegion
 * maps each target pixel back to a source pixel by integer scaling and leaves target pixels alone
 * where the source pixel falls in the colour key's range.
 */
#include "platform/surface.h"

#include <algorithm>
#include <cassert>

#include "platform/font.h"

namespace vorlane::platform {
namespace {

bool Contains(const Rect& outer, const Rect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Index into the source along one axis for a target offset, when size source pixels are
// stretched over stretch target pixels.
std::int32_t SourceOffset(std::int32_t targetOffset, std::int32_t source, std::int32_t stretch) {
    // Floors offset times source over stretch: 5 source pixels over 10 target pixels give source
    // offsets 0, 0, 1, 1, 2 and so on. The product is taken in 64 bits, and equal sizes skip the
    // arithmetic.
    if (source == stretch) return targetOffset;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(targetOffset) * source / stretch);
}

}  // namespace

Surface::Surface(int width, int height, int bitsPerPixel)
    : width(width),
      height(height),
      bitsPerPixel(bitsPerPixel),
      pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    // Checked only when asserts are compiled in; the vector is already sized by then, with every
    // pixel zero.
    assert(IsAllowedSize(width, height));
}

std::uint16_t* Surface::Lock() {
    // Only one pointer is handed out until Unlock; a second Lock gets null.
    if (locked) return nullptr;
    locked = true;
    return pixels.data();
}

bool Surface::Unlock() {
    // False for an Unlock without a matching Lock.
    if (!locked) return false;
    locked = false;
    return true;
}

bool Surface::Fill(std::uint16_t colour) {
    if (locked) return false;
    std::fill(pixels.begin(), pixels.end(), colour);
    return true;
}

bool Surface::Blit(Surface& target, const Rect& targetRect, const Rect& sourceRect,
                   bool keyed) const {
    // A surface is never blitted onto itself, and a locked surface on either side refuses, so
    // source and target rows never alias.
    if (locked || target.locked || &target == this) return false;
    if (targetRect.IsEmpty() || sourceRect.IsEmpty()) return false;
    // The source rectangle is never clipped: it must lie wholly inside the source surface.
    if (!Contains(Bounds(), sourceRect)) return false;
    if (target.clipper == nullptr) {
        // Without a clipper, a target rectangle that sticks out of the surface is refused rather
        // than trimmed.
        if (!Contains(target.Bounds(), targetRect)) return false;
        CopyRegion(target, targetRect, targetRect, sourceRect, keyed);
        return true;
    }
    // With a clipper, the target rectangle may stick out of the surface; only the parts inside
    // both the surface and a clip rectangle are drawn. True is returned even when none is.
    const Rect reach = Intersect(targetRect, target.Bounds());
    for (const Rect& clip : target.clipper->Rectangles()) {
        const Rect region = Intersect(reach, clip);
        if (!region.IsEmpty()) CopyRegion(target, region, targetRect, sourceRect, keyed);
    }
    return true;
}

// Copies the part region of targetRect, taking each target pixel from the source pixel that the
// stretch maps onto it.
void Surface::CopyRegion(Surface& target, const Rect& region, const Rect& targetRect,
                         const Rect& sourceRect, bool keyed) const {
    // A keyed blit from a surface without a colour key copies every pixel.
    const bool useKey = keyed && colourKey.has_value();
    const std::uint16_t keyLow = useKey ? colourKey->low : 0;
    const std::uint16_t keyHigh = useKey ? colourKey->high : 0;
    for (std::int32_t y = region.top; y < region.bottom; ++y) {
        const std::int32_t sourceY =
            sourceRect.top + SourceOffset(y - targetRect.top, sourceRect.Height(), targetRect.Height());
        const std::uint16_t* sourceRow = pixels.data() + static_cast<std::size_t>(sourceY) * width;
        std::uint16_t* targetRow = target.pixels.data() + static_cast<std::size_t>(y) * target.width;
        // Decided row by row on width alone: with equal widths but different heights, rows are
        // still picked by vertical stretching and then copied straight.
        if (sourceRect.Width() == targetRect.Width()) {
            // Unstretched, the common case: walk both rows side by side.
            const std::int32_t shift = sourceRect.left - targetRect.left;
            for (std::int32_t x = region.left; x < region.right; ++x) {
                const std::uint16_t pixel = sourceRow[x + shift];
                // Pixels from keyLow to keyHigh inclusive leave the target as it was.
                if (!useKey || pixel < keyLow || pixel > keyHigh) targetRow[x] = pixel;
            }
            continue;
        }
        for (std::int32_t x = region.left; x < region.right; ++x) {
            const std::int32_t sourceX =
                sourceRect.left + SourceOffset(x - targetRect.left, sourceRect.Width(), targetRect.Width());
            const std::uint16_t pixel = sourceRow[sourceX];
            if (!useKey || pixel < keyLow || pixel > keyHigh) targetRow[x] = pixel;
        }
    }
}

bool Surface::CopyFrom(const Surface& source) {
    // Both sides must match; bitsPerPixel is not compared.
    if (locked || source.locked || source.width != width || source.height != height) return false;
    pixels = source.pixels;
    return true;
}

bool Surface::DrawText(std::string_view text, int x, int y, std::uint16_t colour) {
    if (locked) return false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        // Cells are laid left to right, glyphWidth apart, starting at x.
        const int cellLeft = x + static_cast<int>(index) * glyphWidth;
        // Once one cell starts at or past the right edge, every later one does too.
        if (cellLeft >= width) break;
        // Cells wholly left of the surface are skipped without being drawn.
        if (cellLeft + glyphWidth <= 0) continue;
        const auto character = static_cast<unsigned char>(text[index]);
        for (int row = 0; row < glyphHeight; ++row) {
            const int pixelY = y + row;
            if (pixelY < 0 || pixelY >= height) continue;
            const std::uint8_t bits = GlyphRow(character, row);
            for (int column = 0; column < glyphWidth; ++column) {
                const int pixelX = cellLeft + column;
                // Column 0 is the byte's high bit. Only set bits are drawn, so the rest of the
                // cell keeps what was there and the text has no background.
                if ((bits & (0x80 >> column)) == 0 || pixelX < 0 || pixelX >= width) continue;
                pixels[static_cast<std::size_t>(pixelY) * width + pixelX] = colour;
            }
        }
    }
    return true;
}

}  // namespace vorlane::platform
