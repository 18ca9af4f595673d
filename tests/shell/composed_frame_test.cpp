// Whole frames of the scene through its own set-up and frame function, on a headless window under
// clocks the test moves, checked pixel by pixel against a frame the test composes itself: the warp
// from its formula, the panel as the blend written out, the typed page, the logos and the
// frames-per-second line. Rows with one resource missing leave just that part out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

#include "effects/texture.h"
#include "platform/bitmap.h"
#include "platform/frame_recorder.h"
#include "platform/manual_clock.h"
#include "platform/resources.h"
#include "platform/run_options.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "shell/config.h"
#include "shell/fps_line.h"
#include "shell/main_loop.h"
#include "shell/scene.h"
#include "shell/scene_globals.h"
#include "shell/shell_globals.h"

namespace vorlane {
namespace {

constexpr int warpTop = 80;  // the effect area on the screen
constexpr platform::Rect panel{10, 90, 310, 390};
constexpr std::uint32_t setUpTick = 5000;
constexpr std::uint32_t frameStepMs = 21;
constexpr int frames = 30;

// Texture coordinates of grid point (i, j) at warp time t, 16.16 fixed point.
struct Corner {
    std::int32_t u;
    std::int32_t v;
};

Corner WarpCorner(float t, int i, int j) {
    const auto a = static_cast<float>(4.0 * std::sin(1.23453264 * t) + 20.0 * std::sin(0.3 * t));
    const auto b = static_cast<float>(20.0 * std::sin(0.3232341 * t));
    const double y = 1.5 * i;
    const double s = std::sin(0.07362890625 * y + a);
    const double bend = (y - 128) * ((y - 128) * (y - 128)) * 3.0517578125e-6;  // 1 / 327680
    const double x = 1.5 * j;
    const double ripple = 3 * std::sin(2 * (0.07362890625 * x) + b);
    return {static_cast<std::int32_t>(((x + 7) + 5 * s) * 131072),
            static_cast<std::int32_t>((((y + 20 + ripple) + bend) + 6 * s) * 131072)};
}

// The warp's pixel at (x, y) of the effect area: pixel (r, k) of its 8 x 8 block samples at the left
// edge moved down r eighths (rounded down) plus k eighths of the way to the right edge.
std::uint16_t WarpPixel(float t, int x, int y) {
    const int i = y / 8, j = x / 8, r = y % 8, k = x % 8;
    const Corner topLeft = WarpCorner(t, i, j), bottomLeft = WarpCorner(t, i + 1, j);
    const Corner topRight = WarpCorner(t, i, j + 1), bottomRight = WarpCorner(t, i + 1, j + 1);
    const std::int32_t leftU = topLeft.u + r * ((bottomLeft.u - topLeft.u) >> 3);
    const std::int32_t leftV = topLeft.v + r * ((bottomLeft.v - topLeft.v) >> 3);
    const std::int32_t rightU = topRight.u + r * ((bottomRight.u - topRight.u) >> 3);
    const std::int32_t rightV = topRight.v + r * ((bottomRight.v - topRight.v) >> 3);
    const std::int32_t u = leftU + k * ((rightU - leftU) >> 3);
    const std::int32_t v = leftV + k * ((rightV - leftV) >> 3);
    const std::uint8_t texel = textureImage.pixels[((v >> 16) & 0xFF) * 256 + ((u >> 16) & 0xFF)];
    return textureImage.palette565[texel];
}

// The panel's pixel value 1 mixed half and half into d, field by field: d + (s - d + 64) x 128 / 256 - 32.
std::uint16_t PanelOver(std::uint16_t d) {
    const auto mix = [](int s, int field) { return field + ((s - field + 64) * 128 >> 8) - 32; };
    return static_cast<std::uint16_t>(mix(0, d >> 11) << 11 | mix(0, d >> 5 & 0x3F) << 5 | mix(1, d & 0x1F));
}

struct MissingCase {
    const char* label;
    const char* type;  // with name, the resource hidden; empty for none
    const char* name;
};

class ComposedFrameTest : public testing::TestWithParam<MissingCase> {
protected:
    void SetUp() override {
        platform::SetRunOptions({});
        platform::ResetFrameRecording();
        platform::HideResource(GetParam().type, GetParam().name);
        mainWindow = window.get();
    }
    void TearDown() override {
        ReleaseScene();
        mainWindow = nullptr;
        platform::ShowAllResources();
    }

    bool Missing(const char* name) const { return std::string_view(GetParam().name) == name; }

