#pragma once
// The waves effects E4x and E7x choose for vibrato and tremolo in tracker mode.

#include <cstdint>

namespace vorlane {

// Magnitude 0..255 of the wave at phase (-32..31, 64 steps a cycle) by the low two bits of
// waveform: 0 sine (the trackers' table of 32 values a half cycle), 1 ramp (rising over each half
// cycle from the phase's sign change), 2 and 3 square.
std::int32_t WaveMagnitude(std::uint8_t waveform, std::int8_t phase);

}  // namespace vorlane
