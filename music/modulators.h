#pragma once
// The modulators effects share on tick 0 and later ticks: vibrato, tremolo, tremor, tone
// portamento, slides, arpeggio and retrigger.

#include <cstdint>

#include "music/channel.h"
#include "music/engine.h"
#include "music/song.h"

namespace vorlane {

// Sine magnitude of a vibrato or tremolo phase (-32..31): 0..255.
std::int32_t SineMagnitude(std::int8_t phase);

// periodDelta from the current vibrato phase; the phase does not move. In tracker mode the depth keeps
// its two lowest bits and the first half cycle lowers the pitch in both frequency modes.
void VibratoStep(const Engine& engine, Channel& channel);
void AdvanceVibrato(Channel& channel);
// volumeDelta from the current tremolo phase, kept so that volume + volumeDelta stays in 0..64;
// then the phase moves on.
void TremoloStep(const Engine& engine, Channel& channel);
// The same offset without moving the phase.
void TremoloOffset(const Engine& engine, Channel& channel);
void TremorStep(Channel& channel);
void TonePortamentoStep(Channel& channel);

void VolumeSlide(Channel& channel);
void GlobalVolumeSlide(Engine& engine);
void PanningSlide(Channel& channel);
void Arpeggio(const Engine& engine, Channel& channel, const Sample& sample, std::uint8_t parameter);
void MultiRetrig(const Engine& engine, Channel& channel);

// value + amount, held at the limits of 32 bits: slides without a bound cannot overflow.
std::int32_t AddSaturated(std::int32_t value, std::int32_t amount);

// The volume column's slides, alike on tick 0 and later ticks: volume stays within 0..64,
// panning moves without a bound but cannot overflow.
void VolumeColumnVolumeSlide(Channel& channel, std::int32_t amount);
void VolumeColumnPanningSlide(Channel& channel, std::int32_t amount);

}  // namespace vorlane
