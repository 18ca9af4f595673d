#include "music/headroom.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

// Channels a mix holds at full gain.
constexpr double kFullGainChannels = 4.0;

}  // namespace

float HeadroomGain(std::int32_t channelCount) {
    const double channels = std::max<double>(channelCount, 1.0);
    return static_cast<float>(std::min(1.0, std::sqrt(kFullGainChannels / channels)));
}

}  // namespace vorlane
