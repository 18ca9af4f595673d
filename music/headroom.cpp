#include "music/headroom.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

// The gain falls as the square root of the channel count, from full gain at this many channels: chosen
// so that the busiest of Debian's game modules (22 and 32 channels) peak near 80% of full scale.
constexpr double kFullGainChannels = 2.5;

}  // namespace

float HeadroomGain(std::int32_t channelCount) {
    const double channels = std::max<double>(channelCount, 1.0);
    return static_cast<float>(std::min(1.0, std::sqrt(kFullGainChannels / channels)));
}

}  // namespace vorlane
