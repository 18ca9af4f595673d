/*
 * Checks DisplayDevice through a FakeWindow whose presenter logs every show and restore into a
 * PresenterLog the test can read and reset. Each test first calls Create with a window, a mode
 * size, a depth and a windowed flag. It then inspects the primary and back surfaces, the palette
 * or clipper, and what Present delivered to the log. The later tests cover the paths where
 * presenting is refused: while locked, after the output is lost, after a failed Create and after
 * Release.
 */
#include "display/display_device.h"

#include <gtest/gtest.h>

#include "platform/platform_error.h"
#include "tests/display/fake_window.h"

namespace vorlane {
namespace {

// log is declared before window because FakeWindow keeps a reference to it, and members are built
// in declaration order.
class DisplayDeviceTest : public testing::Test {
protected:
    PresenterLog log;
    FakeWindow window{log};
    DisplayDevice display;
};

// In 16-bit full-screen mode both surfaces take the mode size, start with every pixel zero, and
// need no palette.
TEST_F(DisplayDeviceTest, FullScreenHasABlackFlippingPairOfTheModeSize) {
    ASSERT_TRUE(display.Create(&window, 640, 480, 16, false));
    ASSERT_NE(display.primary, nullptr);
    ASSERT_NE(display.surface, nullptr);
    EXPECT_EQ(display.bitsPerPixel, 16);
    EXPECT_EQ(display.primary->Width(), 640);
    EXPECT_EQ(display.surface->Height(), 480);
    EXPECT_EQ(display.palette, nullptr);
    for (const auto* surface : {display.primary.get(), display.surface.get()}) {
        for (std::uint16_t pixel : surface->Pixels()) ASSERT_EQ(pixel, 0);
    }
}

// Each 64-entry block is a ramp that starts at black and rises by 4 per index: 0-63 red, 64-127
// green, 128-191 blue and 192-255 grey. So index 200 is (200 - 192) * 4 = 32 and index 255 is 63 *
// 4 = 252. The fourth field is 4 in every entry.
TEST_F(DisplayDeviceTest, EightBitModeCarriesThePaletteRamps) {
    ASSERT_TRUE(display.Create(&window, 640, 480, 8, false));
    ASSERT_NE(display.palette, nullptr);
    EXPECT_EQ(display.primary->GetPalette(), display.palette.get());
    struct Case {
        int index;
        platform::PaletteEntry entry;
    };
    const Case cases[] = {
        {0, {0, 0, 0, 4}},     {1, {4, 0, 0, 4}},     {63, {252, 0, 0, 4}},  {64, {0, 0, 0, 4}},
        {127, {0, 252, 0, 4}}, {128, {0, 0, 0, 4}},   {191, {0, 0, 252, 4}}, {192, {0, 0, 0, 4}},
        {200, {32, 32, 32, 4}}, {255, {252, 252, 252, 4}},
    };
    for (const Case& c : cases) {
        // Both the device's own table and the palette object attached to the primary must hold the
        // same entry.
        EXPECT_EQ(display.paletteEntries[c.index], c.entry) << c.index;
        EXPECT_EQ(display.palette->Entries()[c.index], c.entry) << c.index;
    }
}

// FakeWindow reports 24 desktop bits by default, and a windowed device takes that depth whatever
// is asked. It then needs a clipper on the primary and no palette.
TEST_F(DisplayDeviceTest, WindowedTakesTheDesktopDepthWhateverIsAsked) {
    ASSERT_TRUE(display.Create(&window, 640, 480, 8, true));
    EXPECT_EQ(display.bitsPerPixel, 24);
    EXPECT_EQ(display.palette, nullptr);
    ASSERT_NE(display.clipper, nullptr);
    EXPECT_EQ(display.primary->GetClipper(), display.clipper.get());
    display.Fill(0x0F0F);
    EXPECT_TRUE(display.Present());
    ASSERT_EQ(log.lastShown.size(), 640u * 480u);
    EXPECT_EQ(log.lastShown[1234], 0x0F0F);
}

// 640 * 479 + 639 is the last pixel, so the fill reached the whole frame that was shown.
TEST_F(DisplayDeviceTest, PresentShowsTheBackBuffer) {
    ASSERT_TRUE(display.Create(&window, 640, 480, 16, false));
    display.Fill(0xABCD);
    EXPECT_TRUE(display.Present());
    EXPECT_EQ(log.shows, 1);
    ASSERT_EQ(log.lastShown.size(), 640u * 480u);
    EXPECT_EQ(log.lastShown[640 * 479 + 639], 0xABCD);
}

// While locked, Present fails without calling Show. The write through lockBits reaches the primary
// only once a present succeeds after Unlock.
TEST_F(DisplayDeviceTest, PresentWhileLockedShowsNothing) {
    ASSERT_TRUE(display.Create(&window, 640, 480, 16, false));
    display.Lock();
    display.lockBits[0] = 0xFFFF;
    EXPECT_FALSE(display.Present());
    EXPECT_EQ(log.shows, 0);
    EXPECT_EQ(display.primary->Pixels()[0], 0);
    display.Unlock();
    EXPECT_TRUE(display.Present());
    EXPECT_EQ(log.lastShown[0], 0xFFFF);
}

// "lost once" runs one lost show, a restore, then a shown retry. "stays lost" gets one restore and
// one retry, then the frame is dropped. "cannot restore" means the failed restore stops the retry,
// leaving a single show.
TEST_F(DisplayDeviceTest, LostOutputIsRestoredOnceThenTheFrameIsDropped) {
    ASSERT_TRUE(display.Create(&window, 640, 480, 16, false));
    struct Case {
        const char* name;
        int lostShows;
        bool restoreWorks;
        bool presented;
        int shows;
        int restores;
    };
    const Case cases[] = {
        {"lost once, restored", 1, true, true, 2, 1},
        {"stays lost", 1000, true, false, 2, 1},
        {"cannot restore", 1000, false, false, 1, 1},
    };
    for (const Case& c : cases) {
        // Assigning a fresh log resets shows and restores for each case. The fields are, in order,
        // shows, restores, lostShowsLeft, restoreWorks and lastShown.
        log = PresenterLog{0, 0, c.lostShows, c.restoreWorks, {}};
        EXPECT_EQ(display.Present(), c.presented) << c.name;
        EXPECT_EQ(log.shows, c.shows) << c.name;
        EXPECT_EQ(log.restores, c.restores) << c.name;
    }
}

// The platform error is emptied first, so the message checked afterwards can only come from this
// Create. A null window is refused as well, and Present fails on a device that holds nothing.
TEST_F(DisplayDeviceTest, FailedCreateHoldsNothing) {
    platform::SetPlatformError("");
    EXPECT_FALSE(display.Create(&window, 640, 480, 24, false));
    EXPECT_EQ(display.directDraw, nullptr);
    EXPECT_EQ(display.primary, nullptr);
    EXPECT_EQ(display.surface, nullptr);
    EXPECT_EQ(platform::PlatformError(), "display mode 640x480x24 is not offered");
    EXPECT_FALSE(display.Create(nullptr, 640, 480, 16, false));
    EXPECT_FALSE(display.Present());
}

// Release must succeed with a lock held and a clipper set, clear every member including lockBits,
// and succeed again when called a second time.
TEST_F(DisplayDeviceTest, ReleaseGivesUpEverythingAndMayRunTwice) {
    ASSERT_TRUE(display.Create(&window, 640, 480, 8, false));
    const platform::Rect screen{0, 0, 640, 480};
    ASSERT_TRUE(display.SetClipRects({&screen, 1}));
    display.Lock();
    EXPECT_TRUE(display.Release());
    EXPECT_EQ(display.palette, nullptr);
    EXPECT_EQ(display.clipper, nullptr);
    EXPECT_EQ(display.primary, nullptr);
    EXPECT_EQ(display.surface, nullptr);
    EXPECT_EQ(display.directDraw, nullptr);
    EXPECT_EQ(display.lockBits, nullptr);
    EXPECT_TRUE(display.Release());
    EXPECT_FALSE(display.Present());
    EXPECT_FALSE(display.SetClipRects({&screen, 1}));
}

}  // namespace
}  // namespace vorlane
