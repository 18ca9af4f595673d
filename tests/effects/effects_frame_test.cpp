// Composes the effect part of a frame headlessly (warp, darkened panel, typed page, logos, keyed
// onto the back buffer as the scene does) and checks where things landed. The frames are saved
// as PNG files in the test's temporary folder for looking at.
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/display_device.h"
#include "display/offscreen_surface.h"
#include "effects/blend_surfaces.h"
#include "effects/pixel_tables.h"
#include "effects/text_pager.h"
#include "effects/texture.h"
#include "effects/warp_grid.h"
#include "platform/png_file.h"
#include "platform/window.h"
#include "shell/config.h"

namespace vorlane {
namespace {

// Screen rectangle, right and bottom exclusive, over the lower part of the panel. The panel is
// blended at (10, 10) to (310, 310) of the warp surface, and that surface is copied to screen row
// 80, so the panel covers screen rows 90 to 390. The typed page starts at warp (20, 20), which is
// screen row 100.
constexpr platform::Rect panelBelowText{10, 240, 310, 390};  // on screen, under the first page

// Sums the three RGB565 fields with red and blue doubled, so each 5-bit field weighs like the
// 6-bit green. White 0xFFFF gives 62 + 63 + 62 = 187 and black gives 0.
int Brightness(std::uint16_t pixel) { return (pixel >> 11) * 2 + ((pixel >> 5) & 0x3F) + (pixel & 0x1F) * 2; }

class EffectsFrameTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.Create(window.get(), screenWidth, screenHeight, screenBitsPerPixel, false));
        platform::Display* directDraw = display.directDraw.get();
        ASSERT_TRUE(warpSurface.Create(directDraw, screenWidth, effectAreaHeight));
        ASSERT_TRUE(panelSurface.Create(directDraw, 300, 300));
        ASSERT_TRUE(topLogo.Create(directDraw, 177, 52));
        ASSERT_TRUE(topLogo.UploadBitmap("102", 0, 0));
        ASSERT_TRUE(bottomLogo.Create(directDraw, 114, 52));
        ASSERT_TRUE(bottomLogo.UploadBitmap("103", 0, 0));
        // Same cell size, grid and origin as the pager tests: 11x11 cells, 16 columns by 6 rows,
        // first glyph at (20, 20) of the warp surface.
        pager.Create(directDraw, "104", 11, 11, 16, 6, 20, 20);
        BuildPixelTables();
        LoadTexture("IDB_BITMAP3");
        // Without a 565 palette, Compose would hand DrawWarpGrid no colour table, so setup stops
        // here.
        ASSERT_TRUE(textureImage.palette565);
    }
    void TearDown() override { FreeBmpImage(textureImage); }

    // Builds one frame in the scene's order: warp into the locked surface, panel blended over it,
    // the pager's next character on top, then the effect area and both logos copied to the
    // display. A panelWeight of 0 gives the baseline frame that the darkened panel is measured
    // against.
    void Compose(float time, int panelWeight = 128) {
        // The display is cleared on every call so that areas outside the warp band and the logos
        // read as exactly 0.
        display.Clear();
        warpSurface.Clear();
        panelSurface.Fill(1);
        ComputeWarpGrid(time, grid);
        std::uint16_t* pixels = warpSurface.Lock();
        ASSERT_NE(pixels, nullptr);
        DrawWarpGrid(grid, pixels, textureImage.palette565.get(), textureImage.pixels.get(), gridColumns, gridRows,
                     screenWidth);
        warpSurface.Unlock();
        BlendSurfaces(panelSurface, warpSurface, {0, 0, 300, 300}, {10, 10, 310, 310}, panelWeight, 0xFFFF);
        // The pager draws onto the warp surface after the blend, so the text sits over the
        // darkened panel rather than being darkened with it.
        pager.Step(warpSurface);
        warpSurface.BltTo(display, 0, 80, screenWidth, effectAreaHeight, 0, 0, screenWidth, effectAreaHeight);
        topLogo.BltTo(display, 231, 14, 177, 52, 0, 0, 177, 52);
        bottomLogo.BltTo(display, 263, 414, 114, 52, 0, 0, 114, 52);
    }

    void Save(const std::string& name) const {
        std::string error;
        // The process id in the name keeps runs that share the temporary folder from overwriting
        // each other's frames.
        const std::string path = testing::TempDir() + std::to_string(getpid()) + "_" + name;
        EXPECT_TRUE(platform::WritePng(path, *display.surface, error)) << error;
        std::printf("frame saved to %s\n", path.c_str());
    }

    // Reads the display surface as rows of screenWidth pixels.
    std::uint16_t ScreenAt(int x, int y) const { return display.surface->Pixels()[y * screenWidth + x]; }

    double MeanBrightness(const platform::Rect& area) const {
        double sum = 0;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) sum += Brightness(ScreenAt(x, y));
        }
        return sum / (area.Width() * area.Height());
    }

    std::unique_ptr<platform::Window> window = platform::CreateHeadlessWindow({"frame test", 640, 480, false});
    DisplayDevice display;
    OffscreenSurface warpSurface;
    OffscreenSurface panelSurface;
    OffscreenSurface topLogo;
    OffscreenSurface bottomLogo;
    TextPager pager;
    // Holds warpGridPoints points, recomputed by every Compose.
    std::vector<WarpPoint> grid = std::vector<WarpPoint>(warpGridPoints);
};

