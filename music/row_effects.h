#pragma once
// Tick 0 of a row: the action and memory rule of every effect number and of the volume column.
// Effects the engine does not know do nothing; E's sub-commands act in tracker mode only.

#include <cstdint>

#include "music/channel.h"
#include "music/engine.h"
#include "music/song.h"

namespace vorlane {

// Tick-0 action of a non-zero volume-column byte.
void ApplyVolumeColumn(Channel& channel, std::uint8_t volumeByte);

// Applies cell's effect on tick 0 of its row. rowJumped is the row's position-jump flag: B sets
// it, and a D to its right then keeps B's order.
void ApplyRowEffect(Engine& engine, Channel& channel, const SampleLookup& lookup, const NoteCell& cell,
                    bool& rowJumped);

// Effect L: moves the volume envelope (when on) to tick `position`; past the last point it
// finishes there.
void SetEnvelopePosition(Channel& channel, const Instrument& instrument, std::uint8_t position);

}  // namespace vorlane
