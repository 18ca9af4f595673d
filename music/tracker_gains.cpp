#include "music/tracker_gains.h"

#include <algorithm>

#include "music/effect_numbers.h"
#include "music/replay.h"

namespace vorlane {

namespace {

// Full volume gives half of full scale, as in the as-defined engine (127.5 / 255).
constexpr double kFullVolumeGain = 0.5;

double Fraction(std::int64_t value, std::int64_t full) {
    return static_cast<double>(std::clamp<std::int64_t>(value, 0, full)) / static_cast<double>(full);
}

}  // namespace

void SetTrackerGains(Voice& voice, Channel& channel, const Engine& engine) {
    const double volume = kFullVolumeGain * engine.masterGain *
                          Fraction(std::int64_t{channel.volume} + channel.volumeDelta, 64) *
                          Fraction(channel.volumeEnvelopeState.value, 64) * Fraction(channel.fadeoutVolume, 65536) *
                          Fraction(engine.globalVolume, 64);
    // Linear panning: the two sides always add up to the volume.
    const double right = Fraction(voice.panning, 256);
    const auto left = static_cast<float>(volume * (1.0 - right));
    const auto rightGain = static_cast<float>(volume * right);
    const bool quick = channel.quickRamp || (channel.flags & Channel::Trigger) != 0;
    channel.quickRamp = false;
    const bool changed = left != voice.targetGainLeft || rightGain != voice.targetGainRight;
    if (changed) {
        voice.targetGainLeft = left;
        voice.targetGainRight = rightGain;
        voice.rampFramesLeft = 0;
    } else if (!quick) {
        return;
    }
    // A restart leaves the voice at gain 0 with the same targets: its ramp needs a length all the same.
    voice.gainRampLength = quick ? engine.ramp.rampLength : std::max(engine.samplesPerTick, 1);
}

void MarkQuickRamp(Channel& channel, const NoteCell& cell) {
    const auto effect = static_cast<Effect>(cell.effect);
    const VolumeColumn column = VolumeColumnOf(cell.volume);
    channel.quickRamp = channel.quickRamp || cell.instrument != 0 || cell.note == KeyOffNote ||
                        IsSetVolume(cell.volume) || column == VolumeColumn::SetPanningPosition ||
                        effect == Effect::SetVolume || effect == Effect::SetPanning ||
                        (effect == Effect::KeyOff && cell.parameter == 0);
}

}  // namespace vorlane
