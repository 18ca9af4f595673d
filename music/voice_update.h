#pragma once
// The last step of every channel's tick: turns the channel state marked in Channel::flags into its
// voice's restart, volume bytes, panning, frequency and 32.32 step, or silence.

#include "music/channel.h"
#include "music/song.h"

namespace vorlane {

// sample is the one LookUpSample gave for this tick. The step never reaches 256 samples per frame,
// so the mixer's 8.24 boundary count stays exact.
void UpdateVoice(Channel& channel, const Sample& sample, const Song& song);

}  // namespace vorlane
