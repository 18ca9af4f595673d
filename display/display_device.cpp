/*
 * Sets up a drawing target for a window and puts it on screen: Create picks windowed or
 * full-screen set-up, each making a primary surface and a back surface of the requested size. Full
 * screen copies the back surface onto the primary, with a palette of ramps at 8 bits per pixel.
 * Windowed stretches it onto a primary clipped to the client area. Present and ShowPrimary show
 * the result, and Release drops every object.
 */
#include "display/display_device.h"

#include <algorithm>

#include "display/palette_ramps.h"

namespace vorlane {

DisplayDevice::~DisplayDevice() = default;

bool DisplayDevice::Create(platform::Window* newWindow, std::int32_t newWidth, std::int32_t newHeight,
                           std::int32_t newBitsPerPixel, bool newWindowed) {
    window = newWindow;
    width = newWidth;
    height = newHeight;
    windowed = newWindowed;
    // Windowed mode reads its depth from the display later in CreateWindowed, so -1 marks it
    // unknown until then.
    bitsPerPixel = windowed ? -1 : newBitsPerPixel;
    if (window == nullptr) return false;
    directDraw = platform::Display::Create(*window);
    if (directDraw == nullptr) return false;
    if (windowed ? CreateWindowed() : CreateFullScreen()) return true;
    // A half-finished set-up is released so that no surface is left without the others.
    Release();
    return false;
}

bool DisplayDevice::CreateFullScreen() {
    if (!directDraw->SetFullScreenMode(width, height, bitsPerPixel)) return false;
    primary = directDraw->CreatePrimarySurface();
    surface = directDraw->CreateSurface(width, height);
    if (primary == nullptr || surface == nullptr) return false;
    if (bitsPerPixel == 8) {
        paletteEntries = {};
        FillPaletteRamps(paletteEntries);
        palette = std::make_shared<platform::Palette>(paletteEntries);
        primary->SetPalette(palette);
    }
    primary->Fill(0);
    Clear();
    return true;
}

bool DisplayDevice::CreateWindowed() {
    if (!directDraw->SetWindowedMode(width, height)) return false;
    primary = directDraw->CreatePrimarySurface();
    if (primary == nullptr) return false;
    // Presenting never draws outside the window.
    const platform::Rect client{0, 0, width, height};
    clipper = std::make_shared<platform::Clipper>();
    clipper->SetClipList({&client, 1}, client);
    primary->SetClipper(clipper);
    bitsPerPixel = directDraw->BitsPerPixel();
    surface = directDraw->CreateSurface(width, height);
    if (surface == nullptr) return false;
    Clear();
    return true;
}

bool DisplayDevice::SetClipRects(std::span<const platform::Rect> rectangles) {
    if (directDraw == nullptr || surface == nullptr) return false;
    clipper = std::make_shared<platform::Clipper>();
    clipper->SetClipList(rectangles, ClipListBound(rectangles));
    surface->SetClipper(clipper);
    return true;
}

bool DisplayDevice::Present() {
    if (directDraw == nullptr || primary == nullptr || surface == nullptr) return false;
    if (windowed) {
        // The back buffer is stretched over the client area; a refused copy shows the last one.
        surface->Blit(*primary, primary->Bounds(), {0, 0, width, height}, false);
        return ShowPrimary();
    }
    // While a lock is held (lockBits set), full screen refuses to present rather than copy the
    // surface.
    if (lockBits != nullptr) return false;
    if (!primary->CopyFrom(*surface)) return false;
    return ShowPrimary();
}

bool DisplayDevice::ShowPrimary() {
    if (directDraw->Show(*primary) == platform::ShowResult::Shown) return true;
    // A failed show is retried once after Restore; a second failure returns false.
    return directDraw->Restore() && directDraw->Show(*primary) == platform::ShowResult::Shown;
}

bool DisplayDevice::Release() {
    palette.reset();
    clipper.reset();
    primary.reset();
    surface.reset();
    directDraw.reset();
    lockBits = nullptr;
    lockPitch = 0;
    return true;
}

platform::Rect ClipListBound(std::span<const platform::Rect> rectangles) {
    // The bound starts inverted so the first rectangle replaces it: {0,0,10,10} and {5,-2,20,8}
    // give {0,-2,20,10}. An empty list returns the inverted start unchanged.
    platform::Rect bound{64000, 64000, -64000, -64000};
    for (const platform::Rect& r : rectangles) {
        bound.left = std::min(bound.left, r.left);
        bound.top = std::min(bound.top, r.top);
        bound.right = std::max(bound.right, r.right);
        bound.bottom = std::max(bound.bottom, r.bottom);
    }
    return bound;
}

}  // namespace vorlane
