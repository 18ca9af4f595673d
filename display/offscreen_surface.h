#pragma once
// A surface that is drawn into and blitted from but never shown directly. It always carries the
// source colour key 0, so its black pixels are skipped by every blit from it, and it can be filled
// from a bitmap of the resources (or a BMP file).

#include <cstdint>
#include <string_view>

#include "display/surface_base.h"
#include "platform/bitmap.h"
#include "platform/display.h"

namespace vorlane {

class OffscreenSurface : public SurfaceBase {
public:
    ~OffscreenSurface() override;

    // Makes the surface, width x height, through the display's directDraw; rows are exactly
    // width * 2 bytes apart. False (and no surface) on failure.
    bool Create(platform::Display* directDraw, std::int32_t width, std::int32_t height);

    // Makes the surface at the size of bitmap name (a resource number, else a file path) and
    // copies the bitmap into it. False when there is no such bitmap: the surface, if any, is kept
    // as it was (a caller that must not show an old picture releases it first).
    bool LoadBitmap(platform::Display* directDraw, std::string_view name);

    // Copies bitmap name, scaled on loading to width x height (0 keeps a side as stored), over the
    // whole existing surface. False, the surface unchanged, when there is no such bitmap.
    bool UploadBitmap(std::string_view name, std::int32_t width, std::int32_t height);

    // Stretches the part of bitmap at (x, y) of dx x dy (0: the bitmap's full width or height)
    // over the whole surface, colours reduced to RGB565. False without bitmap or surface, or while
    // the surface is locked.
    bool CopyBitmap(const platform::Bitmap* bitmap, std::int32_t x, std::int32_t y, std::int32_t dx,
                    std::int32_t dy);

    // Gives up the surface and its palette; a second call does nothing.
    bool Release();
};

}  // namespace vorlane
