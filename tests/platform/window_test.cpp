#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/platform_error.h"
#include "platform/run_options.h"

namespace vorlane::platform {
namespace {

TEST(Window, HeadlessWindowIsTheDefaultAndTracksThePointer) {
    SetRunOptions({});
    std::unique_ptr<Window> window = CreateMainWindow("title", 640, 480);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->PointerVisible());
    window->ShowPointer(false);
    EXPECT_FALSE(window->PointerVisible());
    std::unique_ptr<Presenter> presenter = window->CreatePresenter();
    ASSERT_NE(presenter, nullptr);
    Surface frame(640, 480, 16);
    EXPECT_EQ(presenter->Show(frame), ShowResult::Shown);
}

TEST(Window, Sdl2WithoutAVideoDriverSaysSo) {
    // A driver name that no SDL build has: the same failure as a machine without a display.
    setenv("SDL_VIDEODRIVER", "vorlane-no-such-driver", 1);
    RunOptions options;
    options.backend = Backend::Sdl2;
    SetRunOptions(options);
    SetPlatformError("");
    std::unique_ptr<Window> window = CreateMainWindow("title", 640, 480);
    SetRunOptions({});
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(PlatformError(), "no display available (try --headless)");
}

TEST(Window, Sdl2WindowShowsFramesOnSdlsOwnDummyDriver) {
    // SDL's own driver without a screen: the real window, its presenter and its event pump.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    RunOptions options;
    options.backend = Backend::Sdl2;
    SetRunOptions(options);
    std::unique_ptr<Window> window = CreateMainWindow("title", 640, 480);
    SetRunOptions({});
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_NE(window, nullptr) << PlatformError();
    std::unique_ptr<Presenter> presenter = window->CreatePresenter();
    ASSERT_NE(presenter, nullptr) << PlatformError();
    Surface frame(640, 480, 16);
    frame.Fill(0xF800);
    EXPECT_EQ(presenter->Show(frame), ShowResult::Shown);
    // Showing the window is no message for the program; only keys and close requests are.
    Message message;
    EXPECT_FALSE(PollMessage(message));
}

}  // namespace
}  // namespace vorlane::platform
