// The real window through SDL2: borderless over the whole desktop (the frames are letterboxed
// into it), or a plain window the user may resize. Its events become messages of the queue.

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/platform_error.h"
#include "platform/resources.h"
#include "platform/sdl2/video_session.h"
#include "platform/window.h"

namespace vorlane::platform {
namespace {

std::uint32_t KeyCode(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE: return keyEscape;
        case SDLK_RETURN: return keyReturn;
        case SDLK_SPACE: return keySpace;
        default: break;
    }
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<std::uint32_t>(key - SDLK_a + 'A');
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<std::uint32_t>(key);
    return 0;
}

// The program's icon, black made transparent; the window keeps SDL's own when there is none.
void SetIcon(SDL_Window* window) {
    std::optional<Bitmap> icon = DecodeBmp(FindResource("ICON", "101"));
    if (!icon) return;
    std::vector<std::uint32_t> argb(icon->pixels.size());
    for (std::size_t i = 0; i < argb.size(); ++i) {
        argb[i] = icon->pixels[i] == 0 ? 0 : 0xFF000000u | icon->pixels[i];
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        argb.data(), icon->width, icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

class Sdl2Window : public Window {
public:
    explicit Sdl2Window(std::shared_ptr<VideoSession> session) : session(std::move(session)) {}

    void PumpEvents() override {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_KEYDOWN) {
                PostKeyDown(KeyCode(event.key.keysym.sym));
            } else if (event.type == SDL_QUIT) {
                // A close request (or an interrupt) destroys the window, as closing one does.
                PostDestroy();
            }
        }
    }

    std::unique_ptr<Presenter> CreatePresenter() override { return CreateSdl2Presenter(session); }

private:
    void ApplyPointerVisibility(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

    std::shared_ptr<VideoSession> session;
};

}  // namespace

std::unique_ptr<Window> CreateSdl2Window(const WindowSettings& settings) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SetPlatformError("no display available (try --headless)");
        return nullptr;
    }
    // Hidden until its presenter shows it: making the renderer may make the window anew, and a
    // window shown before then flashes up undrawn and vanishes again.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    int position = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    int width = settings.width;
    int height = settings.height;
    SDL_DisplayMode desktop;
    if (settings.fullScreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        position = 0;
        // Already as large as the desktop, so the window covers it even where no window manager
        // carries out the full-screen request.
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
            width = desktop.w;
            height = desktop.h;
        }
    } else {
        // The user may give a plain window any size: the presenter fits the frames to it as they come.
        flags |= SDL_WINDOW_RESIZABLE;
    }
    SDL_Window* window = SDL_CreateWindow(settings.title.c_str(), position, position, width, height, flags);
    if (window == nullptr) {
        SetPlatformError(std::string("cannot open a window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SetIcon(window);
    return std::make_unique<Sdl2Window>(std::make_shared<VideoSession>(window));
}

}  // namespace vorlane::platform
