/*
 * Keeps the chosen mode's size and depth, checking each against the surface size rules before
 * taking it, and makes surfaces of that size and depth. Showing goes through the window's
 * presenter, and only frames it reports as shown reach the frame recorder. A mode must be set
 * before surfaces are made: with none set, width and height are 0, so the primary surface is
 * refused.
 */
#include "platform/display.h"

#include <string>

#include "platform/frame_recorder.h"
#include "platform/platform_error.h"

namespace vorlane::platform {

Display::Display(std::unique_ptr<Presenter> presenter) : presenter(std::move(presenter)) {}

std::unique_ptr<Display> Display::Create(Window& window) {
    std::unique_ptr<Presenter> presenter = window.CreatePresenter();
    if (presenter == nullptr) return nullptr;
    return std::make_unique<Display>(std::move(presenter));
}

bool Display::SetFullScreenMode(int modeWidth, int modeHeight, int modeBitsPerPixel) {
    // A refused mode leaves the previous width, height and depth as they were.
    if (!Surface::IsAllowedSize(modeWidth, modeHeight) || (modeBitsPerPixel != 8 && modeBitsPerPixel != 16)) {
        SetPlatformError("display mode " + std::to_string(modeWidth) + "x" + std::to_string(modeHeight) +
                         "x" + std::to_string(modeBitsPerPixel) + " is not offered");
        return false;
    }
    width = modeWidth;
    height = modeHeight;
    bitsPerPixel = modeBitsPerPixel;
    return true;
}

bool Display::SetWindowedMode(int windowWidth, int windowHeight) {
    if (!Surface::IsAllowedSize(windowWidth, windowHeight)) {
        SetPlatformError("a window of " + std::to_string(windowWidth) + "x" +
                         std::to_string(windowHeight) + " cannot be shown");
        return false;
    }
    width = windowWidth;
    height = windowHeight;
    // Windowed surfaces take whatever depth the presenter reports, for example 32 for the headless
    // presenter.
    bitsPerPixel = presenter->DesktopBitsPerPixel();
    return true;
}

std::unique_ptr<Surface> Display::CreatePrimarySurface() const {
    return CreateSurface(width, height);
}

std::unique_ptr<Surface> Display::CreateSurface(int surfaceWidth, int surfaceHeight) const {
    if (!Surface::IsAllowedSize(surfaceWidth, surfaceHeight)) return nullptr;
    return std::make_unique<Surface>(surfaceWidth, surfaceHeight, bitsPerPixel);
}

ShowResult Display::Show(const Surface& primary) {
    const ShowResult result = presenter->Show(primary);
    // Frames that are not shown do not count toward the frame limit and are not captured.
    if (result == ShowResult::Shown) RecordPresentedFrame(primary);
    return result;
}

bool Display::Restore() { return presenter->Restore(); }

}  // namespace vorlane::platform
