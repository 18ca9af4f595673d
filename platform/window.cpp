/*
 * Picks the backend from the current run options: SDL2 when they name it, headless for any other,
 * full screen unless windowed was asked for.
 */
#include "platform/window.h"

#include "platform/run_options.h"

namespace vorlane::platform {

std::unique_ptr<Window> CreateMainWindow(const std::string& title, int width, int height) {
    const RunOptions& options = CurrentRunOptions();
    const WindowSettings settings{title, width, height, !options.windowed};
    if (options.backend == Backend::Sdl2) return CreateSdl2Window(settings);
    return CreateHeadlessWindow(settings);
}

}  // namespace vorlane::platform
