#pragma once
// What an instrument does to its channel on every tick: the volume and panning envelopes, the
// fadeout after a release, and the instrument vibrato.

#include <cstdint>

#include "music/channel.h"
#include "music/song.h"

namespace vorlane {

// Per-tick change (16.16) of an envelope heading from one point to the next; 0 when both lie at
// the same tick.
std::int32_t EnvelopeSlope(const EnvelopePoint& from, const EnvelopePoint& to);

// Advances the progress `state` through `envelope` by a tick and ORs flagBit into Channel::flags.
// A point whose x does not lie after the previous one is reached as soon as the envelope's tick
// passes it, so such an envelope cannot run away.
void EnvelopeStep(Channel& channel, EnvelopeState& state, const Envelope& envelope, std::uint8_t flagBit);

// Both envelopes of the channel's instrument, while on and not finished (every tick).
void StepEnvelopes(Channel& channel, const Instrument& instrument);

// After key-off: fadeoutVolume -= the instrument's fadeout, not below 0.
void StepFadeout(Channel& channel, const Instrument& instrument);

// Adds the instrument vibrato to periodDelta; types above 3 have no waveform and add nothing.
void AutoVibratoStep(Channel& channel, const Instrument& instrument);

}  // namespace vorlane
