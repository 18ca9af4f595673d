#pragma once
// Tracker mode's master gain: the more channels a module has, the more its voices can add up, so the
// whole mix is scaled down by a gain that depends on the channel count, as the trackers do, and busy
// modules do not clip.

#include <cstdint>

namespace vorlane {

// The master gain for a module of channelCount channels: 1 up to a few channels, falling after.
float HeadroomGain(std::int32_t channelCount);

}  // namespace vorlane
