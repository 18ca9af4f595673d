#pragma once
// Tracker mode's voice gains: the channel's volume, envelopes, fadeout and global volume, and the
// voice's panning, as float gains the mixer ramps to, without the as-defined engine's 8-bit steps (a
// volume of 1 in 64 still sounds).

#include <cstdint>

#include "music/channel.h"
#include "music/voice.h"

namespace vorlane {

// Sets the voice's target gains; a change ends the ramp running, so that the mixer starts a new one
// from the gains reached.
void SetTrackerGains(Voice& voice, const Channel& channel, std::int32_t globalVolume);

}  // namespace vorlane
