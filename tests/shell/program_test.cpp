// Runs the program as a user would and looks at what it leaves behind: the built program itself
// where the process is the point (exit codes of the command line, no display), in this process on
// clocks the test moves otherwise.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/png_file.h"
#include "platform/surface.h"
#include "tests/shell/program_run.h"

namespace vorlane {
namespace {

class ProgramTest : public testing::Test {
protected:
    void TearDown() override { std::remove(screenshot.c_str()); }

    Outcome Run(const std::string& arguments, const std::string& environment = "") {
        return RunProgramProcess(VORLANE_EXECUTABLE, arguments, stem + ".err", environment);
    }

    const std::string stem = testing::TempDir() + "program_test_" + std::to_string(getpid());
    const std::string screenshot = stem + ".png";
};

TEST_F(ProgramTest, HeadlessRunEndsAfterItsFramesWithTheFpsLineInRed) {
    const Outcome outcome = RunProgramHere("--headless --frames 50 --screenshot " + screenshot);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    std::optional<platform::Bitmap> picture = platform::ReadPng(screenshot);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 640);
    ASSERT_EQ(picture->height, 480);

    // "FPS: " starts every line, whatever the rate: its pixels must match the font exactly.
    platform::Surface expected(40, 13, 16);
    expected.DrawText("FPS: ", 0, 0, 0xF800);
    int red = 0;
    for (int y = 0; y < 13; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool ink = expected.Pixels()[y * 40 + x] != 0;
            const std::uint32_t pixel = picture->At(8 + x, 460 + y);
            ASSERT_EQ(pixel, ink ? 0xFF0000u : 0u) << "at " << 8 + x << "," << 460 + y;
            red += ink;
        }
    }
    EXPECT_GT(red, 50);
    // The rate follows, in red as well.
    int rateInk = 0;
    for (int y = 460; y < 473; ++y) {
        for (int x = 48; x < 8 + 16 * 8; ++x) rateInk += picture->At(x, y) == 0xFF0000u;
    }
    EXPECT_GT(rateInk, 20);
}

TEST_F(ProgramTest, BadOptionsExitWithCode2AndOneLine) {
    struct Case {
        const char* arguments;
        const char* errors;
    };
    const Case cases[] = {
        {"--bogus", "vorlane: unknown option '--bogus' (try --help)\n"},
        {"--headless --frames many", "vorlane: --frames needs a whole number above 0, not 'many'\n"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2) << c.arguments;
        EXPECT_EQ(outcome.errors, c.errors);
    }
    EXPECT_EQ(Run("--help").exitCode, 0);
}

TEST_F(ProgramTest, NoDisplaySaysSoAndFails) {
    const Outcome outcome = Run("--frames 1", "SDL_VIDEODRIVER=vorlane-no-such-driver");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.errors, "vorlane: no display available (try --headless)\n");
}

TEST_F(ProgramTest, UnwritableScreenshotIsReported) {
    const Outcome outcome = RunProgramHere("--headless --frames 1 --screenshot /nonexistent-folder/a.png");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.errors.find("vorlane: cannot write /nonexistent-folder/a.png"), std::string::npos)
        << outcome.errors;
}

}  // namespace
}  // namespace vorlane
