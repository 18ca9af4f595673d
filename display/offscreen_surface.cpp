/*
 * Builds and fills an off-screen surface. Create makes the platform surface through the display,
 * gives an 8-bit surface the ramp palette and sets colour key 0. LoadBitmap sizes the surface to
 * the bitmap before copying it in, while UploadBitmap and CopyBitmap write into the surface
 * already made. Release drops the surface and palette and clears the lock state.
 */
#include "display/offscreen_surface.h"

#include <optional>

#include "display/palette_ramps.h"

namespace vorlane {

OffscreenSurface::~OffscreenSurface() = default;

bool OffscreenSurface::Create(platform::Display* directDraw, std::int32_t newWidth, std::int32_t newHeight) {
    width = newWidth;
    height = newHeight;
    if (directDraw == nullptr) return false;
    surface = directDraw->CreateSurface(width, height);
    if (surface == nullptr) return false;
    // A new surface starts unlocked. Clearing an old lock pointer stops Lock from handing back a
    // pointer into the surface that was replaced.
    lockBits = nullptr;
    lockPitch = 0;
    bitsPerPixel = surface->BitsPerPixel();
    if (bitsPerPixel == 8) {
        paletteEntries = {};
        FillPaletteRamps(paletteEntries);
        palette = std::make_shared<platform::Palette>(paletteEntries);
        surface->SetPalette(palette);
    }
    surface->SetColourKey(platform::ColourKey{0, 0});
    return true;
}

bool OffscreenSurface::LoadBitmap(platform::Display* directDraw, std::string_view name) {
    std::optional<platform::Bitmap> bitmap = platform::LoadBitmap(name, 0, 0);
    if (!bitmap) return false;
    // A surface that cannot be made leaves the copy below nothing to do.
    Create(directDraw, bitmap->width, bitmap->height);
    CopyBitmap(&*bitmap, 0, 0, 0, 0);
    return true;
}

bool OffscreenSurface::UploadBitmap(std::string_view name, std::int32_t newWidth, std::int32_t newHeight) {
    std::optional<platform::Bitmap> bitmap = platform::LoadBitmap(name, newWidth, newHeight);
    if (!bitmap) return false;
    CopyBitmap(&*bitmap, 0, 0, 0, 0);
    return true;
}

bool OffscreenSurface::CopyBitmap(const platform::Bitmap* bitmap, std::int32_t x, std::int32_t y,
                                  std::int32_t dx, std::int32_t dy) {
    if (bitmap == nullptr || surface == nullptr) return false;
    // Zero means the whole side, so CopyBitmap(b, 0, 0, 0, 0) on a 320x200 bitmap takes the source
    // rectangle (0, 0, 320, 200).
    if (dx == 0) dx = bitmap->width;
    if (dy == 0) dy = bitmap->height;
    return platform::StretchCopy(*bitmap, {x, y, x + dx, y + dy}, *surface);
}

bool OffscreenSurface::Release() {
    surface.reset();
    palette.reset();
    lockBits = nullptr;
    lockPitch = 0;
    return true;
}

}  // namespace vorlane
