#pragma once
// The program's one window and what shows frames in it. The backend (headless or SDL2) is the one
// the run options name; the window brings its events into the message queue while it exists.

#include <memory>
#include <string>

#include "platform/messages.h"
#include "platform/surface.h"

namespace vorlane::platform {

enum class ShowResult {
    Shown,
    Lost,  // the output is gone (device reset, display taken); nothing shows until Restore
};

// Shows frames in a window: scaled to the output, letterboxed to keep their shape.
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual ShowResult Show(const Surface& frame) = 0;
    // Rebuilds a lost output; false while it still cannot show anything.
    virtual bool Restore() = 0;
    // Depth of the desktop the window is on, for a display that shares it.
    virtual int DesktopBitsPerPixel() const = 0;
};

struct WindowSettings {
    std::string title;
    int width = 0;
    int height = 0;
    bool fullScreen = true;  // borderless over the whole screen; otherwise a plain window
};

class Window : public EventPump {
public:
    Window() { SetEventPump(this); }
    ~Window() override { ForgetEventPump(this); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void ShowPointer(bool visible) {
        pointerVisible = visible;
        ApplyPointerVisibility(visible);
    }
    bool PointerVisible() const { return pointerVisible; }

    // What shows frames in this window; null, with the reason in PlatformError, when nothing can.
    // The presenter may outlive the window object.
    virtual std::unique_ptr<Presenter> CreatePresenter() = 0;

private:
    virtual void ApplyPointerVisibility(bool visible) = 0;

    bool pointerVisible = true;
};

// Makes the window with the backend of the run options, full screen unless they ask for a
// window. Null, with the reason in PlatformError, when no window can be made.
std::unique_ptr<Window> CreateMainWindow(const std::string& title, int width, int height);

// The backends: a window without a screen that keeps what it is shown, and a real one.
std::unique_ptr<Window> CreateHeadlessWindow(const WindowSettings& settings);
std::unique_ptr<Window> CreateSdl2Window(const WindowSettings& settings);

}  // namespace vorlane::platform
