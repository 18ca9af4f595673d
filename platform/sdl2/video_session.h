#pragma once
// SDL's video subsystem and the one SDL window, shared by the window object and its presenter so
// that the renderer never outlives the window it draws into.

#include <SDL.h>

#include <memory>

#include "platform/window.h"

namespace vorlane::platform {

class VideoSession {
public:
    explicit VideoSession(SDL_Window* window) : window(window) {}
    ~VideoSession() {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;

    SDL_Window* const window;
};

// Makes the renderer of the session's window, then shows the window, black until the first frame;
// null, with the reason in PlatformError (and the window still hidden), on failure.
std::unique_ptr<Presenter> CreateSdl2Presenter(std::shared_ptr<VideoSession> session);

}  // namespace vorlane::platform
