/*
 * Checks the lock bookkeeping, fill, blit clipping, clip list and text drawing of SurfaceBase,
 * using the back buffer of a 640x480 16-bit DisplayDevice built over FakeWindow. Most tests
 * compare the wrapper's lockBits and lockPitch with the platform surface's own lock state. Some
 * take or drop the platform lock directly to see how the wrapper answers. BackBufferAt reads the
 * back buffer row-major at 640 pixels per row.
 */
#include "display/surface_base.h"

#include <gtest/gtest.h>

#include "display/display_device.h"
#include "display/offscreen_surface.h"
#include "tests/display/fake_window.h"
#include "platform/font.h"

namespace vorlane {
namespace {

class SurfaceBaseTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.Create(&window, 640, 480, 16, false)); }

    std::uint16_t BackBufferAt(int x, int y) {
        return display.surface->Pixels()[static_cast<std::size_t>(y) * 640 + x];
    }

    PresenterLog log;
    FakeWindow window{log};
    DisplayDevice display;
};

// The 1280 pitch is 640 pixels of 2 bytes. After Unlock, lockBits is null and the pitch is 0
// again.
TEST_F(SurfaceBaseTest, SecondLockReturnsTheSamePointerAndOneUnlockEndsIt) {
    std::uint16_t* first = display.Lock();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(display.lockPitch, 1280);
    // The platform refuses a second lock, so the same pointer can only come from the wrapper.
    EXPECT_EQ(display.Lock(), first);
    EXPECT_TRUE(display.Unlock());
    EXPECT_EQ(display.lockBits, nullptr);
    EXPECT_EQ(display.lockPitch, 0);
    EXPECT_FALSE(display.surface->IsLocked());
}

TEST_F(SurfaceBaseTest, UnlockWhenNotLockedLeavesThePlatformAlone) {
    // Locked behind the wrapper's back: an unlock through the wrapper would undo this.
    ASSERT_NE(display.surface->Lock(), nullptr);
    // With no lock recorded, Unlock fails and leaves the platform lock in place.
    EXPECT_FALSE(display.Unlock());
    EXPECT_TRUE(display.surface->IsLocked());
}

// A platform lock already held makes Lock fail, and the wrapper records nothing.
TEST_F(SurfaceBaseTest, LockThatThePlatformRefusesChangesNothing) {
    display.surface->Lock();
    EXPECT_EQ(display.Lock(), nullptr);
    EXPECT_EQ(display.lockBits, nullptr);
    EXPECT_EQ(display.lockPitch, 0);
}

// The surface was unlocked directly, so the platform refuses the wrapper's unlock. The wrapper
// keeps its pointer and pitch.
TEST_F(SurfaceBaseTest, UnlockThatThePlatformRefusesKeepsTheSurfaceLocked) {
    std::uint16_t* pixels = display.Lock();
    display.surface->Unlock();
    EXPECT_FALSE(display.Unlock());
    EXPECT_EQ(display.lockBits, pixels);
    EXPECT_EQ(display.lockPitch, 1280);
}

TEST_F(SurfaceBaseTest, FillAndClearCoverTheWholeSurface) {
    EXPECT_TRUE(display.Fill(0x1234));
    EXPECT_EQ(BackBufferAt(0, 0), 0x1234);
    EXPECT_EQ(BackBufferAt(639, 479), 0x1234);
    EXPECT_TRUE(display.Clear());
    EXPECT_EQ(BackBufferAt(320, 240), 0);
}

