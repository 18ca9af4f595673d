#include "music/tracker_gains.h"

#include <algorithm>

namespace vorlane {

namespace {

// Full volume gives half of full scale, as in the as-defined engine (127.5 / 255).
constexpr double kFullVolumeGain = 0.5;

double Fraction(std::int64_t value, std::int64_t full) {
    return static_cast<double>(std::clamp<std::int64_t>(value, 0, full)) / static_cast<double>(full);
}

}  // namespace

void SetTrackerGains(Voice& voice, const Channel& channel, std::int32_t globalVolume) {
    const double volume = kFullVolumeGain *
                          Fraction(std::int64_t{channel.volume} + channel.volumeDelta, 64) *
                          Fraction(channel.volumeEnvelopeState.value, 64) * Fraction(channel.fadeoutVolume, 65536) *
                          Fraction(globalVolume, 64);
    // Linear panning: the two sides always add up to the volume.
    const double right = Fraction(voice.panning, 256);
    const auto left = static_cast<float>(volume * (1.0 - right));
    const auto rightGain = static_cast<float>(volume * right);
    if (left != voice.targetGainLeft || rightGain != voice.targetGainRight) {
        voice.targetGainLeft = left;
        voice.targetGainRight = rightGain;
        voice.rampFramesLeft = 0;
    }
}

}  // namespace vorlane
