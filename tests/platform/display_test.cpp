/*
 * Exercises the display and frame recording through a headless window: which full-screen and
 * windowed modes are accepted, the depth of the surfaces they create, the frame limit that ends a
 * run with an Escape key, and the capture of shown frames and a final screenshot to PNG files. Run
 * options, the message queue and the recording state are global, so the fixture resets all three
 * before and after each test. Each test works in its own temporary folder, and every file written
 * there is read back with ReadPng to check its pixels.
 */
#include "platform/display.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/frame_recorder.h"
#include "platform/messages.h"
#include "platform/platform_error.h"
#include "platform/png_file.h"
#include "platform/run_options.h"

namespace vorlane::platform {
namespace {

class DisplayTest : public testing::Test {
protected:
    void SetUp() override {
        ClearMessages();
        ResetFrameRecording();
        // The process id and the test name keep concurrent runs and separate tests apart; the
        // folder is removed first so files left by an earlier run cannot satisfy a check.
        folder = std::filesystem::path(testing::TempDir()) /
                 ("display_test_" + std::to_string(getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
    }
    void TearDown() override {
        // Restores the default options so a frame limit or a capture path set by one test does not
        // reach the next.
        SetRunOptions({});
        ResetFrameRecording();
        ClearMessages();
        std::filesystem::remove_all(folder);
    }

    std::unique_ptr<Display> MakeDisplay() {
        window = CreateHeadlessWindow({});
        std::unique_ptr<Display> display = Display::Create(*window);
        // A tiny 4 x 3 16-bit mode keeps the primary surface small; the capture test relies on it
        // when it expects a screenshot 4 pixels wide.
        if (display != nullptr) display->SetFullScreenMode(4, 3, 16);
        return display;
    }

    int EscapesWaiting() {
        int escapes = 0;
        Message message;
        while (PollMessage(message)) escapes += message.type == MessageType::KeyDown && message.key == keyEscape;
        return escapes;
    }

    // Tests fill this in and then hand it to SetRunOptions before the display is made.
    RunOptions options;
    std::filesystem::path folder;
    std::unique_ptr<Window> window;
};

TEST_F(DisplayTest, OffersFullScreenModesOf8And16Bits) {
    std::unique_ptr<Display> display = MakeDisplay();
    ASSERT_NE(display, nullptr);
    struct Case {
        int width, height, bits;
        bool offered;
    };
    // Only 8 and 16 bits are accepted; a zero width and a height of 20000 are refused even at 16
    // bits.
    const Case cases[] = {{640, 480, 16, true}, {640, 480, 8, true}, {640, 480, 24, false},
                          {640, 480, 32, false}, {0, 480, 16, false}, {640, 20000, 16, false}};
    for (const Case& c : cases) {
        // The error is cleared on every pass so that a refusal's message cannot carry into the
        // next case, where an accepted mode must leave it empty.
        SetPlatformError("");
        EXPECT_EQ(display->SetFullScreenMode(c.width, c.height, c.bits), c.offered) << c.bits;
        EXPECT_EQ(PlatformError().empty(), c.offered) << PlatformError();
    }
    ASSERT_TRUE(display->SetFullScreenMode(640, 480, 8));
    std::unique_ptr<Surface> primary = display->CreatePrimarySurface();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->Width(), 640);
    EXPECT_EQ(primary->Height(), 480);
    // Surfaces take the current mode's depth, here 8, and a zero-sized request yields no surface.
    EXPECT_EQ(display->CreateSurface(300, 300)->BitsPerPixel(), 8);
    EXPECT_EQ(display->CreateSurface(0, 10), nullptr);
}

TEST_F(DisplayTest, WindowedModeTakesTheDesktopDepth) {
    std::unique_ptr<Display> display = MakeDisplay();
    ASSERT_TRUE(display->SetWindowedMode(640, 480));
    // In windowed mode the depth follows the headless desktop, 32 bits, and not a requested value.
    EXPECT_EQ(display->BitsPerPixel(), 32);
    EXPECT_EQ(display->CreateSurface(8, 8)->BitsPerPixel(), 32);
}

TEST_F(DisplayTest, FrameLimitPostsOneEscapeAfterThatManyFrames) {
    options.frameLimit = 3;
    SetRunOptions(options);
    std::unique_ptr<Display> display = MakeDisplay();
    std::unique_ptr<Surface> primary = display->CreatePrimarySurface();
    for (int frame = 1; frame <= 5; ++frame) {
        ASSERT_EQ(display->Show(*primary), ShowResult::Shown);
        // The Escape is posted exactly once, after the third Show, and frames 4 and 5 are still
        // shown without another one.
        EXPECT_EQ(EscapesWaiting(), frame == 3 ? 1 : 0) << "after frame " << frame;
    }
}

TEST_F(DisplayTest, CapturesEveryFrameAndKeepsTheLastForTheScreenshot) {
    const std::filesystem::path screenshot = folder / "last.png";

    options.screenshotPath = screenshot.string();
    options.captureDir = (folder / "frames").string();
    SetRunOptions(options);
    std::unique_ptr<Display> display = MakeDisplay();
    std::unique_ptr<Surface> primary = display->CreatePrimarySurface();
    // Pure RGB565 red, green and blue, one per shown frame, are expected back as 0xFF0000,
    // 0x00FF00 and 0x0000FF.
    for (std::uint16_t colour : {0xF800, 0x07E0, 0x001F}) {
        primary->Fill(colour);
        display->Show(*primary);
    }
    // Only shown frames count: the screenshot must hold the last shown frame (blue), not this
    // white fill.
    primary->Fill(0xFFFF);  // drawn but never shown
    std::string error;
    ASSERT_TRUE(FinishFrameRecording(error)) << error;

    const std::uint32_t shown[] = {0xFF0000, 0x00FF00, 0x0000FF};
    for (int index = 0; index < 3; ++index) {
        std::optional<Bitmap> frame = ReadPng((folder / "frames" / CaptureFileName(index)).string());
        ASSERT_TRUE(frame) << index;
        EXPECT_EQ(frame->At(0, 0), shown[index]);
    }
    // Three Show calls give files 0 to 2 and nothing for index 3.
    EXPECT_FALSE(std::filesystem::exists(folder / "frames" / CaptureFileName(3)));
    EXPECT_EQ(CaptureFileName(42), "frame_000042.png");
    std::optional<Bitmap> last = ReadPng(screenshot.string());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->width, 4);
    // (3, 2) is the bottom-right pixel of the 4 x 3 frame.
    EXPECT_EQ(last->At(3, 2), 0x0000FFu);
}

TEST_F(DisplayTest, ScreenshotWithoutAnyFrameIsBlack640x480) {
    const std::filesystem::path screenshot = folder / "none.png";
    // SetUp removed the folder and no display is made here, so it is created for the screenshot to
    // land in.
    std::filesystem::create_directories(folder);
    options.screenshotPath = screenshot.string();
    SetRunOptions(options);
    std::string error;
    ASSERT_TRUE(FinishFrameRecording(error)) << error;
    std::optional<Bitmap> picture = ReadPng(screenshot.string());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 640);
    EXPECT_EQ(picture->height, 480);
    // With no frame shown, the screenshot is a black picture of 640 x 480.
    EXPECT_EQ(picture->At(320, 240), 0u);
}

TEST_F(DisplayTest, RecordingFailuresAreReportedAtTheEnd) {
    // A directory under /proc cannot be created; Show still reports Shown, and the failure only
    // surfaces from FinishFrameRecording, with the path in the message.
    options.captureDir = "/proc/vorlane-cannot-make-this";
    SetRunOptions(options);
    std::unique_ptr<Display> display = MakeDisplay();
    std::unique_ptr<Surface> primary = display->CreatePrimarySurface();
    EXPECT_EQ(display->Show(*primary), ShowResult::Shown);
    std::string error;
    EXPECT_FALSE(FinishFrameRecording(error));
    EXPECT_NE(error.find("/proc/vorlane-cannot-make-this"), std::string::npos) << error;

    // Clears the failed state so the second check sees only the unwritable screenshot path.
    ResetFrameRecording();
    options = RunOptions{};
    options.screenshotPath = "/proc/vorlane-cannot-write.png";
    SetRunOptions(options);
    error.clear();
    EXPECT_FALSE(FinishFrameRecording(error));
    EXPECT_NE(error.find("/proc/vorlane-cannot-write.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace vorlane::platform
