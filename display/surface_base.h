#pragma once
// One drawing surface: lock for direct RGB565 pixel access, fill, keyed stretch blit onto another
// surface and text output. DisplayDevice and OffscreenSurface derive from it; for the device,
// every operation acts on its back buffer.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/clipper.h"
#include "platform/palette.h"
#include "platform/surface.h"

namespace vorlane {

class SurfaceBase {
public:
    SurfaceBase() = default;
    virtual ~SurfaceBase();
    SurfaceBase(const SurfaceBase&) = delete;
    SurfaceBase& operator=(const SurfaceBase&) = delete;

    // The first pixel, the pitch then in lockPitch; null on failure. A locked surface returns its
    // pointer again without locking twice.
    std::uint16_t* Lock();
    // False when the surface was not locked (or the platform refused).
    bool Unlock();
    // Fill the whole surface with pixel value 0, or with colour (a pixel value in RGB565).
    bool Clear();
    bool Fill(std::uint32_t colour);
    // Copies (sx, sy, sw x sh) of this surface onto (dx, dy, dw x dh) of destination, stretching
    // when the sizes differ and skipping pixels in this surface's colour key. False on failure.
    bool BltTo(SurfaceBase& destination, std::int32_t dx, std::int32_t dy, std::int32_t dw,
               std::int32_t dh, std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh);
    // Writes text with its top-left corner at (x, y) in the GDI colour value colour (0x00BBGGRR),
    // the background left as it is. False when the surface cannot take text (none, or locked).
    bool DrawText(std::string_view text, std::int32_t x, std::int32_t y, std::uint32_t colour);

    std::unique_ptr<platform::Surface> surface;     // for DisplayDevice: its back buffer
    std::shared_ptr<platform::Clipper> clipper;     // made by DisplayDevice::SetClipRects
    std::shared_ptr<platform::Palette> palette;     // only for 8-bit surfaces
    platform::PaletteEntries paletteEntries{};
    std::int32_t lockPitch = 0;                     // bytes from row to row while locked, else 0
    std::uint16_t* lockBits = nullptr;              // non-null exactly while locked
    std::int32_t bitsPerPixel = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The RGB565 pixel of a GDI colour value, keeping the top 5/6/5 bits of red, green and blue.
std::uint16_t PixelFromColorRef(std::uint32_t colour);

}  // namespace vorlane
