#pragma once
// Checks a picture of the intro's screen region by region: the warp in the effect area, the
// darkened panel, the typed page, the two logos, the red frames-per-second line, black elsewhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/bitmap.h"
#include "platform/rect.h"

namespace vorlane {

// Which parts the run had what it needs for (a missing texture or font leaves its part out).
struct IntroScreenParts {
    bool warp = true;
    bool text = true;
};

namespace intro_screen {

constexpr platform::Rect screen{0, 0, 640, 480};
constexpr platform::Rect warpArea{0, 80, 640, 400};
constexpr platform::Rect panel{10, 90, 310, 390};
constexpr platform::Rect panelLeftMargin{10, 90, 20, 390};  // inside the panel, left of the page
constexpr platform::Rect panelTopMargin{10, 90, 310, 100};  // inside the panel, above the page
constexpr platform::Rect leftOfPanel{0, 90, 10, 390};
constexpr platform::Rect abovePanel{10, 80, 310, 90};
constexpr platform::Rect rightOfPanel{320, 90, 620, 390};  // as large as the panel
constexpr platform::Rect topLogo{231, 14, 408, 66};
constexpr platform::Rect bottomLogo{263, 414, 377, 466};
constexpr platform::Rect fpsLine{8, 460, 8 + 8 * 12, 473};  // room for "FPS: 9999.9"
constexpr std::uint32_t red = 0xFF0000;

// Blending with the almost black panel at half weight leaves every component at most about half
// (132 of 255 for blue, whose panel value is 1); glyphs of the page are brighter than that.
constexpr int darkLimit = 136;

inline int Red(std::uint32_t pixel) { return static_cast<int>(pixel >> 16 & 0xFF); }
inline int Green(std::uint32_t pixel) { return static_cast<int>(pixel >> 8 & 0xFF); }
inline int Blue(std::uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }
inline int Brightest(std::uint32_t pixel) { return std::max({Red(pixel), Green(pixel), Blue(pixel)}); }

inline bool Inside(const platform::Rect& area, int x, int y) {
    return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
}

template <typename Predicate>
int Count(const platform::Bitmap& shot, const platform::Rect& area, Predicate predicate) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) count += predicate(shot.At(x, y), x, y) ? 1 : 0;
    }
    return count;
}

inline double MeanBrightness(const platform::Bitmap& shot, const platform::Rect& area) {
    double sum = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const std::uint32_t pixel = shot.At(x, y);
            sum += Red(pixel) + Green(pixel) + Blue(pixel);
        }
    }
    return sum / (static_cast<double>(area.Width()) * area.Height());
}

// The smallest rectangle holding every pixel of area that passes; empty (right <= left) if none.
template <typename Predicate>
platform::Rect Extent(const platform::Bitmap& shot, const platform::Rect& area, Predicate predicate) {
    platform::Rect extent{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (!predicate(shot.At(x, y))) continue;
            extent = {std::min(extent.left, x), std::min(extent.top, y), std::max(extent.right, x + 1),
                      std::max(extent.bottom, y + 1)};
        }
    }
    return extent;
}

inline bool Lit(std::uint32_t pixel) { return pixel != 0; }
inline bool Bright(std::uint32_t pixel) { return Brightest(pixel) > darkLimit; }

inline void ExpectBlackOutsideTheDrawnParts(const platform::Bitmap& shot) {
    const int lit = Count(shot, screen, [](std::uint32_t pixel, int x, int y) {
        return pixel != 0 && !Inside(warpArea, x, y) && !Inside(topLogo, x, y) && !Inside(bottomLogo, x, y) &&
               !Inside(fpsLine, x, y);
    });
    EXPECT_EQ(lit, 0) << "pixels lit outside the warp, the logos and the frames-per-second line";
}

