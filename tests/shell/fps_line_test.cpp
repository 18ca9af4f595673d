/*
 * Checks DrawFpsLine on a clock the test sets. Each call counts one more frame in frameCount and
 * writes fpsText from that count and the whole seconds since fpsStartTick. The tests check that
 * text over a table of readings, then check the red glyph pixels it leaves on a headless display's
 * back buffer.
 */
#include "shell/fps_line.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/font.h"
#include "platform/manual_clock.h"
#include "platform/window.h"
#include "shell/shell_globals.h"

namespace vorlane {
namespace {

TEST(FpsLine, FramesDividedByWholeSecondsElapsed) {
    struct Case {
        std::uint32_t start;
        std::int32_t framesBefore;
        std::uint32_t elapsed;
        const char* text;
    };
    // For example, 99 frames before plus this one is 100, and 2500 ms is 2 whole seconds, so 50.0;
    // 95 plus one over 2000 ms gives 48.0; 4 plus one over 3000 ms gives 1.7. The last row starts
    // 256 ticks before the 32-bit wrap and still counts 2500 ms.
    const Case cases[] = {
        {5000, 99, 2500, "FPS: 50.0"},
        // Before the first whole second the count itself is shown, as in the second after it.
        {5000, 0, 0, "FPS: 1.0"},
        {5000, 46, 999, "FPS: 47.0"},
        {5000, 47, 1000, "FPS: 48.0"},
        {5000, 94, 1999, "FPS: 95.0"},
        {5000, 95, 2000, "FPS: 48.0"},
        {5000, 4, 3000, "FPS: 1.7"},
        {0xFFFFFF00u, 99, 2500, "FPS: 50.0"},
    };
    platform::ManualClock clock;
    platform::ScopedClockSource use(clock);
    for (const Case& c : cases) {
        fpsStartTick = c.start;
        frameCount = c.framesBefore;
        clock.Set(c.start + c.elapsed);
        DrawFpsLine();
        EXPECT_EQ(frameCount, c.framesBefore + 1);
        EXPECT_STREQ(fpsText, c.text) << c.framesBefore << " frames before, " << c.elapsed << " ms";
    }
}

TEST(FpsLine, DrawnInRedAt8460OnTheBackBuffer) {
    std::unique_ptr<platform::Window> window = platform::CreateHeadlessWindow({});
    ASSERT_TRUE(display.Create(window.get(), 640, 480, 16, false));
    platform::ManualClock clock(0);
    platform::ScopedClockSource use(clock);
    fpsStartTick = 0;
    frameCount = 0;
    DrawFpsLine();
    const auto pixels = display.surface->Pixels();
    const std::string text = fpsText;
    // Each pixel of the line is checked against the font's row bits, leftmost pixel in the top
    // bit, placed from (8, 460) in the 640-wide surface: ink is 0xF800 and every other pixel 0.
    for (int row = 0; row < platform::glyphHeight; ++row) {
        for (int x = 0; x < static_cast<int>(text.size()) * platform::glyphWidth; ++x) {
            const auto character = static_cast<unsigned char>(text[x / platform::glyphWidth]);
            const bool ink = platform::GlyphRow(character, row) & (0x80 >> (x % platform::glyphWidth));
            ASSERT_EQ(pixels[(460 + row) * 640 + 8 + x], ink ? 0xF800 : 0) << x << "," << row;
        }
    }
    display.Release();
}

}  // namespace
}  // namespace vorlane
