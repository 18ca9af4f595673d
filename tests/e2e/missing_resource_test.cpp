// The intro run in-process through the application with its real scene, headless, while one of
// its resources looks missing: whatever does not need that resource is drawn as usual. Time moves
// at every look at the tick count, and the sound device stands still, so nothing waits.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/frame_recorder.h"
#include "platform/manual_clock.h"
#include "platform/messages.h"
#include "platform/png_file.h"
#include "platform/resources.h"
#include "platform/run_options.h"
#include "shell/application.h"
#include "shell/scene.h"
#include "tests/e2e/intro_screen.h"

namespace vorlane {
namespace {

struct MissingCase {
    const char* label;
    const char* type;  // with name, the resource hidden; empty for none
    const char* name;
    IntroScreenParts parts;
};

class MissingResourceTest : public testing::TestWithParam<MissingCase> {
protected:
    void SetUp() override {
        platform::RunOptions options;
        options.backend = platform::Backend::Headless;
        options.frameLimit = 40;
        options.screenshotPath = screenshot;
        platform::SetRunOptions(options);
        platform::ResetFrameRecording();
        platform::ClearMessages();
    }
    void TearDown() override {
        platform::ShowAllResources();
        platform::SetRunOptions({});
        platform::ResetFrameRecording();
        if (HasFailure() && std::filesystem::exists(screenshot)) {
            const auto kept = std::filesystem::absolute(std::string("missing_") + GetParam().label + ".png");
            std::filesystem::copy_file(screenshot, kept, std::filesystem::copy_options::overwrite_existing);
            std::printf("screenshot kept as %s\n", kept.c_str());
        }
        std::filesystem::remove(screenshot);
    }

    const std::string screenshot = testing::TempDir() + "missing_resource_" + std::to_string(getpid()) + ".png";
    platform::SteppingClock clock{21};
    platform::ScopedClockSource useClock{clock};
    platform::ManualAudioClock audioClock;
    platform::ScopedAudioClock useAudioClock{audioClock};
};

TEST_P(MissingResourceTest, EverythingElseIsDrawn) {
    const MissingCase& missing = GetParam();
    platform::HideResource(missing.type, missing.name);
    EXPECT_EQ(RunApplication({SetupScene, RenderFrame, ReleaseScene}), 0);
    const std::optional<platform::Bitmap> shot = platform::ReadPng(screenshot);
    ASSERT_TRUE(shot);
    // Forty frames type the first lines of the page.
    ExpectIntroScreen(*shot, missing.parts, 100);
}

INSTANTIATE_TEST_SUITE_P(Resources, MissingResourceTest,
                         testing::Values(MissingCase{"Nothing", "", "", {true, true}},
                                         MissingCase{"Texture", "BMP", "IDB_BITMAP3", {false, true}},
                                         MissingCase{"Font", "BITMAP", "104", {true, false}}),
                         [](const testing::TestParamInfo<MissingCase>& info) { return info.param.label; });

}  // namespace
}  // namespace vorlane