// A 100-pixel-wide blit at x 600 runs to 700, past 640. The one at -50, 475 crosses the left and
// bottom edges, and the one at 700 misses the screen entirely. Without a clip list only the blit
// inside the screen is accepted. With a screen-sized list all four are accepted and cut to the
// screen.
TEST_F(SurfaceBaseTest, BlitPastTheScreenIsRefusedUntilAClipListCutsIt) {
    OffscreenSurface source;
    ASSERT_TRUE(source.Create(display.directDraw.get(), 100, 10));
    source.Fill(0x0001);
    struct Case {
        std::int32_t dx, dy;
        bool unclipped, clipped;
    };
    const Case cases[] = {{0, 0, true, true}, {600, 0, false, true}, {-50, 475, false, true},
                          {700, 0, false, true}};
    for (bool clipped : {false, true}) {
        if (clipped) {
            const platform::Rect screen{0, 0, 640, 480};
            ASSERT_TRUE(display.SetClipRects({&screen, 1}));
        }
        for (const Case& c : cases) {
            display.Clear();
            const bool expected = clipped ? c.clipped : c.unclipped;
            EXPECT_EQ(source.BltTo(display, c.dx, c.dy, 100, 10, 0, 0, 100, 10), expected)
                << c.dx << "," << c.dy << (clipped ? " clipped" : "");
            // A clipped blit starts at the screen edge, so -50, 475 is checked at 0, 475. The case
            // at 700 is accepted but draws nothing.
            const bool onScreen = expected && c.dx < 640;
            const int x = std::max(c.dx, 0);
            const int y = std::max(c.dy, 0);
            if (onScreen) {
                EXPECT_EQ(BackBufferAt(x, y), 0x0001) << c.dx << "," << c.dy;
            }
        }
    }
    // Each case clears first, so after the last case, at 700, the top-right pixel must still be
    // black.
    EXPECT_EQ(BackBufferAt(639, 0), 0) << "the last case reached nothing";
}

// Rectangles are left, top, right, bottom, and the bound takes the smallest left and top and the
// largest right and bottom. So {0,0,10,10} and {5,-3,20,8} give {0,-3,20,10}. An empty list gives
// the values shown in the third case.
TEST_F(SurfaceBaseTest, ClipListBoundCoversEveryRectangle) {
    struct Case {
        std::vector<platform::Rect> rectangles;
        platform::Rect bound;
    };
    const Case cases[] = {
        {{{0, 0, 640, 480}}, {0, 0, 640, 480}},
        {{{0, 0, 10, 10}, {5, -3, 20, 8}}, {0, -3, 20, 10}},
        {{}, {64000, 64000, -64000, -64000}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(display.SetClipRects(c.rectangles));
        ASSERT_NE(display.clipper, nullptr);
        EXPECT_EQ(display.clipper->Bound(), c.bound);
        EXPECT_EQ(display.clipper->Rectangles().size(), c.rectangles.size());
        EXPECT_EQ(display.surface->GetClipper(), display.clipper.get());
    }
}

// 255 as a colour ref is pure red, which becomes 0xF800. Pixels outside the glyph keep the 0x0841
// fill.
TEST_F(SurfaceBaseTest, TextUsesTheGdiColourOnATransparentBackground) {
    display.Fill(0x0841);
    ASSERT_TRUE(display.DrawText("F", 8, 460, 255));
    // The F's upright is its first column, rows 1 to 9 of the cell.
    for (int row = 1; row <= 9; ++row) EXPECT_EQ(BackBufferAt(8, 460 + row), 0xF800) << row;
    EXPECT_EQ(BackBufferAt(8, 460), 0x0841);
    EXPECT_EQ(BackBufferAt(14, 467), 0x0841);
}

// A locked surface refuses text. A default SurfaceBase fails DrawText, Lock and Unlock, but Clear
// returns true.
TEST_F(SurfaceBaseTest, TextNeedsAnUnlockedSurface) {
    display.Lock();
    EXPECT_FALSE(display.DrawText("x", 0, 0, 255));
    display.Unlock();
    SurfaceBase empty;
    EXPECT_FALSE(empty.DrawText("x", 0, 0, 255));
    EXPECT_EQ(empty.Lock(), nullptr);
    EXPECT_FALSE(empty.Unlock());
    EXPECT_TRUE(empty.Clear());
}

// A colour ref holds red in its low byte and blue in its high byte. 0x070307 gives 7 >> 3, 3 >> 2
// and 7 >> 3, all 0, so the low bits are dropped.
TEST(PixelFromColorRef, KeepsTheTopBitsOfEachComponent) {
    EXPECT_EQ(PixelFromColorRef(0x0000FF), 0xF800);  // red
    EXPECT_EQ(PixelFromColorRef(0x00FF00), 0x07E0);  // green
    EXPECT_EQ(PixelFromColorRef(0xFF0000), 0x001F);  // blue
    EXPECT_EQ(PixelFromColorRef(0xFFFFFF), 0xFFFF);
    EXPECT_EQ(PixelFromColorRef(0x070307), 0x0000);
}

}  // namespace
}  // namespace vorlane
