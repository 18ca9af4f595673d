// vorlane --video run as a user would: the lossless file against frames composed in this process
// at the same virtual times and the track rendered offline, the facts of both kinds of file, and
// each way it can fail with its one line, its exit status and no file left.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/video/composed_intro.h"
#include "tests/video/program_run.h"
#include "tests/video/track_render.h"
#include "tests/video/video_file_reader.h"

extern char** environ;

namespace vorlane {
namespace {

constexpr double framePeriodSeconds = 0.021;

class VideoExportTest : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    ProgramOutcome Run(const std::string& arguments) { return RunProgram(arguments, folder + "/errors.txt"); }

    std::optional<DecodedVideo> Read(const std::string& path) {
        std::string error;
        std::optional<DecodedVideo> video = ReadVideoFile(path, error);
        EXPECT_TRUE(video) << error;
        return video;
    }

    const std::string folder = testing::TempDir() + "video_export_test_" + std::to_string(getpid());
};

TEST_F(VideoExportTest, LosslessVideoIsTheIntroFrameForFrameAndTheTrackSampleForSample) {
    constexpr int seconds = 3;
    const std::string path = folder + "/intro.mkv";
    const ProgramOutcome outcome = Run("--video " + path + " --seconds " + std::to_string(seconds));
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "") << "nothing on stderr when it is not a terminal";
    const std::optional<DecodedVideo> video = Read(path);
    ASSERT_TRUE(video);

    const VideoFileFacts& facts = video->facts;
    EXPECT_EQ(facts.streams, 2);
    EXPECT_EQ(facts.width, 640);
    EXPECT_EQ(facts.height, 480);
    EXPECT_EQ(facts.frameRateNumerator, 1000);
    EXPECT_EQ(facts.frameRateDenominator, 21);
    EXPECT_EQ(facts.soundRate, 44000);
    EXPECT_EQ(facts.channels, 2);
    EXPECT_NEAR(facts.durationSeconds, seconds, framePeriodSeconds);

    // 3,000 ms is 142.9 periods of 21 ms: 143 frames.
    constexpr std::size_t frames = 143;
    ASSERT_EQ(video->pictures.size(), frames);
    ComposedIntro intro;
    ASSERT_TRUE(intro.Ready());
    std::vector<std::uint16_t> shown(640 * 480, 0);  // black until the first frame
    std::uint32_t composed = 0;
    for (std::uint32_t k = 0; k < frames; ++k) {
        while (ComposedIntro::FrameTime(composed + 1) <= k * framePeriodMs) {
            shown = intro.NextFrame();
            ++composed;
        }
        const std::vector<std::uint16_t> decoded = Bgr0ToRgb565(video->pictures[k]);
        ASSERT_EQ(decoded.size(), shown.size());
        for (std::size_t p = 0; p < shown.size(); ++p) {
            ASSERT_EQ(decoded[p], shown[p]) << "video frame " << k << " (loop frame " << composed << ") at "
                                            << p % 640 << "," << p / 640;
        }
    }
    // The last video frame, at 142 x 21 = 2,982 ms, shows loop frame 94 (from 1,000 + 94 x 21 = 2,974 ms).
    EXPECT_EQ(composed, 94u);

    // After frame k, round((k + 1) x 21 x 44000 / 1000) frames: 924 a frame at this rate.
    ASSERT_EQ(video->sound.size(), frames * 924 * 2);
    const std::vector<std::int16_t> expected = RenderTrackOffline(frames * 924);
    ASSERT_EQ(expected.size(), video->sound.size());
    std::size_t firstDifference = expected.size();
    for (std::size_t v = 0; v < expected.size() && firstDifference == expected.size(); ++v) {
        if (video->sound[v] != expected[v]) firstDifference = v;
    }
    EXPECT_EQ(firstDifference, expected.size()) << "sound differs from " << firstDifference / 2 << " frames on";
}

