/*
 * Tests the text pager, which takes one byte of its script per Step and draws glyphs cut from a
 * font sheet onto a surface. Each test creates a 640x320 page and a pager with 11x11 cells
 * starting at (20, 20), loads a script with UseScript or keeps the embedded one, then steps it.
 * The results checked are the pager's list of placed glyphs and the page's pixels. Some bytes are
 * codes: 10 starts a new line, 13 and a digit hold the page (digit 2 holds 200 frames), 8 clears
 * it, and the end starts over from the top.
 */
#include "effects/text_pager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/display_device.h"
#include "display/offscreen_surface.h"
#include "platform/resources.h"
#include "platform/window.h"

namespace vorlane {
namespace {

// One glyph on the page: the pen position and the byte typed there.
struct Placed {
    std::int32_t x, y;
    char character;
    bool operator==(const Placed&) const = default;
};

// Lets gtest print glyph lists readably when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Placed& placed) {
    return out << placed.character << "@(" << placed.x << "," << placed.y << ")";
}

class TextPagerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.Create(window.get(), 640, 480, 16, false));
        ASSERT_TRUE(page.Create(display.directDraw.get(), 640, 320));
    }
    // Tests that hide resources rely on this to show them again for the next test.
    void TearDown() override { platform::ShowAllResources(); }

    void CreatePager(std::int32_t columns = 16, std::int32_t rows = 6) {
        // Cells are 11x11, the grid is columns by rows of cells, and the pen starts at (20, 20).
        ASSERT_EQ(pager.Create(display.directDraw.get(), "104", 11, 11, columns, rows, 20, 20), 1);
    }

    void UseScript(const std::string& script) {
        pager.LoadScript({reinterpret_cast<const std::uint8_t*>(script.data()), script.size()});
    }

    // Steps once onto a cleared page and returns what the page holds.
    std::vector<Placed> Step() {
        // The page is cleared before each Step, so any ink found afterwards is what the pager drew
        // that frame for the glyphs on its list.
        page.Clear();
        EXPECT_EQ(pager.Step(page), 1);
        std::vector<Placed> placed;
        for (std::int32_t k = 0; k < pager.glyphCount; ++k) {
            placed.push_back({pager.page[k].x, pager.page[k].y, static_cast<char>(pager.page[k].character)});
        }
        return placed;
    }

    int InkedPixels() const {
        int inked = 0;
        // 0 is black, which the pager keys out, so any other value is ink.
        for (std::uint16_t pixel : page.surface->Pixels()) inked += pixel != 0;
        return inked;
    }

    std::unique_ptr<platform::Window> window = platform::CreateHeadlessWindow({"pager test", 640, 480, false});
    DisplayDevice display;
    OffscreenSurface page;
    TextPager pager;
};

TEST_F(TextPagerTest, TypesHoldsClearsAndStartsOver) {
    CreatePager();
    // H, I, byte 13 with digit 2, byte 8, then K.
    UseScript("HI\r2\bK");
    const Placed h{20, 20, 'H'};
    const Placed i{31, 20, 'I'};
    EXPECT_EQ(Step(), (std::vector{h}));
    EXPECT_EQ(Step(), (std::vector{h, i}));
    EXPECT_EQ(Step(), (std::vector{h, i}));  // reads the pause code and its digit
    // Frames 4 to 203 are the 200 held frames, after which the cursor rests on byte 8 at index 4.
    for (int frame = 4; frame <= 203; ++frame) ASSERT_EQ(Step(), (std::vector{h, i})) << frame;
    EXPECT_EQ(pager.cursor, 4);
    EXPECT_EQ(Step(), std::vector<Placed>{});                    // 204: the clear
    EXPECT_EQ(Step(), (std::vector{Placed{20, 20, 'K'}}));       // 205
    EXPECT_EQ(Step(), std::vector<Placed>{});                    // 206: the end
    EXPECT_EQ(Step(), (std::vector{h}));                         // 207: from the top
}

TEST_F(TextPagerTest, NewLinesReturnThePenAndMoveItDown) {
    CreatePager();
    UseScript("AB\nC\n\nD");
    for (int frame = 0; frame < 6; ++frame) Step();
    // Each line break returns x to 20 and adds 11 to y; the empty line puts D's row at 20 + 3 * 11
    // = 53.
    EXPECT_EQ(Step(), (std::vector<Placed>{{20, 20, 'A'}, {31, 20, 'B'}, {20, 31, 'C'}, {20, 53, 'D'}}));
}

TEST_F(TextPagerTest, PauseCodeVariantsNeverHoldWrongly) {
    CreatePager();
    UseScript("A\r0B");
    Step();
    Step();  // the code and its digit 0 in one frame, holding nothing
    EXPECT_EQ(pager.pauseFrames, 0);
    EXPECT_EQ(Step().back(), (Placed{31, 20, 'B'}));

    UseScript("A\rXB");  // not a digit: counts as 0 and is skipped all the same
    Step();
    Step();
    EXPECT_EQ(pager.pauseFrames, 0);
    EXPECT_EQ(Step().back(), (Placed{31, 20, 'B'}));
}

TEST_F(TextPagerTest, PauseCodeAtTheVeryEndStopsAtTheTerminator) {
    CreatePager();
    UseScript("A\r");
    Step();
    Step();
    EXPECT_EQ(pager.cursor, 2);  // still on the NUL, not past it
    EXPECT_EQ(pager.pauseFrames, 0);
    // Reaching the terminator empties the page, and the next Step types from the top again.
    EXPECT_EQ(Step(), std::vector<Placed>{});
    EXPECT_EQ(Step(), (std::vector{Placed{20, 20, 'A'}}));
    for (int frame = 0; frame < 50; ++frame) {
        Step();
        // The cursor must stay within the script, however many times it restarts.
        ASSERT_LE(pager.cursor, pager.textLength);
    }
}

