#pragma once
// Tracker mode's voice gains: the channel's volume, envelopes, fadeout and global volume, and the
// voice's panning, as float gains the mixer ramps to, without the as-defined engine's 8-bit steps (a
// volume of 1 in 64 still sounds). A gain that is set (a note, Cxx, a cut, a release) ramps over the
// engine's ramp length; one that slides (slides, tremolo, envelopes, fadeout) ramps over the whole
// tick, so that slides sound smooth as in the trackers.

#include <cstdint>

#include "music/channel.h"
#include "music/engine.h"
#include "music/voice.h"

namespace vorlane {

// Sets the voice's target gains and the length of the ramp to them; a change ends the ramp running,
// so that the mixer starts a new one from the gains reached. Clears Channel::quickRamp.
void SetTrackerGains(Voice& voice, Channel& channel, const Engine& engine);

// Tick 0: marks the channel's gain change as set rather than slid when the cell sets it.
void MarkQuickRamp(Channel& channel, const NoteCell& cell);

}  // namespace vorlane
