#pragma once
// Where each order position of a song begins in time, so that the player can say how far into the
// song it is after a seek.

#include <cstdint>
#include <vector>

#include "music/engine.h"
#include "music/song.h"

namespace vorlane {

// The frame, at rate, where the song as played from its start first reaches each order position
// (index: order), up to where it first comes back or maxFrames; -1 for an order not reached by then.
// Ticks only, nothing is mixed.
std::vector<std::int64_t> OrderStartFrames(const Song& song, std::int32_t rate, PlayMode mode, std::int64_t maxFrames);

}  // namespace vorlane