TEST_F(VideoExportTest, H264VideoIsDoubledBlackUntilTheFirstFrameAndAsLongAsAsked) {
    constexpr int seconds = 2;
    const std::string path = folder + "/intro.mp4";
    const ProgramOutcome outcome = Run("--video " + path + " --seconds " + std::to_string(seconds));
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    const std::optional<DecodedVideo> video = Read(path);
    ASSERT_TRUE(video);
    const VideoFileFacts& facts = video->facts;
    EXPECT_EQ(facts.streams, 2);
    EXPECT_EQ(facts.pictureCodec, "h264");
    EXPECT_EQ(facts.pixelFormat, "yuv420p");
    EXPECT_EQ(facts.width, 1280);
    EXPECT_EQ(facts.height, 960);
    EXPECT_EQ(facts.frameRateNumerator, 1000);
    EXPECT_EQ(facts.frameRateDenominator, 21);
    EXPECT_EQ(facts.soundCodec, "aac");
    EXPECT_EQ(facts.soundRate, 48000);
    EXPECT_EQ(facts.channels, 2);
    EXPECT_NEAR(facts.durationSeconds, seconds, framePeriodSeconds);
    ASSERT_EQ(video->pictures.size(), 95u);  // 2,000 ms is 95.2 periods

    // The loop's first frame comes 1,021 ms after the music started: video frame 48 (1,008 ms) is
    // the last black one, frame 49 (1,029 ms) shows it.
    const auto brightest = [&](std::size_t k) {
        const std::vector<std::uint8_t>& luma = video->pictures[k].planes[0];
        return *std::max_element(luma.begin(), luma.end());
    };
    for (std::size_t k = 0; k <= 48; ++k) EXPECT_LE(brightest(k), 20) << "video frame " << k;
    EXPECT_GT(brightest(49), 100);
    EXPECT_GT(brightest(94), 100);
}

TEST_F(VideoExportTest, FailuresGiveOneLineTheirExitStatusAndNoFile) {
    std::filesystem::create_symlink("/dev/full", folder + "/full.mkv.part");  // every write fails
    struct Case {
        std::string path;
        int exitCode;
        std::string errors;
    };
    const std::vector<Case> cases = {
        {folder + "/intro.avi", 2,
         "vorlane: cannot write '" + folder +
             "/intro.avi': a video file's name must end in .mp4 (H.264 and AAC) or .mkv (lossless FFV1 and FLAC)\n"},
        {folder + "/missing/intro.mp4", 1,
         "vorlane: cannot write " + folder + "/missing/intro.mp4: No such file or directory\n"},
        {folder + "/full.mkv", 1, "vorlane: cannot write " + folder + "/full.mkv: No space left on device\n"},
    };
    for (const Case& c : cases) {
        const ProgramOutcome outcome = Run("--video " + c.path + " --seconds 1");
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.path;
        EXPECT_EQ(outcome.errors, c.errors);
        EXPECT_FALSE(std::filesystem::exists(c.path));
        EXPECT_FALSE(std::filesystem::is_symlink(c.path + ".part") || std::filesystem::exists(c.path + ".part"));
    }
}

// SIGINT while the file is being written: the partial file goes, one line says so.
TEST_F(VideoExportTest, CtrlCStopsAndRemovesThePartialFile) {
    const std::string path = folder + "/long.mkv";
    const std::string errorsPath = folder + "/errors.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string program = VORLANE_EXECUTABLE;
    const char* arguments[] = {program.c_str(), "--video", path.c_str(), "--seconds", "3600", nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, const_cast<char**>(arguments), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // The partial file exists once the export has begun (the interrupt is watched by then).
    bool begun = false;
    for (int tries = 0; tries < 60000 && !begun; ++tries) {
        begun = std::filesystem::exists(path + ".part");
        if (!begun) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(begun);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    std::stringstream errors;
    errors << std::ifstream(errorsPath).rdbuf();
    EXPECT_EQ(errors.str(), "vorlane: interrupted: " + path + " not written\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// On a terminal (given here by script(1)) the progress line shows how far, how fast and how long.
TEST_F(VideoExportTest, TerminalShowsTheProgressLine) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "script(1) is not installed";
    const std::string path = folder + "/intro.mkv";
    const std::string shown = folder + "/terminal.txt";
    const std::string command = "script -qec '" + std::string(VORLANE_EXECUTABLE) + " --video " + path +
                                " --seconds 1' /dev/null >" + shown + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::stringstream text;
    text << std::ifstream(shown).rdbuf();
    EXPECT_NE(text.str().find("intro.mkv: 100% at "), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(" fps, 0:00 left"), std::string::npos) << text.str();
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace vorlane
