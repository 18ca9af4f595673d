#pragma once
// The last step of every channel's tick: turns the channel state marked in Channel::flags into its
// voice's restart, volume bytes, panning, frequency and 32.32 step, or silence.

#include <cstdint>

#include "music/channel.h"
#include "music/engine.h"
#include "music/song.h"

namespace vorlane {

// A voice's 32.32 step: samples advanced per output frame.
struct VoiceStep {
    std::int32_t whole;
    std::uint32_t fraction;
};

// The step of a voice at frequency Hz for rate frames/s (rate > 0): never less than 100 Hz worth,
// and always below 256 samples per frame, so the mixer's 8.24 boundary count stays exact.
VoiceStep StepForFrequency(std::int32_t frequency, std::int32_t rate);

// sample is the one LookUpSample gave for this tick; the song, global volume and rate are the engine's.
// In tracker mode a restart or a stop hands the sound it replaces to a fade-out voice.
void UpdateVoice(Channel& channel, const Sample& sample, Engine& engine);

}  // namespace vorlane
