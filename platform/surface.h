#pragma once
// A software drawing surface of RGB565 pixels, rows exactly width * 2 bytes apart. It can be locked
// for direct pixel access, filled, blitted from (stretched, with a source colour key) and written
// on with the built-in font. While locked it refuses every other drawing operation.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/clipper.h"
#include "platform/palette.h"
#include "platform/rect.h"

namespace vorlane::platform {

// Source pixels from low to high (inclusive) are not copied by a keyed blit.
struct ColourKey {
    std::uint16_t low = 0;
    std::uint16_t high = 0;
};

class Surface {
public:
    // Largest side a surface may have.
    static constexpr int maxSide = 16384;
    // Both sides within 1..maxSide.
    static constexpr bool IsAllowedSize(int width, int height) {
        return width >= 1 && width <= maxSide && height >= 1 && height <= maxSide;
    }

    // width and height must lie in 1..maxSide. bitsPerPixel is the depth reported for the
    // surface (that of the display mode it was made for); the pixels are RGB565 regardless.
    Surface(int width, int height, int bitsPerPixel);

    int Width() const { return width; }
    int Height() const { return height; }
    int Pitch() const { return width * 2; }  // bytes from one row to the next
    int BitsPerPixel() const { return bitsPerPixel; }
    Rect Bounds() const { return {0, 0, width, height}; }

    // The first pixel; null when the surface is already locked (locks do not nest).
    std::uint16_t* Lock();
    // False when the surface was not locked.
    bool Unlock();
    bool IsLocked() const { return locked; }

    // Every pixel, row after row; for showing and saving the surface, not for drawing on it.
    std::span<const std::uint16_t> Pixels() const { return pixels; }

    // Sets every pixel to colour; false (and nothing drawn) while locked.
    bool Fill(std::uint16_t colour);

    // Copies sourceRect of this surface onto targetRect of target, stretching when the sizes
    // differ; keyed skips source pixels inside this surface's colour key. A target rectangle
    // reaching past the target is cut to the target's clip list when it has one and refused
    // otherwise; a source rectangle must lie inside this surface. False when refused.
    bool Blit(Surface& target, const Rect& targetRect, const Rect& sourceRect, bool keyed) const;

    // Copies every pixel of a surface of the same size (the flip of a flipping pair).
    bool CopyFrom(const Surface& source);

    // Writes text in the built-in font with its top-left corner at (x, y), leaving the pixels
    // between the strokes as they are; cut to the surface. False while locked.
    bool DrawText(std::string_view text, int x, int y, std::uint16_t colour);

    void SetColourKey(std::optional<ColourKey> key) { colourKey = key; }
    std::optional<ColourKey> GetColourKey() const { return colourKey; }

    void SetClipper(std::shared_ptr<const Clipper> newClipper) { clipper = std::move(newClipper); }
    const Clipper* GetClipper() const { return clipper.get(); }

    void SetPalette(std::shared_ptr<const Palette> newPalette) { palette = std::move(newPalette); }
    const Palette* GetPalette() const { return palette.get(); }

private:
    void CopyRegion(Surface& target, const Rect& region, const Rect& targetRect,
                    const Rect& sourceRect, bool keyed) const;

    int width;
    int height;
    int bitsPerPixel;
    std::vector<std::uint16_t> pixels;
    bool locked = false;
    std::optional<ColourKey> colourKey;
    std::shared_ptr<const Clipper> clipper;
    std::shared_ptr<const Palette> palette;
};

}  // namespace vorlane::platform
