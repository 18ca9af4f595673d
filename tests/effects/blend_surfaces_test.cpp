/*
 * Tests BlendSurfaces, which blends a rectangle of one offscreen surface onto another at a weight
 * and key, on a headless 640 by 480 16-bit display. Each test starts from a 300 by 300 panel
 * filled with 1 and a 640 by 320 warp filled with 0xFFFF, so a warp pixel that differs from 0xFFFF
 * was written. Only the destination's top-left is used, both areas are clipped to their surfaces,
 * and neither surface may stay locked afterwards.
 */
#include "effects/blend_surfaces.h"

#include <gtest/gtest.h>

#include <memory>

#include "display/display_device.h"
#include "display/offscreen_surface.h"
#include "platform/window.h"

namespace vorlane {
namespace {

class BlendSurfacesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.Create(window.get(), 640, 480, 16, false));
        ASSERT_TRUE(panel.Create(display.directDraw.get(), 300, 300));
        ASSERT_TRUE(warp.Create(display.directDraw.get(), 640, 320));
        panel.Fill(1);
        warp.Fill(0xFFFF);
    }

    // Reads the surface's pixels directly, taking each row as exactly 640 pixels.
    std::uint16_t WarpAt(int x, int y) const { return warp.surface->Pixels()[static_cast<std::size_t>(y) * 640 + x]; }

    // Counts the warp pixels that hold `value`, and checks that exactly `inside` of them are changed.
    void ExpectChanged(const platform::Rect& inside, std::uint16_t value) const {
        for (int y = 0; y < 320; ++y) {
            for (int x = 0; x < 640; ++x) {
                const bool in = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
                ASSERT_EQ(WarpAt(x, y), in ? value : 0xFFFF) << x << "," << y;
            }
        }
        // Both surfaces must be unlocked again once the blend returns.
        EXPECT_EQ(warp.lockBits, nullptr);
        EXPECT_EQ(panel.lockBits, nullptr);
    }

    std::unique_ptr<platform::Window> window = platform::CreateHeadlessWindow({"blend test", 640, 480, false});
    DisplayDevice display;
    OffscreenSurface panel;
    OffscreenSurface warp;
};

TEST_F(BlendSurfacesTest, PanelDarkensItsRectangleOfTheWarp) {
    BlendSurfaces(panel, warp, {0, 0, 300, 300}, {10, 10, 310, 310}, 128, 0xFFFF);
    ExpectChanged({10, 10, 310, 310}, 0x7BF0);
}

TEST_F(BlendSurfacesTest, OnlyTheDestinationsTopLeftCounts) {
    // The size comes from the 13 by 5 source, so 100..113 by 50..55 changes whatever the
    // destination's right and bottom say.
    BlendSurfaces(panel, warp, {0, 0, 13, 5}, {100, 50, 0, 0}, 128, 0xFFFF);
    ExpectChanged({100, 50, 113, 55}, 0x7BF0);
}

TEST_F(BlendSurfacesTest, OutOfRangeWeightsActAsFull) {
    // -1 is taken as full weight, so the panel's value 1 is copied.
    BlendSurfaces(panel, warp, {0, 0, 8, 8}, {0, 0, 8, 8}, -1, 0xFFFF);
    ExpectChanged({0, 0, 8, 8}, 0x0001);
}

TEST_F(BlendSurfacesTest, AreasHangingOffEitherSurfaceAreCut) {
    BlendSurfaces(panel, warp, {-20, -20, 10, 10}, {0, 0, 0, 0}, 256, 0xFFFF);  // only source (0..9, 0..9)
    // Cutting 20 pixels off the source's left and top also moves the destination start by 20.
    ExpectChanged({20, 20, 30, 30}, 0x0001);
    warp.Fill(0xFFFF);
    // 300 by 300 placed at 500,250 is cut at the warp's right and bottom edges.
    BlendSurfaces(panel, warp, {0, 0, 300, 300}, {500, 250, 0, 0}, 256, 0xFFFF);
    ExpectChanged({500, 250, 640, 320}, 0x0001);
    warp.Fill(0xFFFF);
    // The source is cut to its last 50 pixels each way, and the 30 columns and 40 rows that would
    // land left of and above the warp are dropped, leaving 20 by 10.
    BlendSurfaces(panel, warp, {250, 250, 400, 400}, {-30, -40, 0, 0}, 256, 0xFFFF);
    ExpectChanged({0, 0, 20, 10}, 0x0001);
}

TEST_F(BlendSurfacesTest, EmptyOrMissingAreasChangeNothing) {
    const platform::Rect empties[] = {{0, 0, 0, 300}, {0, 0, 300, 0}, {10, 10, 5, 20}, {300, 0, 310, 10},
                                      {0, 0, 300, 300}};
    for (const platform::Rect& rect : empties) {
        // The full-sized last rectangle is placed at x 640, past the warp; the others have zero
        // width, zero height, inverted sides or start at the panel's right edge.
        const platform::Rect at = rect == empties[4] ? platform::Rect{640, 0, 0, 0} : platform::Rect{0, 0, 0, 0};
        BlendSurfaces(panel, warp, rect, at, 128, 0xFFFF);
    }
    // A surface that was never created, on either side, makes the call do nothing.
    OffscreenSurface never;
    BlendSurfaces(never, warp, {0, 0, 4, 4}, {0, 0, 4, 4}, 128, 0xFFFF);
    BlendSurfaces(panel, never, {0, 0, 4, 4}, {0, 0, 4, 4}, 128, 0xFFFF);
    ExpectChanged({}, 0);
}

TEST_F(BlendSurfacesTest, KeyedSourcePixelsShowNothing) {
    panel.Fill(0xFFFF);
    warp.Fill(0x1234);
    // The whole panel holds the key, so nothing reaches the warp.
    BlendSurfaces(panel, warp, {0, 0, 300, 300}, {0, 0, 0, 0}, 200, 0xFFFF);
    EXPECT_EQ(WarpAt(0, 0), 0x1234);
    EXPECT_EQ(WarpAt(299, 299), 0x1234);
}

}  // namespace
}  // namespace vorlane
