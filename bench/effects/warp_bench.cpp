// The warp of one 640 x 320 frame: the grid's 3321 points, the blocks drawn through it, and both.
#include <benchmark/benchmark.h>

#include <vector>

#include "effects/pixel_tables.h"
#include "effects/texture.h"
#include "effects/warp_grid.h"

namespace vorlane {
namespace {

// Builds the pixel tables and loads the texture once per benchmark, outside the timed loops; Draw
// reads the palette and pixels of the global textureImage.
struct WarpFrame {
    std::vector<WarpPoint> grid = std::vector<WarpPoint>(warpGridPoints);
    std::vector<std::uint16_t> area = std::vector<std::uint16_t>(warpAreaWidth * warpAreaHeight);
    WarpFrame() {
        BuildPixelTables();
        LoadTexture("IDB_BITMAP3");
    }
    void Draw() {
        DrawWarpGrid(grid, area.data(), textureImage.palette565.get(), textureImage.pixels.get(), gridColumns,
                     gridRows, warpAreaWidth);
    }
};

void BM_ComputeWarpGrid(benchmark::State& state) {
    WarpFrame frame;
    float time = 0.5f;
    for (auto _ : state) {
        ComputeWarpGrid(time, frame.grid);
        benchmark::DoNotOptimize(frame.grid.data());
        // Advancing the time on each iteration gives every grid computation a fresh input.
        time += 0.01f;
    }
}
BENCHMARK(BM_ComputeWarpGrid);

void BM_DrawWarpGrid(benchmark::State& state) {
    WarpFrame frame;
    // Computed once before the loop, so only drawing is timed.
    ComputeWarpGrid(12.3f, frame.grid);
    for (auto _ : state) {
        frame.Draw();
        benchmark::DoNotOptimize(frame.area.data());
    }
    // Items count the pixels of the warp area drawn on each iteration.
    state.SetItemsProcessed(state.iterations() * warpAreaWidth * warpAreaHeight);
}
BENCHMARK(BM_DrawWarpGrid);

void BM_WarpFrame(benchmark::State& state) {
    WarpFrame frame;
    float time = 0.5f;
    for (auto _ : state) {
        // Grid and drawing together give the cost of one whole warped frame, with the time
        // advancing as in BM_ComputeWarpGrid.
        ComputeWarpGrid(time, frame.grid);
        frame.Draw();
        benchmark::DoNotOptimize(frame.area.data());
        time += 0.01f;
    }
    state.SetItemsProcessed(state.iterations() * warpAreaWidth * warpAreaHeight);
}
BENCHMARK(BM_WarpFrame);

}  // namespace
}  // namespace vorlane
