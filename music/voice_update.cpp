/*
 * Applies a channel's tick to its voice in a fixed order: restart, volume, panning, tracker gains,
 * pitch, stop, each only when its bit in Channel::flags is set. The as-defined mode rounds to
 * volume bytes and whole-hertz steps; tracker mode also hands the sound being replaced to a fade
 * voice and takes gains and pitch from the tracker functions. Because stop comes last, a stop on
 * the same tick as a restart leaves the voice silent.
 */
#include "music/voice_update.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "music/fade_voices.h"
#include "music/tracker_gains.h"
#include "music/tracker_pitch.h"

namespace vorlane {

namespace {

// 255 / 2^35: full scale (64 x 64 x 65536 x 64 = 2^34) gives 127.5.
constexpr double kVolumeScale = 255.0 / 34359738368.0;
// The single-precision value nearest 1/768 (one octave of linear periods), widened.
constexpr double kOctaveFraction = static_cast<double>(1.0f / 768.0f);
constexpr std::int32_t kAmigaClock = 14317056;
// Frequencies below this are stepped as if they were 100 Hz.
constexpr std::int32_t kLowestSteppedFrequency = 100;
// Steps stay below this many samples per frame: the mixer counts frames to a loop boundary in 8.24.
constexpr std::int64_t kStepLimit = 256;

// Clamping first keeps the conversion defined for doubles outside the int32 range.
std::int32_t TruncateToInt32(double value) {
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(value, lowest, highest));
}

void Restart(Voice& voice, const Sample& sample) {
    voice.sample = &sample;
    const std::uint64_t loopEnd = std::uint64_t{sample.loopStart} + sample.loopLength;
    // Negative offsets turn large through the unsigned cast and start from 0 as well; with
    // loopStart 100 and loopLength 50, an offset of 150 restarts at 0.
    if (static_cast<std::uint32_t>(voice.sampleOffset) >= loopEnd) {
        voice.sampleOffset = 0;
    }
    voice.position = voice.sampleOffset;
    voice.positionFrac = 0;
    // The offset applies to a single restart only.
    voice.sampleOffset = 0;
    voice.direction = DirectionForward;
}

void SetVolumeBytes(Voice& voice, std::int32_t panning) {
    // Volume 127 at centre panning 128 gives 63 on each side.
    voice.leftVolume = static_cast<std::uint8_t>(voice.volume * (255 - panning) / 255);
    voice.rightVolume = static_cast<std::uint8_t>(voice.volume * panning / 255);
}

void UpdateVolume(Voice& voice, const Channel& channel, std::int32_t globalVolume) {
    // The full-scale product 64 x 64 x 65536 x 64 gives 127.5 and truncates to 127; a volume
    // envelope at 32 halves that to 63.
    const double v = static_cast<double>(channel.volume + channel.volumeDelta) *
                     channel.volumeEnvelopeState.value * channel.fadeoutVolume * globalVolume *
                     kVolumeScale;
    // Out-of-range module data (sample volumes above 64, envelope values above 64) cannot push the
    // volume bytes past the range the mixer is given.
    voice.volume = std::clamp(TruncateToInt32(v), 0, 127);
    SetVolumeBytes(voice, voice.panning);
}

void UpdatePanning(Voice& voice, const Channel& channel) {
    const std::int64_t distance = std::abs(std::int64_t{channel.panning} - 128);
    // Centre panning gives reach 4, so envelope values 0..64 move it by -128..128; hard left or
    // right gives reach 0, and the envelope has no effect there.
    const std::int64_t reach = (128 - distance) / 32;
    const std::int64_t q =
        reach * (std::int64_t{channel.panningEnvelopeState.value} - 32) + channel.panning;
    voice.panning = static_cast<std::int32_t>(std::clamp<std::int64_t>(q, 0, 255));
    SetVolumeBytes(voice, voice.panning);
}

std::int32_t Frequency(const Channel& channel, const Song& song, std::int64_t period) {
    if (UsesLinearFrequencies(song)) {
        // Ignores the period argument and uses period minus delta, the same sounding period the
        // tracker path computes.
        const std::int64_t offset = 4608 - std::int64_t{channel.period} + channel.periodDelta;
        return TruncateToInt32(8363.0 * std::pow(2.0, static_cast<double>(offset) * kOctaveFraction));
    }
    // period is never 0 here, because UpdateVoice clears Channel::Pitch when it is.
    return static_cast<std::int32_t>(kAmigaClock / period);
}

void UpdatePitch(Voice& voice, const Channel& channel, const Song& song, std::int32_t rate, std::int64_t period) {
    voice.frequency = Frequency(channel, song, period);
    const VoiceStep step = StepForFrequency(voice.frequency, rate);
    voice.step = step.whole;
    voice.stepFrac = step.fraction;
}

// Tracker mode: the frequency unrounded, and the step from it.
void UpdateTrackerPitch(Voice& voice, const Song& song, std::int32_t rate, std::int64_t sounding) {
    const double frequency = TrackerFrequency(song, sounding);
    // Only the reported hertz are truncated; the step is computed from the unrounded value.
    voice.frequency = TruncateToInt32(frequency);
    const VoiceStep step = StepForExactFrequency(frequency, rate);
    voice.step = step.whole;
    voice.stepFrac = step.fraction;
}

void Silence(Voice& voice) {
    voice.positionFrac = 0;
    voice.position = 0;
    voice.sample = nullptr;
    voice.sampleOffset = 0;
}

}  // namespace

