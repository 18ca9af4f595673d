// The frame's panel blend: 300 x 300 pixels into a 640-pixel-wide area, scalar against SSE2.
#include <benchmark/benchmark.h>

#include <vector>

#include "effects/blend_kernels.h"

namespace vorlane {
namespace {

constexpr int panelSide = 300;
constexpr int areaWidth = 640;
constexpr int areaHeight = 320;

template <auto Blend>
void BM_Blend(benchmark::State& state) {
    std::vector<std::uint16_t> panel(panelSide * panelSide, 1);
    std::vector<std::uint16_t> area(areaWidth * areaHeight);
    // A multiplicative hash gives the area varied pixels, so the blend does not see one repeated
    // value.
    for (std::size_t k = 0; k < area.size(); ++k) area[k] = static_cast<std::uint16_t>(k * 2654435761u >> 7);
    for (auto _ : state) {
        // The panel sits 10 rows and 10 columns in, so its 300 rows end at row 310, inside the
        // 320-row area.
        Blend(panel.data(), panelSide, area.data() + 10 * areaWidth + 10, areaWidth, panelSide, panelSide, 128,
              0xFFFF);
        benchmark::DoNotOptimize(area.data());
    }
    // One item per panel pixel blended.
    state.SetItemsProcessed(state.iterations() * panelSide * panelSide);
}

BENCHMARK(BM_Blend<BlendPixelsScalar>)->Name("BM_BlendScalar");
#if defined(__SSE2__)
BENCHMARK(BM_Blend<BlendPixelsSse2>)->Name("BM_BlendSse2");
#endif

}  // namespace
}  // namespace vorlane
