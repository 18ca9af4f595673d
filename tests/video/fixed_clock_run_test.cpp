// vorlane --headless --fixed-clock run as a user would: the captured frames are the intro's
// frames composed in this process at 21 ms steps, and the WAV is the track from its start, sample
// for sample, up to the moment the run ended.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/frame_recorder.h"
#include "platform/png_file.h"
#include "tests/e2e/wav_file.h"
#include "tests/video/composed_intro.h"
#include "tests/video/program_run.h"
#include "tests/video/track_render.h"

namespace vorlane {
namespace {

class FixedClockRunTest : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    const std::string folder = testing::TempDir() + "fixed_clock_run_test_" + std::to_string(getpid());
};

TEST_F(FixedClockRunTest, CapturesAreTheComposedFramesAndTheWavIsTheTrackUpToTheEnd) {
    constexpr int frames = 30;
    const std::string captures = folder + "/frames";
    const std::string sound = folder + "/intro.wav";
    const ProgramOutcome outcome =
        RunProgram("--headless --fixed-clock --frames " + std::to_string(frames) + " --capture-dir " + captures +
                       " --record-audio " + sound,
                   folder + "/errors.txt");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");

    // One frame every 21 ms and one pass every millisecond: the Escape that the frame limit posts
    // ends the loop three passes later, before a frame more is due.
    EXPECT_FALSE(std::filesystem::exists(captures + "/" + platform::CaptureFileName(frames)));
    ComposedIntro intro;
    ASSERT_TRUE(intro.Ready());
    for (int index = 0; index < frames; ++index) {
        const std::vector<std::uint16_t> composed = intro.NextFrame();
        const std::optional<platform::Bitmap> captured =
            platform::ReadPng(captures + "/" + platform::CaptureFileName(index));
        ASSERT_TRUE(captured) << "frame " << index;
        ASSERT_EQ(captured->pixels.size(), composed.size());
        for (std::size_t p = 0; p < composed.size(); ++p) {
            const std::uint32_t rgb = captured->pixels[p];
            const auto pixel = static_cast<std::uint16_t>((rgb >> 19 & 0x1F) << 11 | (rgb >> 10 & 0x3F) << 5 | (rgb >> 3 & 0x1F));
            ASSERT_EQ(pixel, composed[p]) << "frame " << index << " at " << p % 640 << "," << p / 640;
        }
    }

    // The last frame at 1,000 + 30 x 21 = 1,630 ms posts Escape; 1,631 takes it and posts the
    // destruction, 1,632 takes that and posts the quit, 1,633 takes the quit: 1,633 x 44 frames.
    const std::optional<WavSound> recorded = ReadWavFile(sound);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->rate, 44000);
    EXPECT_EQ(recorded->channels, 2);
    constexpr std::size_t soundFrames = 1633 * 44;
    ASSERT_EQ(recorded->values.size(), soundFrames * 2);
    EXPECT_TRUE(recorded->values == RenderTrackOffline(soundFrames)) << "the sound differs from the track's";
}

TEST_F(FixedClockRunTest, UnwritableSoundRecordingFailsAtOnceWithOneLine) {
    const ProgramOutcome outcome = RunProgram(
        "--headless --fixed-clock --frames 1 --record-audio " + folder + "/missing/intro.wav", folder + "/errors.txt");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.errors, "vorlane: cannot write " + folder + "/missing/intro.wav\n");
}

}  // namespace
}  // namespace vorlane
