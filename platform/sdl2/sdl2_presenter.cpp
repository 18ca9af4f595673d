// Shows frames through an SDL renderer: each frame is uploaded into a streaming RGB565 texture and
// drawn at the largest whole scale that fits the window as it is now, nearest neighbour, so that
// the pixel art and the font stay sharp; black bars fill the rest.

#include <SDL.h>

#include <string>

#include "platform/platform_error.h"
#include "platform/sdl2/letterbox.h"
#include "platform/sdl2/video_session.h"
#include "platform/window.h"

namespace vorlane::platform {
namespace {

class Sdl2Presenter : public Presenter {
public:
    explicit Sdl2Presenter(std::shared_ptr<VideoSession> session) : session(std::move(session)) {}

    ~Sdl2Presenter() override {
        DropTexture();
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    }

    bool MakeRenderer() {
        renderer = SDL_CreateRenderer(session->window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (renderer == nullptr) renderer = SDL_CreateRenderer(session->window, -1, SDL_RENDERER_SOFTWARE);
        return renderer != nullptr;
    }

    ShowResult Show(const Surface& frame) override {
        if (renderer == nullptr || !FitTexture(frame.Width(), frame.Height())) return ShowResult::Lost;
        if (SDL_UpdateTexture(texture, nullptr, frame.Pixels().data(), frame.Pitch()) != 0) {
            return ShowResult::Lost;
        }
        ClearToBlack();
        // Read at every frame: the user may have resized the window since the last.
        int outputWidth = 0;
        int outputHeight = 0;
        if (SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight) != 0) return ShowResult::Lost;
        const Rect place = LetterboxRect(outputWidth, outputHeight, textureWidth, textureHeight);
        const SDL_Rect target{place.left, place.top, place.Width(), place.Height()};
        if (SDL_RenderCopy(renderer, texture, nullptr, &target) != 0) return ShowResult::Lost;
        SDL_RenderPresent(renderer);
        return ShowResult::Shown;
    }

    // Shows black, so that until the first frame the window does not show whatever lay under it.
    void ShowBlack() {
        ClearToBlack();
        SDL_RenderPresent(renderer);
    }

    // A lost device takes its textures with it: start again from a fresh renderer.
    bool Restore() override {
        DropTexture();
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        return MakeRenderer();
    }

    int DesktopBitsPerPixel() const override {
        SDL_DisplayMode mode;
        const int index = SDL_GetWindowDisplayIndex(session->window);
        if (index < 0 || SDL_GetDesktopDisplayMode(index, &mode) != 0) return 32;
        return static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    }

private:
    // The whole window, letterbox bars included.
    void ClearToBlack() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }

    bool FitTexture(int width, int height) {
        if (texture != nullptr && width == textureWidth && height == textureHeight) return true;
        DropTexture();
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                    width, height);
        if (texture == nullptr) return false;
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        textureWidth = width;
        textureHeight = height;
        return true;
    }

    void DropTexture() {
        if (texture != nullptr) SDL_DestroyTexture(texture);
        texture = nullptr;
    }

    std::shared_ptr<VideoSession> session;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
};

}  // namespace

std::unique_ptr<Presenter> CreateSdl2Presenter(std::shared_ptr<VideoSession> session) {
    SDL_Window* window = session->window;
    auto presenter = std::make_unique<Sdl2Presenter>(std::move(session));
    if (!presenter->MakeRenderer()) {
        SetPlatformError(std::string("cannot draw in the window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_ShowWindow(window);
    presenter->ShowBlack();
    return presenter;
}

}  // namespace vorlane::platform
