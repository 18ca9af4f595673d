// The intro run in-process, headless, on a clock that moves only as the program reads it: once as
// built, once with the kit --export-kit writes, untouched. The two must show the same screen after
// the same frames and play the same sound.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/frame_recorder.h"
#include "platform/manual_clock.h"
#include "platform/messages.h"
#include "platform/png_file.h"
#include "platform/resources.h"
#include "platform/run_options.h"
#include "shell/application.h"
#include "shell/fps_line.h"
#include "shell/kit_folder.h"
#include "shell/scene.h"
#include "tests/e2e/wav_file.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;

constexpr int frames = 60;

// Every reading of the tick count is a millisecond later than the one before, and sleeping moves
// it on at once: only the main thread reads it, so a run sees the same times however busy the
// machine is.
class SteppingClock : public platform::ClockSource {
public:
    std::uint32_t TickCount() override { return ++now; }
    void SleepMs(std::uint32_t ms) override { now += ms; }

private:
    std::uint32_t now = 5000;
};

struct Played {
    std::optional<platform::Bitmap> screen;
    std::optional<WavSound> sound;
};

class KitRoundTripTest : public testing::Test {
protected:
    void TearDown() override {
        platform::ShowAllResources();
        platform::SetRunOptions({});
        platform::ResetFrameRecording();
        fs::remove_all(kit);
        fs::remove(screenshot);
        fs::remove(recording);
    }

    Played Play() {
        SteppingClock clock;
        platform::ScopedClockSource useClock(clock);
        platform::RunOptions options;
        options.backend = platform::Backend::Headless;
        options.frameLimit = frames;
        options.screenshotPath = screenshot;
        options.recordAudioPath = recording;
        platform::SetRunOptions(options);
        platform::ResetFrameRecording();
        platform::ClearMessages();
        frameCount = 0;  // the frames-per-second line counts from the first run of the process otherwise
        const int exitCode = RunApplication({SetupScene, RenderFrame, ReleaseScene});
        EXPECT_EQ(exitCode, 0);
        return {platform::ReadPng(screenshot), ReadWavFile(recording)};
    }

    const std::string stem = testing::TempDir() + "kit_round_trip_" + std::to_string(getpid());
    const fs::path kit = stem + "_kit";
    const std::string screenshot = stem + ".png";
    const std::string recording = stem + ".wav";
};

TEST_F(KitRoundTripTest, UntouchedKitShowsAndPlaysTheSameAsTheBuiltInFiles) {
    const Played builtIn = Play();
    ASSERT_TRUE(builtIn.screen && builtIn.sound);

    ASSERT_EQ(ExportKit(kit, false), "");
    const KitLoad loaded = LoadKit(kit);
    ASSERT_EQ(loaded.outcome, KitLoad::Outcome::Loaded) << loaded.error;
    EXPECT_TRUE(loaded.notes.empty());
    ApplyKit(loaded);
    const Played withKit = Play();
    ASSERT_TRUE(withKit.screen && withKit.sound);

    ASSERT_EQ(withKit.screen->width, builtIn.screen->width);
    std::size_t differing = 0;
    for (std::size_t k = 0; k < builtIn.screen->pixels.size(); ++k) {
        differing += builtIn.screen->pixels[k] != withKit.screen->pixels[k] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u) << "pixels differ after " << frames << " frames";

    // The device plays in real time, so the recordings' lengths differ; what both hold must agree.
    const std::size_t common = std::min(builtIn.sound->values.size(), withKit.sound->values.size());
    ASSERT_GT(common, 0u);
    EXPECT_TRUE(std::equal(builtIn.sound->values.begin(), builtIn.sound->values.begin() + common,
                           withKit.sound->values.begin()));
}

}  // namespace
}  // namespace vorlane
