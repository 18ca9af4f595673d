// The display's share of a frame: clearing, the keyed blits of the warp and a logo, the FPS text,
// and presenting (headless, so the copy into the front buffer without any screen).

#include <benchmark/benchmark.h>

#include "display/display_device.h"
#include "display/offscreen_surface.h"

namespace vorlane {
namespace {

struct Screen {
    Screen() {
        window = platform::CreateHeadlessWindow({});
        display.Create(window.get(), 640, 480, 16, false);
        const platform::Rect screen{0, 0, 640, 480};
        display.SetClipRects({&screen, 1});
        warp.Create(display.directDraw.get(), 640, 320);
        // Every other pixel black, so the key decides half of them.
        std::uint16_t* pixels = warp.Lock();
        for (int i = 0; i < 640 * 320; ++i) pixels[i] = (i & 1) != 0 ? 0x1234 : 0;
        warp.Unlock();
    }
    std::unique_ptr<platform::Window> window;
    DisplayDevice display;
    OffscreenSurface warp;
};

void BM_Clear(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) screen.display.Clear();
}
BENCHMARK(BM_Clear);

void BM_KeyedWarpBlit(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) screen.warp.BltTo(screen.display, 0, 80, 640, 320, 0, 0, 640, 320);
}
BENCHMARK(BM_KeyedWarpBlit);

void BM_FpsText(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) screen.display.DrawText("FPS: 47.6", 8, 460, 255);
}
BENCHMARK(BM_FpsText);

void BM_Present(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) screen.display.Present();
}
BENCHMARK(BM_Present);

}  // namespace
}  // namespace vorlane
