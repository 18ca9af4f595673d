#pragma once
// The display of the program's window: the mode it shows, the surfaces made for it, and showing
// the visible one. Every shown frame also goes to the frame recorder (screenshots, captures, the
// frame limit).

#include <memory>

#include "platform/surface.h"
#include "platform/window.h"

namespace vorlane::platform {

class Display {
public:
    explicit Display(std::unique_ptr<Presenter> presenter);

    // Null, with the reason in PlatformError, when the window cannot show frames.
    static std::unique_ptr<Display> Create(Window& window);

    // Takes the whole output at width x height. Depths 8 and 16 are offered (both stored as
    // RGB565); false, with the reason in PlatformError, for any other mode.
    bool SetFullScreenMode(int width, int height, int bitsPerPixel);
    // Shares the desktop inside a window of width x height; surfaces take the desktop's depth.
    bool SetWindowedMode(int width, int height);

    int Width() const { return width; }
    int Height() const { return height; }
    int BitsPerPixel() const { return bitsPerPixel; }

    // The surface whose pixels Show puts on screen: the size of the mode.
    std::unique_ptr<Surface> CreatePrimarySurface() const;
    // An off-screen surface of the mode's depth; null when the size is not 1..Surface::maxSide.
    std::unique_ptr<Surface> CreateSurface(int surfaceWidth, int surfaceHeight) const;

    ShowResult Show(const Surface& primary);
    bool Restore();

private:
    std::unique_ptr<Presenter> presenter;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

}  // namespace vorlane::platform
