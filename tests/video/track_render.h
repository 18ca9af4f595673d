#pragma once
// The intro's own track rendered offline from its start, as the reference the exports' sound must
// equal sample for sample.

#include <cstdint>
#include <vector>

#include "music/music_player.h"
#include "music/output.h"
#include "shell/config.h"

namespace vorlane {

// The first frames frames of TRACK at the intro's rate, interleaved; empty when it cannot be rendered.
inline std::vector<std::int16_t> RenderTrackOffline(std::size_t frames) {
    MusicPlayer player;
    std::vector<std::int16_t> rendered;
    if (player.Load("TRACK", nullptr) != 1 || ConfigureOutput(mixingRate) != 1 ||
        BeginRender(player.LoadedSong()) != 1) {
        return rendered;
    }
    while (rendered.size() < frames * 2) {
        const std::int32_t block = blockIndex;
        FillBlock();
        const auto values = RingBlock(block);
        rendered.insert(rendered.end(), values.begin(), values.end());
    }
    EndRender();
    rendered.resize(frames * 2);
    return rendered;
}

}  // namespace vorlane
