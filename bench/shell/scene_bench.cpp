// One whole frame of the intro, headless, after the real set-up (so the music plays meanwhile, as
// it does in the program): clears, warp, blend, page, blits, FPS line and present.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/window.h"
#include "shell/config.h"
#include "shell/scene.h"
#include "shell/shell_globals.h"

namespace vorlane {
namespace {

// Set up once for all runs (the set-up pauses for a second); released at exit.
class SetUpScene {
public:
    SetUpScene() {
        mainWindow = window.get();
        ready = SetupScene();
    }
    ~SetUpScene() {
        ReleaseScene();
        mainWindow = nullptr;
    }

    bool ready = false;

private:
    std::unique_ptr<platform::Window> window =
        platform::CreateHeadlessWindow({"scene bench", screenWidth, screenHeight, true});
};

void BM_RenderFrame(benchmark::State& state) {
    static SetUpScene scene;
    if (!scene.ready) {
        state.SkipWithError("the display could not be set up");
        return;
    }
    for (auto _ : state) RenderFrame();
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace vorlane
