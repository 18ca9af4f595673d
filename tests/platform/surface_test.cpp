/*
 * Checks the 16-bit software surface: a width x height buffer of RGB565 values with a pitch of two
 * bytes per pixel. Lock gives direct access to the pixels and does not nest, and while a surface
 * is locked every drawing call on it, as target or source, fails and changes nothing. Blit copies
 * a rectangle, skipping source pixels inside an inclusive colour-key range when asked; without a
 * Clipper the target rectangle must lie wholly on the surface, with one it is cut to the clip
 * list. Different sizes stretch by nearest neighbour, DrawText inks only the set font bits, and
 * CopyFrom needs equal sizes.
 */
#include "platform/surface.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/font.h"

namespace vorlane::platform {
namespace {

// A background no test draws, so any pixel still equal to it was left untouched.
constexpr std::uint16_t paper = 0x5555;

std::uint16_t PixelAt(const Surface& surface, int x, int y) {
    // Rows are packed with no padding, so pixel (x, y) is at y * width + x.
    const std::uint16_t value = surface.Pixels()[static_cast<std::size_t>(y) * surface.Width() + x];
    return value;
}

// Each pixel tells where it came from: 0x100 * y + x + 1 (never 0).
Surface NumberedSurface(int width, int height) {
    Surface surface(width, height, 16);
    std::uint16_t* pixels = surface.Lock();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixels[y * width + x] = static_cast<std::uint16_t>(0x100 * y + x + 1);
    }
    surface.Unlock();
    return surface;
}

TEST(Surface, PitchIsTwoBytesPerPixel) {
    Surface warp(640, 320, 16);
    // 640 pixels of two bytes give 1280 bytes a row.
    EXPECT_EQ(warp.Pitch(), 1280);
    EXPECT_EQ(warp.Pixels().size(), 640u * 320u);
}

TEST(Surface, LocksDoNotNest) {
    Surface surface(4, 4, 16);
    // Unlock without a Lock fails, a second Lock while locked returns null, and relocking yields
    // the same buffer.
    EXPECT_FALSE(surface.Unlock());
    std::uint16_t* pixels = surface.Lock();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(surface.Lock(), nullptr);
    EXPECT_TRUE(surface.Unlock());
    EXPECT_FALSE(surface.Unlock());
    EXPECT_EQ(surface.Lock(), pixels);
}

TEST(Surface, LockedSurfaceRefusesDrawing) {
    Surface locked(4, 4, 16);
    Surface other(4, 4, 16);
    // Filled before locking so the final check shows that none of the refused calls drew anything.
    ASSERT_TRUE(locked.Fill(paper));
    locked.Lock();
    const Rect all{0, 0, 4, 4};
    EXPECT_FALSE(locked.Fill(1));
    EXPECT_FALSE(locked.DrawText("A", 0, 0, 1));
    EXPECT_FALSE(locked.Blit(other, all, all, false));
    // A locked surface is refused as a blit source too.
    EXPECT_FALSE(other.Blit(locked, all, all, false));
    EXPECT_FALSE(locked.CopyFrom(other));
    locked.Unlock();
    EXPECT_EQ(PixelAt(locked, 3, 3), paper);
}

TEST(Surface, KeyedBlitSkipsPixelsInsideTheKey) {
    struct Case {
        std::uint16_t source;
        bool keyed;
        std::uint16_t expected;
    };
    // The key 0 to 0 covers only 0: 0x0001 just outside it is drawn, and an unkeyed blit copies 0
    // as well.
    const Case cases[] = {
        {0x0000, true, paper},  {0x0001, true, 0x0001}, {0xFFFF, true, 0xFFFF},
        {0xF800, true, 0xF800}, {0x0000, false, 0x0000},
    };
    for (const Case& c : cases) {
        Surface source(2, 2, 16);
        source.SetColourKey(ColourKey{0, 0});
        source.Fill(c.source);
        Surface target(2, 2, 16);
        target.Fill(paper);
        ASSERT_TRUE(source.Blit(target, {0, 0, 2, 2}, {0, 0, 2, 2}, c.keyed));
        EXPECT_EQ(PixelAt(target, 1, 1), c.expected) << std::hex << c.source << " keyed " << c.keyed;
    }
}

TEST(Surface, KeyRangeCoversLowToHigh) {
    Surface source(3, 1, 16);
    std::uint16_t* pixels = source.Lock();
    pixels[0] = 9;
    pixels[1] = 10;
    pixels[2] = 21;
    source.Unlock();
    // The low end of the range is included, so 10 is skipped while 9 below and 21 above are drawn.
    source.SetColourKey(ColourKey{10, 20});
    Surface target(3, 1, 16);
    target.Fill(paper);
    source.Blit(target, {0, 0, 3, 1}, {0, 0, 3, 1}, true);
    EXPECT_EQ(PixelAt(target, 0, 0), 9);
    EXPECT_EQ(PixelAt(target, 1, 0), paper);
    EXPECT_EQ(PixelAt(target, 2, 0), 21);
}

TEST(Surface, BlitPastTheEdgeIsCutWhenClippedAndRefusedOtherwise) {
    struct Case {
        const char* name;
        Rect targetRect;
        Rect sourceRect;
        bool acceptedUnclipped;
        bool acceptedClipped;
    };
    // Without a clipper any part past the target's edge refuses the whole blit; with one the part
    // off the surface is cut away and the rest drawn. A source rectangle off its surface, an empty
    // target or an inverted source is refused either way.
    const Case cases[] = {
        {"inside", {2, 2, 6, 6}, {0, 0, 4, 4}, true, true},
        {"past right and bottom", {5, 6, 9, 10}, {0, 0, 4, 4}, false, true},
        {"past left and top", {-2, -3, 2, 1}, {0, 0, 4, 4}, false, true},
        {"wholly outside", {20, 20, 24, 24}, {0, 0, 4, 4}, false, true},
        {"source past its surface", {0, 0, 4, 4}, {6, 6, 10, 10}, false, false},
        {"empty target", {3, 3, 3, 5}, {0, 0, 4, 4}, false, false},
        {"inverted source", {0, 0, 4, 4}, {4, 4, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        Surface source = NumberedSurface(8, 8);
        for (bool clipped : {false, true}) {
            Surface target(8, 8, 16);
            target.Fill(paper);
            if (clipped) {
                // A clip list holding only the full 8 x 8 surface, so the surface edge is the only
                // cut.
                auto clipper = std::make_shared<Clipper>();
                const Rect screen{0, 0, 8, 8};
                clipper->SetClipList({&screen, 1}, screen);
                target.SetClipper(clipper);
            }
            const bool accepted = source.Blit(target, c.targetRect, c.sourceRect, true);
            EXPECT_EQ(accepted, clipped ? c.acceptedClipped : c.acceptedUnclipped)
                << c.name << (clipped ? " clipped" : " unclipped");
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const bool inside = accepted && x >= c.targetRect.left && x < c.targetRect.right &&
                                        y >= c.targetRect.top && y < c.targetRect.bottom;
                    // Accepted cases use equal-sized rectangles, so source coordinates follow
                    // target ones one for one.
                    const int sourceX = c.sourceRect.left + x - c.targetRect.left;
                    const int sourceY = c.sourceRect.top + y - c.targetRect.top;
                    const std::uint16_t expected =
                        inside ? static_cast<std::uint16_t>(0x100 * sourceY + sourceX + 1) : paper;
                    ASSERT_EQ(PixelAt(target, x, y), expected) << c.name << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(Surface, ClipListOfTwoRectanglesDrawsOnlyInsideThem) {
    Surface source(8, 8, 16);
    source.Fill(7);
    Surface target(8, 8, 16);
    target.Fill(paper);
    const Rect rectangles[] = {{0, 0, 2, 2}, {6, 6, 10, 10}};
    auto clipper = std::make_shared<Clipper>();
    // The second rectangle runs past the 8 x 8 surface, leaving only its 2 x 2 corner at (6, 6);
    // with the first that makes 4 + 4 pixels.
    clipper->SetClipList(rectangles, {0, 0, 10, 10});
    target.SetClipper(clipper);
    ASSERT_TRUE(source.Blit(target, {0, 0, 8, 8}, {0, 0, 8, 8}, false));
    int drawn = 0;
    for (std::uint16_t pixel : target.Pixels()) drawn += pixel == 7;
    EXPECT_EQ(drawn, 4 + 4);
    EXPECT_EQ(PixelAt(target, 1, 1), 7);
    EXPECT_EQ(PixelAt(target, 7, 7), 7);
    EXPECT_EQ(PixelAt(target, 4, 4), paper);
}

TEST(Surface, StretchedBlitTakesTheNearestSourcePixel) {
    Surface source = NumberedSurface(4, 4);
    Surface grown(8, 8, 16);
    // Doubling makes each source pixel a 2 x 2 block: target (7, 2) comes from source (3, 1),
    // 0x104.
    ASSERT_TRUE(source.Blit(grown, {0, 0, 8, 8}, {0, 0, 4, 4}, false));
    EXPECT_EQ(PixelAt(grown, 0, 0), 0x001);
    EXPECT_EQ(PixelAt(grown, 1, 1), 0x001);
    EXPECT_EQ(PixelAt(grown, 7, 2), 0x104);
    Surface shrunk(2, 2, 16);
    // Halving takes every second pixel: target (1, 1) comes from source (2, 2), 0x203.
    ASSERT_TRUE(source.Blit(shrunk, {0, 0, 2, 2}, {0, 0, 4, 4}, false));
    EXPECT_EQ(PixelAt(shrunk, 0, 0), 0x001);
    EXPECT_EQ(PixelAt(shrunk, 1, 0), 0x003);
    EXPECT_EQ(PixelAt(shrunk, 1, 1), 0x203);
}

TEST(Surface, TextLeavesThePaperBetweenStrokes) {
    Surface surface(20, 16, 16);
    surface.Fill(paper);
    ASSERT_TRUE(surface.DrawText("H", 2, 1, 0xF800));
    for (int row = 0; row < glyphHeight; ++row) {
        for (int column = 0; column < glyphWidth; ++column) {
            // Column 0 is bit 0x80; pixels whose bit is clear keep the paper.
            const bool ink = (GlyphRow('H', row) & (0x80 >> column)) != 0;
            EXPECT_EQ(PixelAt(surface, 2 + column, 1 + row), ink ? 0xF800 : paper) << column << "," << row;
        }
    }
    EXPECT_EQ(PixelAt(surface, 0, 0), paper);
}

TEST(Surface, TextIsCutAtTheEdges) {
    Surface surface(10, 10, 16);
    surface.Fill(paper);
    // Text partly or wholly off the surface still succeeds; only the part on the surface is inked.
    EXPECT_TRUE(surface.DrawText("HHHH", -4, -5, 1));
    EXPECT_TRUE(surface.DrawText("H", 100, 100, 1));
    int inked = 0;
    for (std::uint16_t pixel : surface.Pixels()) inked += pixel == 1;
    EXPECT_GT(inked, 0);
}

TEST(Surface, CopyFromNeedsTheSameSize) {
    Surface source = NumberedSurface(4, 4);
    Surface same(4, 4, 16);
    Surface other(4, 5, 16);
    EXPECT_TRUE(same.CopyFrom(source));
    EXPECT_EQ(PixelAt(same, 3, 3), 0x304);
    // 4 x 5 against 4 x 4 is refused.
    EXPECT_FALSE(other.CopyFrom(source));
}

}  // namespace
}  // namespace vorlane::platform
