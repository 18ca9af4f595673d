#pragma once
// The intro's own track rendered offline from its start by an engine of the music core, as the
// reference the exports' sound must equal sample for sample.

#include <cstdint>
#include <vector>

#include "audio/music_player.h"
#include "music/engine.h"
#include "shell/config.h"

namespace vorlane {

// The first frames frames of TRACK at the intro's rate, interleaved; empty when it cannot be loaded.
inline std::vector<std::int16_t> RenderTrackOffline(std::size_t frames) {
    MusicPlayer player;
    if (player.Load("TRACK", nullptr) != 1) return {};
    Engine engine(mixingRate);
    engine.Start(*player.LoadedSong());
    std::vector<std::int16_t> rendered(frames * 2);
    engine.Render(rendered);
    return rendered;
}

}  // namespace vorlane
