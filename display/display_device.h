#pragma once
// The display: a flipping pair (visible primary surface and the back buffer every frame is drawn
// into) in a full-screen mode, or a back buffer shown inside a window that shares the desktop.

#include <cstdint>
#include <memory>
#include <span>

#include "display/surface_base.h"
#include "platform/display.h"
#include "platform/rect.h"
#include "platform/window.h"

namespace vorlane {

class DisplayDevice : public SurfaceBase {
public:
    ~DisplayDevice() override;

    // Makes the display of window at width x height: full screen at bitsPerPixel, or windowed at
    // the desktop's depth (bitsPerPixel is then ignored). Both surfaces start black. False, with
    // nothing held and the reason in platform::PlatformError, on failure.
    bool Create(platform::Window* window, std::int32_t width, std::int32_t height,
                std::int32_t bitsPerPixel, bool windowed);

    // Attaches to the back buffer a clip list of these rectangles (right and bottom exclusive):
    // blits reaching past them are cut rather than refused. Replaces an earlier list.
    bool SetClipRects(std::span<const platform::Rect> rectangles);

    // Shows the back buffer. False when nothing was shown: the back buffer is locked (full
    // screen), or the output is lost and one restore did not bring it back; it is never retried
    // beyond that, so a frame that cannot be shown is dropped.
    bool Present();

    // Gives up palette, clipper, primary surface, back buffer and display, each only if held.
    bool Release();

    std::unique_ptr<platform::Display> directDraw;  // every off-screen surface is made through it
    std::unique_ptr<platform::Surface> primary;
    platform::Window* window = nullptr;
    bool windowed = false;

private:
    bool CreateFullScreen();
    bool CreateWindowed();
    bool ShowPrimary();
};

// The smallest rectangle covering all of them; with none, (64000, 64000, -64000, -64000).
platform::Rect ClipListBound(std::span<const platform::Rect> rectangles);

}  // namespace vorlane
