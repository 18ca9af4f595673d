/*
 * Shared surface operations over the platform surface held in surface. Lock and Unlock keep
 * lockBits and lockPitch in step with the platform's lock, while Fill and BltTo pass straight on
 * to the platform. DrawText first turns its GDI colour into RGB565 through PixelFromColorRef.
 */
#include "display/surface_base.h"

#include "platform/bitmap.h"

namespace vorlane {

SurfaceBase::~SurfaceBase() = default;

std::uint16_t* SurfaceBase::Lock() {
    // A second Lock returns the cached pointer without asking the platform again, so one Unlock
    // ends any number of Locks.
    if (lockBits != nullptr) return lockBits;
    if (surface == nullptr) return nullptr;
    std::uint16_t* pixels = surface->Lock();
    if (pixels == nullptr) return nullptr;
    lockPitch = surface->Pitch();
    lockBits = pixels;
    return lockBits;
}

bool SurfaceBase::Unlock() {
    if (lockBits == nullptr) return false;
    if (surface == nullptr || !surface->Unlock()) return false;
    lockBits = nullptr;
    lockPitch = 0;
    return true;
}

bool SurfaceBase::Clear() { return Fill(0); }

// A fill that the surface refuses (none, or locked) is not reported, as with the blitter's.
bool SurfaceBase::Fill(std::uint32_t colour) {
    if (surface != nullptr) surface->Fill(static_cast<std::uint16_t>(colour));
    return true;
}

bool SurfaceBase::BltTo(SurfaceBase& destination, std::int32_t dx, std::int32_t dy, std::int32_t dw,
                        std::int32_t dh, std::int32_t sx, std::int32_t sy, std::int32_t sw,
                        std::int32_t sh) {
    if (surface == nullptr || destination.surface == nullptr) return false;
    const platform::Rect target{dx, dy, dx + dw, dy + dh};
    const platform::Rect source{sx, sy, sx + sw, sy + sh};
    return surface->Blit(*destination.surface, target, source, true);
}

bool SurfaceBase::DrawText(std::string_view text, std::int32_t x, std::int32_t y, std::uint32_t colour) {
    if (surface == nullptr) return false;
    return surface->DrawText(text, x, y, PixelFromColorRef(colour));
}

std::uint16_t PixelFromColorRef(std::uint32_t colour) {
    const std::uint32_t red = colour & 0xFF;
    const std::uint32_t green = colour >> 8 & 0xFF;
    const std::uint32_t blue = colour >> 16 & 0xFF;
    // The colour is reordered from 0x00BBGGRR to 0x00RRGGBB before the reduction. Pure red
    // 0x000000FF becomes 0xFF0000 and then pixel 0xF800.
    return platform::ReduceToRgb565(red << 16 | green << 8 | blue);
}

}  // namespace vorlane