// The screen's colour of an RGB565 pixel, as a PNG of the screen holds it.
inline std::uint32_t ShownColour(std::uint16_t pixel) {
    const std::uint32_t r = pixel >> 11, g = pixel >> 5 & 0x3F, b = pixel & 0x1F;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// The logo is its bitmap, placed at the rectangle's corner, with its black keyed out.
inline void ExpectLogo(const platform::Bitmap& shot, const platform::Rect& logo, const char* bitmapName) {
    const std::optional<platform::Bitmap> bitmap = platform::LoadBitmap(bitmapName, 0, 0);
    ASSERT_TRUE(bitmap) << "bitmap " << bitmapName;
    ASSERT_EQ(bitmap->width, logo.Width());
    ASSERT_EQ(bitmap->height, logo.Height());
    const int differing = Count(shot, logo, [&](std::uint32_t pixel, int x, int y) {
        return pixel != ShownColour(platform::ReduceToRgb565(bitmap->At(x - logo.left, y - logo.top)));
    });
    EXPECT_EQ(differing, 0) << "logo " << bitmapName << " at (" << logo.left << ", " << logo.top << ")";
    EXPECT_GT(Count(shot, logo, [](std::uint32_t pixel, int, int) { return Lit(pixel); }), logo.Width() * logo.Height() / 4)
        << "logo " << bitmapName << " shows little";
}

inline void ExpectFpsLine(const platform::Bitmap& shot) {
    const int notRed = Count(shot, fpsLine, [](std::uint32_t pixel, int, int) { return pixel != 0 && pixel != red; });
    EXPECT_EQ(notRed, 0) << "the frames-per-second line is pure red on black";
    const platform::Rect extent = Extent(shot, fpsLine, [](std::uint32_t pixel) { return pixel == red; });
    EXPECT_LE(extent.left, fpsLine.left + 1) << "the line starts at x = 8";
    EXPECT_LE(extent.top, fpsLine.top + 2) << "the line starts at y = 460";
    EXPECT_GE(extent.Width(), 8 * 8) << "\"FPS: \" and a rate";
}

inline void ExpectWarp(const platform::Bitmap& shot, bool drawn) {
    const int outsidePanel = warpArea.Width() * warpArea.Height() - panel.Width() * panel.Height();
    const int lit =
        Count(shot, warpArea, [](std::uint32_t pixel, int x, int y) { return pixel != 0 && !Inside(panel, x, y); });
    if (drawn) {
        // The texture has (next to) no black, and black is all the warp leaves out.
        EXPECT_GE(lit, outsidePanel * 99 / 100) << "the warp leaves holes in the effect area";
    } else {
        EXPECT_EQ(lit, 0) << "without a texture the effect area stays black";
    }
}

inline void ExpectDarkPanel(const platform::Bitmap& shot, bool overWarp) {
    for (const platform::Rect& margin : {panelLeftMargin, panelTopMargin}) {
        const int bright = Count(shot, margin, [](std::uint32_t pixel, int, int) { return Bright(pixel); });
        EXPECT_EQ(bright, 0) << "the panel's margins are at most half as bright as the warp can be";
    }
    if (overWarp) {
        EXPECT_LT(MeanBrightness(shot, panelLeftMargin), 0.6 * MeanBrightness(shot, leftOfPanel));
        EXPECT_LT(MeanBrightness(shot, panelTopMargin), 0.6 * MeanBrightness(shot, abovePanel));
        EXPECT_LT(MeanBrightness(shot, panel), 0.75 * MeanBrightness(shot, rightOfPanel))
            << "the panel, text and all, is darker than the warp beside it";
    } else {
        EXPECT_EQ(Count(shot, panelLeftMargin, [](std::uint32_t pixel, int, int) { return Lit(pixel); }), 0);
    }
}

inline void ExpectPage(const platform::Bitmap& shot, bool typed, int minimumGlyphPixels) {
    const int bright = Count(shot, panel, [](std::uint32_t pixel, int, int) { return Bright(pixel); });
    if (!typed) {
        EXPECT_EQ(bright, 0) << "without a font the page shows nothing";
        return;
    }
    EXPECT_GE(bright, minimumGlyphPixels) << "too little of the page is typed";
    const platform::Rect extent = Extent(shot, panel, Bright);
    EXPECT_LE(extent.left, 22) << "the page starts at x = 20";
    EXPECT_LE(extent.top, 102) << "the page starts at y = 100";
}

}  // namespace intro_screen

// Every region of the screen, for a run with the given parts; the page must show at least
// minimumGlyphPixels pixels brighter than the panel can be.
inline void ExpectIntroScreen(const platform::Bitmap& shot, IntroScreenParts parts, int minimumGlyphPixels) {
    using namespace intro_screen;
    ASSERT_EQ(shot.width, screen.Width());
    ASSERT_EQ(shot.height, screen.Height());
    ExpectBlackOutsideTheDrawnParts(shot);
    ExpectLogo(shot, topLogo, "102");
    ExpectLogo(shot, bottomLogo, "103");
    ExpectFpsLine(shot);
    ExpectWarp(shot, parts.warp);
    ExpectDarkPanel(shot, parts.warp);
    ExpectPage(shot, parts.text, minimumGlyphPixels);
}

}  // namespace vorlane
