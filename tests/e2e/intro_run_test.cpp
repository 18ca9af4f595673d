// Runs the program headless as a user would, through its set-up, frames, Escape and release, and
// checks the picture it showed and the sound it played: the built program in real time where the
// music's pace is the point, in this process on clocks the test moves otherwise. The screenshot of
// a failed check is kept in the working folder for looking at.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "music/engine.h"
#include "music/xm_loader.h"
#include "platform/resources.h"
#include "platform/frame_recorder.h"
#include "platform/png_file.h"
#include "tests/e2e/intro_screen.h"
#include "tests/e2e/wav_file.h"
#include "tests/shell/program_run.h"

namespace vorlane {
namespace {

constexpr int mixingRate = 44000;
constexpr int introFrames = 150;

// The intro's own track rendered offline from its start by an engine of its own: `values`
// interleaved values.
std::vector<std::int16_t> RenderTrackOffline(std::size_t values) {
    const auto track = platform::FindResource("XM", "TRACK");
    const LoadResult loaded = LoadXm(track);
    std::vector<std::int16_t> rendered(values);
    if (loaded.song == nullptr) {
        return {};
    }
    Engine engine(mixingRate);
    engine.Start(*loaded.song);
    engine.Render(rendered);
    return rendered;
}

double Rms(std::span<const std::int16_t> values) {
    double sum = 0;
    for (const std::int16_t value : values) sum += static_cast<double>(value) * value;
    return values.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(values.size()));
}

class IntroRunTest : public testing::Test {
protected:
    void TearDown() override {
        std::filesystem::remove_all(folder);
        if (HasFailure() && std::filesystem::exists(screenshot)) {
            const auto kept = std::filesystem::absolute(
                std::string("intro_run_") + testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
            std::filesystem::copy_file(screenshot, kept, std::filesystem::copy_options::overwrite_existing);
            std::printf("screenshot kept as %s\n", kept.c_str());
        }
        std::filesystem::remove(screenshot);
    }

    Outcome Run(const std::string& arguments) {
        return RunProgramProcess(VORLANE_EXECUTABLE, arguments, stem + ".err");
    }

    const std::string stem = testing::TempDir() + "intro_run_" + std::to_string(getpid());
    const std::string screenshot = stem + ".png";
    const std::string folder = stem + "_files";
};

TEST_F(IntroRunTest, HeadlessRunShowsTheWholeSceneAndPlaysTheTrackFromItsSetUpOn) {
    std::filesystem::create_directories(folder);
    const std::string sound = folder + "/intro.wav";
    const Outcome outcome = Run("--headless --frames " + std::to_string(introFrames) + " --screenshot " + screenshot +
                                " --record-audio " + sound);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");

    const std::optional<platform::Bitmap> shot = platform::ReadPng(screenshot);
    ASSERT_TRUE(shot);
    ExpectIntroScreen(*shot, {}, 1000);

    const std::optional<WavSound> played = ReadWavFile(sound);
    ASSERT_TRUE(played);
    ASSERT_EQ(played->rate, mixingRate);
    ASSERT_EQ(played->channels, 2);
    const std::size_t valuesPerSecond = 2 * mixingRate;
    // The second of music over the black screen, then the frames, each at least 20 ms after the last.
    const double seconds = static_cast<double>(played->values.size()) / static_cast<double>(valuesPerSecond);
    EXPECT_GT(seconds, 1.0 + (introFrames - 1) * 0.020);
    const std::span<const std::int16_t> values(played->values);
    EXPECT_GT(Rms(values.first(std::min(values.size(), valuesPerSecond))), 100.0)
        << "music plays during the first second";

    // Everything played is the track as rendered offline, value for value from its very start: no
    // gap, no late block, nothing left out.
    const std::vector<std::int16_t> expected = RenderTrackOffline(values.size());
    ASSERT_GE(expected.size(), values.size());
    std::size_t differing = 0;
    std::size_t firstDifference = values.size();
    int peak = 0;
    for (std::size_t v = 0; v < values.size(); ++v) {
        if (values[v] != expected[v]) {
            firstDifference = std::min(firstDifference, v);
            ++differing;
        }
        peak = std::max(peak, std::abs(static_cast<int>(values[v])));
    }
    EXPECT_EQ(differing, 0u) << "first at value " << firstDifference << " (" << firstDifference / 2.0 / mixingRate
                             << " s)";
    EXPECT_LT(peak, 32767) << "the music clips";
}

TEST_F(IntroRunTest, CaptureFolderHoldsEveryFrameShownUntilEscapeEndsTheRun) {
    constexpr int frames = 12;
    const Outcome outcome = RunProgramHere("--headless --frames " + std::to_string(frames) + " --capture-dir " +
                                           folder + " --screenshot " + screenshot);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");

    int captured = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++captured;
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
    }
    // Escape reaches the quit request in two more passes, which may still compose a frame each.
    EXPECT_GE(captured, frames);
    EXPECT_LE(captured, frames + 2);
    for (int index = 0; index < captured; ++index) {
        const auto frame = platform::ReadPng(folder + "/" + platform::CaptureFileName(index));
        ASSERT_TRUE(frame) << "frame " << index << " is missing or unreadable";
        EXPECT_EQ(frame->width, 640);
        EXPECT_EQ(frame->height, 480);
        if (index == captured - 1) {
            const auto shot = platform::ReadPng(screenshot);
            ASSERT_TRUE(shot);
            EXPECT_EQ(frame->pixels, shot->pixels) << "the last frame captured is the screenshot";
        }
    }
}

TEST_F(IntroRunTest, UnwritableSoundRecordingIsReported) {
    const Outcome outcome = RunProgramHere("--headless --frames 1 --record-audio /nonexistent-folder/intro.wav");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.errors, "vorlane: cannot write /nonexistent-folder/intro.wav\n");
}

}  // namespace
}  // namespace vorlane