TEST_F(EffectsFrameTest, WarpPanelTextAndLogosLandWhereTheSceneShowsThem) {
    // Every call uses the same time, which keeps the warp still, so only the panel weight differs
    // between this baseline and the frames after it.
    Compose(2.0f, 0);
    const double withoutPanel = MeanBrightness(panelBelowText);
    // The first page, typed: one character per frame.
    for (int frame = 0; frame < 160; ++frame) Compose(2.0f);
    Save("effects_frame.png");

    int blackInWarp = 0;
    // Screen x 320 and up lies right of the panel, which ends at x 310, and right of the text, so
    // this block shows only the warp.
    for (int y = 80; y < 400; ++y) {
        for (int x = 320; x < 640; ++x) blackInWarp += ScreenAt(x, y) == 0;
    }
    EXPECT_EQ(blackInWarp, 0) << "the texture has no colour that turns into the key";
    EXPECT_LT(MeanBrightness(panelBelowText), 0.6 * withoutPanel) << "the panel darkens below the text";

    int textPixels = 0;
    // Screen rows 100 to 230 lie under the pager's origin. A threshold of 120 out of 187 counts
    // only bright glyph pixels, not the darkened warp around them.
    for (int y = 100; y < 230; ++y) {
        for (int x = 20; x < 300; ++x) textPixels += Brightness(ScreenAt(x, y)) > 120;
    }
    EXPECT_GT(textPixels, 1000);

    EXPECT_GT(MeanBrightness({231, 14, 408, 66}), 20.0);
    EXPECT_GT(MeanBrightness({263, 414, 377, 466}), 20.0);
    // These corners lie beside the logos and outside rows 80 to 400, where nothing is drawn after
    // the clear.
    EXPECT_EQ(MeanBrightness({0, 0, 231, 80}), 0.0);
    EXPECT_EQ(MeanBrightness({0, 400, 263, 480}), 0.0);
}

TEST_F(EffectsFrameTest, WarpMovesOverTime) {
    Compose(5.0f);
    Save("effects_warp_5s.png");
    const std::vector<std::uint16_t> early(display.surface->Pixels().begin(), display.surface->Pixels().end());
    Compose(20.0f);
    Save("effects_warp_20s.png");
    int changed = 0;
    for (int y = 80; y < 400; ++y) {
        for (int x = 320; x < 640; ++x) changed += early[y * screenWidth + x] != ScreenAt(x, y);
    }
    // More than half of the 102400 pixels in the warp-only block must differ between the two
    // times.
    EXPECT_GT(changed, 320 * 320 / 2);
}

}  // namespace
}  // namespace vorlane
