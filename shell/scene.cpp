// For now the scene is the display alone: a black screen with the frames-per-second line.

#include "shell/scene.h"

#include "platform/clock.h"
#include "platform/rect.h"
#include "shell/config.h"
#include "shell/fps_line.h"
#include "shell/shell_globals.h"

namespace vorlane {
namespace {

constexpr std::uint32_t openingPauseMs = 1000;  // the screen stays black for the first second

}  // namespace

bool SetupScene() {
    if (!display.Create(mainWindow, screenWidth, screenHeight, screenBitsPerPixel, false)) return false;
    const platform::Rect screen{0, 0, screenWidth, screenHeight};
    display.SetClipRects({&screen, 1});
    mainWindow->ShowPointer(false);
    platform::SleepMs(openingPauseMs);
    return true;
}

bool RenderFrame() {
    display.Clear();
    DrawFpsLine();
    display.Present();
    return true;
}

bool ReleaseScene() {
    display.Release();
    return true;
}

}  // namespace vorlane
