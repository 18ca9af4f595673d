// Feeds arbitrary bytes to the XM loader as a module in memory and plays whatever it accepts for
// two seconds through the block fill, the way the intro's output renders it. Any read outside the
// song model is the sanitizers' to catch; a mix value that is not finite stops the run here.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <limits>
#include <memory>

#include "effects/memory_file.h"
#include "music/module_source.h"
#include "music/output.h"
#include "music/xm_loader.h"

namespace vorlane {
namespace {

constexpr std::int32_t fuzzMixRate = 44000;

void RequireFiniteMix(std::span<const float> mix) {
    for (const float value : mix) {
        if (!std::isfinite(value)) {
            std::fprintf(stderr, "xm_loader_fuzz: the float mix holds %f\n", static_cast<double>(value));
            std::abort();
        }
    }
}

// One whole ring: 100 blocks of 20 ms.
void PlayTwoSeconds(Song& song) {
    if (BeginRender(&song) == 0) {
        return;
    }
    do {
        const std::int32_t block = blockIndex;
        FillBlock();
        RequireFiniteMix(MixBlock(block));
    } while (blockIndex != 0);
    EndRender();
}

}  // namespace
}  // namespace vorlane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorlane;
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return 0;
    }
    InstallResourceCallbacks();  // the read, seek and tell hooks serve any MemoryFile
    // Every input starts from silent voices, so that one input never plays another's samples.
    ConfigureOutput(fuzzMixRate);
    MemoryFile cursor{.length = static_cast<std::int32_t>(size), .position = 0, .data = data};
    ModuleSource source{&cursor};
    auto song = std::make_unique<Song>();
    if (LoadXm(*song, &source) == 1) {
        PlayTwoSeconds(*song);
    }
    return 0;
}