VoiceStep StepForFrequency(std::int32_t frequency, std::int32_t rate) {
    const std::int64_t perSecond = rate;
    // The top clamp keeps whole at 255 or less. At 44100 frames/s, 8363 Hz gives whole 0 and
    // fraction 8363 * 2^32 / 44100; the remainder is below rate, so the shift fits in 64 bits.
    const std::int64_t stepped =
        std::clamp<std::int64_t>(frequency, kLowestSteppedFrequency, kStepLimit * perSecond - 1);
    return {static_cast<std::int32_t>(stepped / perSecond),
            static_cast<std::uint32_t>(((stepped % perSecond) << 32) / perSecond)};
}

void UpdateVoice(Channel& channel, const Sample& sample, Engine& engine) {
    Voice& voice = *channel.voice;
    const std::int64_t period = std::int64_t{channel.period} + channel.periodDelta;
    // A zero period would divide by zero in the Amiga branch of Frequency, so that tick's pitch is
    // left as it was.
    if (period == 0) {
        channel.flags &= static_cast<std::uint8_t>(~Channel::Pitch);
    }
    if (channel.flags & Channel::Trigger) {
        if (engine.mode == PlayMode::Tracker) {
            // Before Restart overwrites the position, so the fade voice carries on the sound that
            // was playing.
            HandOffToFadeVoice(engine, voice);
        }
        Restart(voice, sample);
    }
    if (channel.flags & Channel::Volume) {
        UpdateVolume(voice, channel, engine.globalVolume);
    }
    if (channel.flags & Channel::Panning) {
        UpdatePanning(voice, channel);
    }
    // Runs after UpdatePanning because the gains read the voice's new panning.
    if (engine.mode == PlayMode::Tracker && (channel.flags & (Channel::Volume | Channel::Panning | Channel::Trigger))) {
        SetTrackerGains(voice, channel, engine);
    }
    if (channel.flags & Channel::Pitch) {
        if (engine.mode == PlayMode::Tracker) {
            const bool linear = UsesLinearFrequencies(*engine.song);
            const std::int64_t sounding = linear ? std::int64_t{channel.period} - channel.periodDelta : period;
            UpdateTrackerPitch(voice, *engine.song, engine.mixRate, sounding);
        } else {
            UpdatePitch(voice, channel, *engine.song, engine.mixRate, period);
        }
    }
    if (channel.flags & Channel::Stop) {
        if (engine.mode == PlayMode::Tracker) {
            // Handed off before Silence clears the sample pointer and position.
            HandOffToFadeVoice(engine, voice);
        }
        Silence(voice);
    }
}

}  // namespace vorlane