    // What the screen should show after the frames, composed from the parts' own rules.
    platform::Surface ExpectedFrame(float t) const {
        platform::Surface expected(screenWidth, screenHeight, 16);
        std::uint16_t* pixels = expected.Lock();
        const auto put = [&](int x, int y, std::uint16_t pixel) { pixels[y * screenWidth + x] = pixel; };
        for (int y = 0; y < effectAreaHeight; ++y) {
            for (int x = 0; x < screenWidth; ++x) {
                const std::uint16_t warp = Missing("IDB_BITMAP3") ? 0 : WarpPixel(t, x, y);
                const bool inPanel = x >= panel.left && x < panel.right && y + warpTop >= panel.top &&
                                     y + warpTop < panel.bottom;
                put(x, y + warpTop, inPanel ? PanelOver(warp) : warp);
            }
        }
        // The typed glyphs over the panel: their black is keyed out, and a cell's last column and
        // row are never drawn.
        const std::span<const std::uint16_t> sheet = textPager.fontSheet.surface != nullptr
                                                         ? textPager.fontSheet.surface->Pixels()
                                                         : std::span<const std::uint16_t>();
        const int sheetWidth = textPager.fontSheet.surface != nullptr ? textPager.fontSheet.surface->Width() : 0;
        for (int g = 0; g < textPager.glyphCount && !sheet.empty(); ++g) {
            const PlacedGlyph& glyph = textPager.page[g];
            const int index = glyph.character - 32;
            for (int dy = 0; dy < textPager.glyphHeight - 1; ++dy) {
                for (int dx = 0; dx < textPager.glyphWidth - 1; ++dx) {
                    const std::uint16_t ink = sheet[(textPager.glyphSourceY[index] + dy) * sheetWidth +
                                                    textPager.glyphSourceX[index] + dx];
                    if (ink != 0) put(glyph.x + dx, glyph.y + dy + warpTop, ink);
                }
            }
        }
        for (const auto& [name, left, top] : {std::tuple{"102", 231, 14}, std::tuple{"103", 263, 414}}) {
            if (Missing(name)) continue;
            const std::optional<platform::Bitmap> logo = platform::LoadBitmap(name, 0, 0);
            EXPECT_TRUE(logo) << "bitmap " << name;
            for (int y = 0; logo && y < logo->height; ++y) {
                for (int x = 0; x < logo->width; ++x) {
                    const std::uint16_t pixel = platform::ReduceToRgb565(logo->At(x, y));
                    if (pixel != 0) put(left + x, top + y, pixel);
                }
            }
        }
        expected.Unlock();
        // Frames over whole seconds elapsed, and less than one has passed: the frame count itself.
        char line[32];
        std::snprintf(line, sizeof line, "FPS: %.1f", static_cast<double>(frames));
        expected.DrawText(line, 8, 460, 0xF800);
        return expected;
    }

    platform::ManualClock clock{setUpTick};
    platform::ScopedClockSource useClock{clock};
    platform::ManualAudioClock audioClock;  // the music stands still: it plays no part in the picture
    platform::ScopedAudioClock useAudioClock{audioClock};
    std::unique_ptr<platform::Window> window =
        platform::CreateHeadlessWindow({"composed frame test", screenWidth, screenHeight, true});
};

TEST_P(ComposedFrameTest, ScreenIsTheWarpThePanelBlendedOverItThePageAndTheLogos) {
    ASSERT_TRUE(SetupScene());
    StartFrameClock();
    frameCount = 0;
    for (int frame = 0; frame < frames; ++frame) {
        clock.Advance(frameStepMs);
        ASSERT_TRUE(RenderFrame());
    }
    // Half the seconds since the set-up began, each step rounded to single precision.
    const std::uint32_t sinceSetUp = clock.TickCount() - setUpTick;
    ASSERT_EQ(sinceSetUp, 1000 + frames * frameStepMs);
    const float t = static_cast<float>(static_cast<float>(sinceSetUp) * 0.001f) * 0.5f;
    ASSERT_GT(t, 0.8f);

    if (!Missing("104")) {
        EXPECT_GT(textPager.glyphCount, 10) << "the page shows too little to check";
    }
    const platform::Surface expected = ExpectedFrame(t);
    // Each pixel counts for the first region holding it.
    struct Region {
        const char* name;
        platform::Rect area;
        int differing = 0;
    };
    Region regions[] = {
        {"the panel", panel},
        {"the one-pixel ring just outside the panel", {panel.left - 1, panel.top - 1, panel.right + 1, panel.bottom + 1}},
        {"the rest of the warp", {0, warpTop, screenWidth, warpTop + effectAreaHeight}},
        {"the rest of the screen (logos, frames-per-second line, black)", {0, 0, screenWidth, screenHeight}},
    };
    const std::span<const std::uint16_t> shown = display.primary->Pixels();
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            Region& region = *std::find_if(std::begin(regions), std::end(regions), [&](const Region& r) {
                return x >= r.area.left && x < r.area.right && y >= r.area.top && y < r.area.bottom;
            });
            const std::uint16_t want = expected.Pixels()[y * screenWidth + x];
            const std::uint16_t got = shown[y * screenWidth + x];
            if (got != want && ++region.differing <= 3) {
                ADD_FAILURE() << region.name << " at (" << x << ", " << y << "): " << std::hex << got << " instead of "
                              << want;
            }
        }
    }
    for (const Region& region : regions) EXPECT_EQ(region.differing, 0) << "pixels differing in " << region.name;
}

INSTANTIATE_TEST_SUITE_P(Resources, ComposedFrameTest,
                         testing::Values(MissingCase{"Nothing", "", ""}, MissingCase{"Track", "XM", "TRACK"},
                                         MissingCase{"TopLogo", "BITMAP", "102"},
                                         MissingCase{"BottomLogo", "BITMAP", "103"},
                                         MissingCase{"Texture", "BMP", "IDB_BITMAP3"},
                                         MissingCase{"Font", "BITMAP", "104"}),
                         [](const testing::TestParamInfo<MissingCase>& info) { return info.param.label; });

}  // namespace
}  // namespace vorlane
