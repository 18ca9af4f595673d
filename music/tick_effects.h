#pragma once
// What moves a channel between rows: the effects of every tick but a row's first, and the
// modulators both kinds of tick share (envelopes, fadeout, vibrato, tremolo, tremor, tone
// portamento, slides, instrument vibrato).

#include <array>
#include <cstdint>

#include "music/channel.h"
#include "music/song.h"

namespace vorlane {

// One tick other than tick 0 of the current row, for every played channel.
void ProcessTickEffects(Song& song);

// Per-tick change (16.16) of an envelope heading from one point to the next; 0 when both lie at
// the same tick.
std::int32_t EnvelopeSlope(const EnvelopePoint& from, const EnvelopePoint& to);

// Advances one envelope by a tick and ORs flagBit into Channel::flags. Only the first
// min(pointCount, 12) points are read. A point whose x does not lie after the previous one is
// reached as soon as the envelope's tick passes it, so such an envelope cannot run away.
void EnvelopeStep(Channel& channel, EnvelopeState& envelope,
                  const std::array<EnvelopePoint, maxEnvelopePoints>& points,
                  std::uint8_t pointCount, std::uint8_t sustain, std::uint8_t loopStart,
                  std::uint8_t loopEnd, std::uint8_t type, std::uint8_t flagBit);

// Both envelopes of the channel's instrument, while on and not finished (every tick).
void StepEnvelopes(Channel& channel, const Instrument& instrument);

// After key-off: fadeoutVolume -= the instrument's fadeout, not below 0.
void StepFadeout(Channel& channel, const Instrument& instrument);

// Sine magnitude of a vibrato or tremolo phase (-32..31): 0..255.
std::int32_t SineMagnitude(std::int8_t phase);

// periodDelta from the current vibrato phase; the phase does not move.
void VibratoStep(Channel& channel);
void AdvanceVibrato(Channel& channel);
// volumeDelta from the current tremolo phase, kept so that volume + volumeDelta stays in 0..64;
// then the phase moves on.
void TremoloStep(Channel& channel);
void TremorStep(Channel& channel);
void TonePortamentoStep(Channel& channel);
// Adds the instrument vibrato to periodDelta; types above 3 have no waveform and add nothing.
void AutoVibratoStep(Channel& channel, const Instrument& instrument);

void VolumeSlide(Channel& channel);
void GlobalVolumeSlide(Song& song);
void PanningSlide(Channel& channel);
void Arpeggio(const Song& song, Channel& channel, const Sample& sample, std::uint8_t parameter);
void MultiRetrig(const Song& song, Channel& channel);

// value + amount, held at the limits of 32 bits: slides without a bound cannot overflow.
std::int32_t AddSaturated(std::int32_t value, std::int32_t amount);

// The volume column's slides, alike on tick 0 and later ticks: volume stays within 0..64,
// panning moves without a bound but cannot overflow.
void VolumeColumnVolumeSlide(Channel& channel, std::int32_t amount);
void VolumeColumnPanningSlide(Channel& channel, std::int32_t amount);

}  // namespace vorlane
