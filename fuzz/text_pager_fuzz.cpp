// Steps the text pager through an arbitrary script for 5000 frames onto a surface the size of the
// intro's warp surface. The first six bytes choose the font geometry and the pen's start (the
// intro's own are 11, 11, 16, 6 and 5, 5 for a pen at 20, 20: four pixels a step); the rest is
// the script.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>

#include "display/display_device.h"
#include "display/offscreen_surface.h"
#include "effects/text_pager.h"
#include "platform/window.h"

namespace vorlane {
namespace {

constexpr int framesPerInput = 5000;
constexpr std::size_t geometryBytes = 6;
constexpr std::int32_t maxPause = TextPager::framesPerPauseUnit * 9;

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "text_pager_fuzz: %s\n", what);
        std::abort();
    }
}

struct Scene {
    std::unique_ptr<platform::Window> window = platform::CreateHeadlessWindow({"pager fuzz", 640, 480, false});
    DisplayDevice display;
    OffscreenSurface target;
    TextPager pager;

    Scene() {
        Require(display.Create(window.get(), 640, 480, 16, false), "no headless display");
        Require(target.Create(display.directDraw.get(), 640, 320), "no target surface");
    }
};

std::int32_t Signed(std::uint8_t byte) { return static_cast<std::int8_t>(byte); }

}  // namespace
}  // namespace vorlane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorlane;
    if (size < geometryBytes) {
        return 0;
    }
    static Scene scene;
    TextPager& pager = scene.pager;
    pager.Create(scene.display.directDraw.get(), "104", Signed(data[0]), Signed(data[1]), Signed(data[2]),
                 Signed(data[3]), Signed(data[4]) * 4, Signed(data[5]) * 4);
    const std::span<const std::uint8_t> script(data + geometryBytes, size - geometryBytes);
    pager.LoadScript(script);
    for (int frame = 0; frame < framesPerInput; ++frame) {
        Require(pager.Step(scene.target) == 1, "a step failed");
        Require(pager.cursor >= 0 && pager.cursor <= pager.textLength, "the cursor left the script");
        Require(pager.glyphCount >= 0 && pager.glyphCount <= TextPager::maxPageGlyphs, "the page overflowed");
        Require(pager.pauseFrames >= 0 && pager.pauseFrames <= maxPause, "a pause beyond nine units");
    }
    return 0;
}
