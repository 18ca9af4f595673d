/*
 * Runs RunApplication with three fake callbacks that log their calls to a shared list. It checks
 * the order in which setup, frames and release happen, along with the exit code and the stderr
 * line for each way the run ends. The fixture resets the log, the setup flag, the message queue
 * and the run options around each test. A stepping clock makes every read of the tick count move
 * time forward.
 */
#include "shell/application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/manual_clock.h"
#include "platform/messages.h"
#include "platform/run_options.h"
#include "shell/shell_globals.h"

namespace vorlane {
namespace {

// Shared by the three fakes and cleared in SetUp, so it holds only the current test's calls.
std::vector<std::string> events;
bool setupSucceeds = true;

bool FakeSetup() {
    events.push_back(mainWindow != nullptr ? "setup" : "setup without window");
    // A successful setup queues Escape itself, so the run ends on its own without any outside
    // input.
    if (setupSucceeds) platform::PostKeyDown(platform::keyEscape);
    return setupSucceeds;
}

bool FakeRender() {
    events.push_back("frame");
    return true;
}

bool FakeRelease() {
    events.push_back("release");
    return true;
}

class ApplicationTest : public testing::Test {
protected:
    void SetUp() override {
        events.clear();
        setupSucceeds = true;
        platform::ClearMessages();
        platform::SetRunOptions({});
    }
    void TearDown() override {
        platform::ClearMessages();
        platform::SetRunOptions({});
    }

    // 25 ms pass whenever the tick count is read, so the loop composes a frame on every pass.
    platform::SteppingClock clock{25};
    platform::ScopedClockSource useClock{clock};
};

TEST_F(ApplicationTest, EscapeEndsTheRunAndReleaseRunsOnce) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunApplication({FakeSetup, FakeRender, FakeRelease}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Escape, then destroy, then quit: two passes compose a frame, the third takes the quit.
    EXPECT_EQ(events, (std::vector<std::string>{"setup", "frame", "frame", "release"}));
    // The global window pointer is back to null once the run returns.
    EXPECT_EQ(mainWindow, nullptr);
}

TEST_F(ApplicationTest, FailedSetupComposesNothingButStillReleases) {
    setupSucceeds = false;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunApplication({FakeSetup, FakeRender, FakeRelease}), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "vorlane: could not set up the display\n");
    // A failed setup gives exit code 1 and composes no frame, but release still runs.
    EXPECT_EQ(events, (std::vector<std::string>{"setup", "release"}));
}

TEST_F(ApplicationTest, NoWindowMeansNoSceneAndOneLineSayingWhy) {
    // An SDL video driver name that does not exist makes window creation fail, so setup is never
    // called. The variable is cleared after the capture so later tests see the normal environment.
    setenv("SDL_VIDEODRIVER", "vorlane-no-such-driver", 1);
    platform::RunOptions options;
    options.backend = platform::Backend::Sdl2;
    platform::SetRunOptions(options);
    testing::internal::CaptureStderr();
    const int exitCode = RunApplication({FakeSetup, FakeRender, FakeRelease});
    const std::string said = testing::internal::GetCapturedStderr();
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(said, "vorlane: no display available (try --headless)\n");
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace vorlane