TEST_F(TextPagerTest, SpacesAdvanceAndHighBytesAreSkipped) {
    CreatePager();
    UseScript("A \x80\xFF" "B");
    for (int frame = 0; frame < 4; ++frame) Step();
    // A space takes a glyph slot and an 11-pixel advance. 0x80 and 0xFF each take a frame but
    // place nothing, so B follows the space at x 42 on the fifth Step.
    EXPECT_EQ(Step(), (std::vector<Placed>{{20, 20, 'A'}, {31, 20, ' '}, {42, 20, 'B'}}));
}

TEST_F(TextPagerTest, PenIsNeverWrappedAndThePageHoldsAtMost2000Glyphs) {
    CreatePager();
    UseScript(std::string(2100, 'W'));
    for (int frame = 0; frame < 2100; ++frame) Step();
    // Glyphs past 2000 are not added while typing goes on, so the cursor still reaches 2100.
    EXPECT_EQ(pager.glyphCount, TextPager::maxPageGlyphs);
    EXPECT_EQ(pager.page[99].x, 20 + 99 * 11);
    // The pen keeps moving right, to 20 + 1999 * 11 = 22009, far past the 640-pixel page.
    EXPECT_EQ(pager.page[1999].x, 20 + 1999 * 11);
    EXPECT_EQ(pager.cursor, 2100);
}

TEST_F(TextPagerTest, DrawsTenByTenPixelsOfEachCellWithBlackKeyedOut) {
    CreatePager();
    UseScript("\x7F");  // the last cell: a checker board, every other pixel black
    Step();
    // Byte 127 is glyph 95, at column 15 and row 5 of a 16-wide grid. With 12-pixel steps after a
    // 1-pixel gutter, that is 1 + 15 * 12 = 181 and 1 + 5 * 12 = 61.
    EXPECT_EQ(pager.glyphSourceX[95], 181);
    EXPECT_EQ(pager.glyphSourceY[95], 61);
    std::uint16_t* sheet = pager.fontSheet.Lock();
    ASSERT_NE(sheet, nullptr);
    // lockPitch is in bytes, at two bytes per pixel.
    const std::int32_t sheetStride = pager.fontSheet.lockPitch / 2;
    for (int y = 0; y < 320; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool inCell = x >= 20 && x < 30 && y >= 20 && y < 30;
            // Only the 10x10 block at the pen may change, and there each pixel equals the sheet's;
            // black sheet pixels leave the cleared page at 0.
            const std::uint16_t expected = inCell ? sheet[(61 + y - 20) * sheetStride + 181 + x - 20] : 0;
            ASSERT_EQ(page.surface->Pixels()[y * 640 + x], expected) << x << "," << y;
        }
    }
    pager.fontSheet.Unlock();
}

TEST_F(TextPagerTest, GlyphsBeyondASmallerSheetAreNotRead) {
    CreatePager(16, 2);  // codes 32..63 only
    UseScript("A1");
    Step();
    // 'A' is code 65, beyond the 32 codes a 16x2 sheet holds, so nothing is drawn; '1', code 49,
    // is within it.
    EXPECT_EQ(InkedPixels(), 0);
    Step();
    EXPECT_GT(InkedPixels(), 0);
}

TEST_F(TextPagerTest, TypesTheEmbeddedScript) {
    CreatePager();
    EXPECT_GT(pager.textLength, 500);
    // The embedded script begins with V.
    EXPECT_EQ(Step(), (std::vector{Placed{20, 20, 'V'}}));
    EXPECT_GT(InkedPixels(), 20);
}

TEST_F(TextPagerTest, MissingScriptRestartsEveryFrameAndDrawsNothing) {
    platform::HideResource("STRING", "1");
    CreatePager();
    // Without the STRING resource the script is empty, so each Step restarts at cursor 0.
    EXPECT_EQ(pager.textLength, 0);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(Step(), std::vector<Placed>{});
        EXPECT_EQ(pager.cursor, 0);
    }
    EXPECT_EQ(InkedPixels(), 0);
}

TEST_F(TextPagerTest, MissingFontStillAdvancesTheScript) {
    platform::HideResource("BITMAP", "104");
    CreatePager();
    UseScript("AB");
    // Glyphs are still placed and counted; only the drawing is missing.
    EXPECT_EQ(Step().size(), 1u);
    EXPECT_EQ(Step().size(), 2u);
    EXPECT_EQ(InkedPixels(), 0);
}

TEST_F(TextPagerTest, CreatingAgainWithoutTheFontDropsTheEarlierSheet) {
    CreatePager();
    platform::HideResource("BITMAP", "104");
    // This Create finds no sheet and must leave no earlier sheet to draw with.
    CreatePager();
    UseScript("AB");
    Step();
    EXPECT_EQ(InkedPixels(), 0);
}

TEST(TextPager, StepBeforeCreateDrawsNothing) {
    TextPager pager;
    OffscreenSurface nowhere;
    // Step on a pager that was never created still returns 1 and places nothing.
    EXPECT_EQ(pager.Step(nowhere), 1);
    EXPECT_EQ(pager.glyphCount, 0);
}

}  // namespace
}  // namespace vorlane
