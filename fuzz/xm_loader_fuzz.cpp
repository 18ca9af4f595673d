// Feeds arbitrary bytes to the XM loader as a module in memory, read both as the intro reads it and
// as the trackers read it, and plays whatever it accepts for two seconds through one engine, block
// by block as the intro's output renders it: the intro's reading in the intro's engine, the
// trackers' reading in the tracker engine. Any read outside the song model is the sanitizers' to
// catch; a mix value that is not finite stops the run here.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "music/engine.h"
#include "music/xm_loader.h"

namespace vorlane {
namespace {

constexpr std::int32_t fuzzMixRate = 44000;
constexpr std::int32_t playedBlocks = 100;

void RequireFiniteMix(std::span<const float> mix) {
    for (const float value : mix) {
        if (!std::isfinite(value)) {
            std::fprintf(stderr, "xm_loader_fuzz: the float mix holds %f\n", static_cast<double>(value));
            std::abort();
        }
    }
}

// Two seconds, block by block: 100 blocks of 20 ms. Every input gets a fresh engine, so that one
// input never plays another's samples.
void PlayTwoSeconds(const Song& song, PlayMode mode) {
    Engine engine(fuzzMixRate, mode);
    engine.Start(song);
    std::vector<float> mix(static_cast<std::size_t>(engine.blockLength) * 2);
    for (int block = 0; block < playedBlocks; ++block) {
        engine.RenderFloat(mix);
        RequireFiniteMix(mix);
    }
}

}  // namespace
}  // namespace vorlane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorlane;
    const std::span<const std::uint8_t> bytes(data, size);
    for (const PlayMode mode : {PlayMode::AsDefined, PlayMode::Tracker}) {
        const LoadResult loaded = LoadXm(bytes, LoadOptions{.trackerLayouts = mode == PlayMode::Tracker});
        if (loaded.song != nullptr) {
            PlayTwoSeconds(*loaded.song, mode);
        }
    }
    return 0;
}
