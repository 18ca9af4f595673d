#pragma once
// The tick-0 action and memory rule of every effect number. Effects the engine does not know
// (all E sub-commands among them) do nothing.

#include <cstdint>

#include "music/channel.h"
#include "music/song.h"

namespace vorlane {

// Applies cell's effect on tick 0 of its row. rowJumped is the row's position-jump flag: B sets
// it, and a D to its right then keeps B's order.
void ApplyRowEffect(Song& song, Channel& channel, const SampleLookup& lookup, const NoteCell& cell,
                    bool& rowJumped);

// Effect L: moves the volume envelope (when on) to tick `position`; past the last point it
// finishes there.
void SetEnvelopePosition(Channel& channel, const Instrument& instrument, std::uint8_t position);

}  // namespace vorlane
