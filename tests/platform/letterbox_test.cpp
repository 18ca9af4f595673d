// Frames shown sharp: scaled by whole factors, nearest neighbour, centred with black bars. The rule
// on its own, then the real SDL2 window on an X server of the test's own (Xvfb), read back pixel by
// pixel.

#include "platform/sdl2/letterbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/platform_error.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "tests/platform/xvfb_screen.h"

// GCC says AddressSanitizer is on by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define VORLANE_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLANE_LEAK_CHECK 1
#endif
#endif
#if defined(VORLANE_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

namespace vorlane::platform {
namespace {

TEST(Letterbox, LargestWholeFactorCentredAndShrunkOnlyWhenNothingFits) {
    struct Case {
        const char* what;
        int width;
        int height;
        Rect expected;
    };
    const Case cases[] = {
        {"as large as the frame", 640, 480, {0, 0, 640, 480}},
        {"1280 x 1024: twice, bars above and below", 1280, 1024, {0, 32, 1280, 992}},
        {"full HD: twice, the height limits 1080 / 480 to 2", 1920, 1080, {320, 60, 1600, 1020}},
        {"2560 x 1440: three times", 2560, 1440, {320, 0, 2240, 1440}},
        {"a window the user widened", 1000, 500, {180, 10, 820, 490}},
        {"one pixel short of twice", 1279, 959, {319, 239, 959, 719}},
        {"half the size: shrunk, shape kept", 320, 240, {0, 0, 320, 240}},
        {"narrow: the width sets the scale", 100, 480, {0, 202, 100, 277}},
        {"low: the height sets the scale", 640, 100, {253, 0, 386, 100}},
        {"no output", 0, 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(LetterboxRect(c.width, c.height, 640, 480), c.expected) << c.what;
}

// Eight colours, each component all or nothing, so every renderer converts them from RGB565 alike;
// every pixel differs from its right and lower neighbours, so any filtering shows.
std::uint16_t PatternPixel(int x, int y) {
    const int index = (x & 1) | (y & 1) << 1 | ((x / 2 + y / 3) & 1) << 2;
    return static_cast<std::uint16_t>((index & 1 ? 0xF800 : 0) | (index & 2 ? 0x07E0 : 0) | (index & 4 ? 0x001F : 0));
}

std::uint32_t ScreenColour(std::uint16_t pixel) {
    return (pixel & 0xF800 ? 0xFF0000u : 0) | (pixel & 0x07E0 ? 0x00FF00u : 0) | (pixel & 0x001F ? 0x0000FFu : 0);
}

// Renderers may lose a bit on the way to the screen (a full 6-bit green shows as 254 under Xvfb), so
// a component counts as full from 240 and as nothing up to 15; anything between is a mixed pixel.
bool Matches(std::uint32_t shown, std::uint32_t expected) {
    for (const int shift : {0, 8, 16}) {
        const std::uint32_t component = shown >> shift & 0xFF;
        if ((expected >> shift & 0xFF) != 0 ? component < 240 : component > 15) return false;
    }
    return true;
}

// SDL's X11 video, once given up, leaves blocks of X11's and D-Bus's behind with nothing pointing
// at them (it unloads X11's libraries with it); they are not ours, so the leak check looks away while
// the window exists. The SDL2 window's own objects are leak-checked on SDL's dummy driver.
class X11LeaksIgnored {
#if defined(VORLANE_LEAK_CHECK)
    __lsan::ScopedDisabler disabler;
#endif
};

class Sdl2OnXvfbTest : public testing::Test {
protected:
    void SetUp() override {
        if (!XvfbScreen::Installed()) {
            GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb): the picture on a real X screen is not checked";
        }
        std::string error;
        ASSERT_TRUE(server.Start(screenWidth, screenHeight, error)) << error;
        if (const char* display = std::getenv("DISPLAY")) earlierDisplay = display;
        setenv("DISPLAY", server.Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        std::uint16_t* pixels = frame.Lock();
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) pixels[y * 640 + x] = PatternPixel(x, y);
        }
        frame.Unlock();
    }
    void TearDown() override {
        unsetenv("SDL_VIDEODRIVER");
        if (earlierDisplay) {
            setenv("DISPLAY", earlierDisplay->c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
    }

    // Shows the frame in a window made with settings, and checks that the screen holds it at
    // (left, top), each source pixel a factor x factor square, with black all around.
    void ExpectShownAt(const WindowSettings& settings, int left, int top, int factor) {
        [[maybe_unused]] const X11LeaksIgnored whileTheWindowExists;
        std::unique_ptr<Window> window = CreateSdl2Window(settings);
        ASSERT_NE(window, nullptr) << PlatformError();
        std::unique_ptr<Presenter> presenter = window->CreatePresenter();
        ASSERT_NE(presenter, nullptr) << PlatformError();
        ASSERT_EQ(presenter->Show(frame), ShowResult::Shown);
        int width = 0;
        int height = 0;
        const std::vector<std::uint32_t> screen = server.Pixels(width, height);
        ASSERT_EQ(width, screenWidth);
        ASSERT_EQ(height, screenHeight);
        int differing = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int sourceX = x - left < 0 ? -1 : (x - left) / factor;
                const int sourceY = y - top < 0 ? -1 : (y - top) / factor;
                const bool inside = sourceX >= 0 && sourceX < 640 && sourceY >= 0 && sourceY < 480;
                const std::uint32_t expected = inside ? ScreenColour(PatternPixel(sourceX, sourceY)) : 0;
                const std::uint32_t shown = screen[static_cast<std::size_t>(y) * width + x];
                if (!Matches(shown, expected) && ++differing <= 5) {
                    ADD_FAILURE() << "at (" << x << ", " << y << "): " << std::hex << shown << " instead of " << expected;
                }
            }
        }
        EXPECT_EQ(differing, 0) << "pixels differ from the frame scaled " << factor << " times at (" << left << ", "
                                << top << ")";
    }

    static constexpr int screenWidth = 1280;
    static constexpr int screenHeight = 1024;
    XvfbScreen server;
    std::optional<std::string> earlierDisplay;
    Surface frame{640, 480, 16};
};

TEST_F(Sdl2OnXvfbTest, FullScreenShowsEverySourcePixelAsATwoByTwoBlockBetweenBlackBars) {
    // 1024 / 480 leaves room for twice the height, and 1280 / 640 for exactly twice the width.
    ExpectShownAt({"full screen", 640, 480, true}, 0, 32, 2);
}

TEST_F(Sdl2OnXvfbTest, WindowOfAnotherSizeShowsTheFrameUnscaledInItsMiddle) {
    // A 1000 x 700 window, centred on the screen at (140, 162), as if the user had resized it: too
    // small for twice the frame, so once, centred in the window at (180, 110).
    ExpectShownAt({"resized", 1000, 700, false}, 140 + 180, 162 + 110, 1);
}

}  // namespace
}  // namespace vorlane::platform
