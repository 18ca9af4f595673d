/*
 * Applies the per-tick effect modulators to Channel and Engine state. Each function reads a
 * channel's effect memory or wave phase and changes its period, volume or panning, or their
 * deltas. It then sets the matching Channel flag bits so later stages know what changed. Vibrato
 * and tremolo phases run in -32..31. In tracker mode they take their magnitude from the chosen
 * waveform; otherwise they use the sine computed here. VibratoStep only sets the delta and
 * AdvanceVibrato moves the phase, while TremoloStep does both.
 */
#include "music/modulators.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "music/tracker_pitch.h"
#include "music/waveforms.h"

namespace vorlane {

namespace {

// 3.141592 / 64: a vibrato or tremolo phase step is twice this angle.
constexpr double kPhaseAngle = 0.049087375;

// For a phase in -32..31 and a speed of 0..63 the result wraps once and stays in -32..31; e.g.
// phase 28, speed 8 gives 36, then -28.
std::int32_t AdvancePhase(std::int32_t phase, std::int32_t speed) {
    const std::int32_t next = phase + speed;
    return next > 31 ? next - 64 : next;
}

}  // namespace

std::int32_t AddSaturated(std::int32_t value, std::int32_t amount) {
    // Widening to 64 bits lets the sum exceed 32 bits before the clamp brings it back.
    const std::int64_t moved = std::int64_t{value} + amount;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        moved, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void VolumeColumnVolumeSlide(Channel& channel, std::int32_t amount) {
    // Only the limit on the side the volume moves toward is applied.
    channel.volume = amount < 0 ? std::max(channel.volume + amount, 0) : std::min(channel.volume + amount, 64);
    channel.flags |= Channel::Volume;
}

void VolumeColumnPanningSlide(Channel& channel, std::int32_t amount) {
    channel.panning = AddSaturated(channel.panning, amount);
    channel.flags |= Channel::Panning;
}

std::int32_t SineMagnitude(std::int8_t phase) {
    // Phase 16 gives an angle of about pi/2; 256 x sin truncates to 255. A negative phase gives
    // the same magnitude as its positive counterpart through fabs.
    return static_cast<std::int32_t>(std::fabs(std::sin(2 * phase * kPhaseAngle) * 256));
}

void VibratoStep(const Engine& engine, Channel& channel) {
    const bool tracker = engine.mode == PlayMode::Tracker;
    const std::int32_t magnitude = tracker ? WaveMagnitude(channel.vibratoWaveform, channel.vibratoPosition)
                                           : SineMagnitude(channel.vibratoPosition);
    // E.g. magnitude 255 and depth 4 give 31; outside tracker mode the mask below drops the low
    // two bits, giving 28.
    std::int32_t depth = (magnitude * channel.vibratoDepth) >> 5;
    if (!tracker) {
        depth &= ~3;
    }
    // A phase of 0 or more, the first half cycle, gives a negative delta.
    channel.periodDelta = channel.vibratoPosition >= 0 ? -depth : depth;
    // Amiga periods sound at period + periodDelta, linear ones at period - periodDelta.
    if (tracker && !UsesLinearFrequencies(*engine.song)) {
        channel.periodDelta = -channel.periodDelta;
    }
    channel.flags |= Channel::Pitch;
}

void AdvanceVibrato(Channel& channel) {
    channel.vibratoPosition =
        static_cast<std::int8_t>(AdvancePhase(channel.vibratoPosition, channel.vibratoSpeed));
}

void TremoloStep(const Engine& engine, Channel& channel) {
    TremoloOffset(engine, channel);
    channel.tremoloPosition =
        static_cast<std::int8_t>(AdvancePhase(channel.tremoloPosition, channel.tremoloSpeed));
}

void TremoloOffset(const Engine& engine, Channel& channel) {
    const std::int32_t magnitude = engine.mode == PlayMode::Tracker
                                       ? WaveMagnitude(channel.tremoloWaveform, channel.tremoloPosition)
                                       : SineMagnitude(channel.tremoloPosition);
    // E.g. magnitude 255 and depth 8 give 31; at volume 50 with a non-negative phase this is
    // capped to 14.
    std::int32_t delta = (magnitude * channel.tremoloDepth) >> 6;
    if (channel.tremoloPosition >= 0) {
        if (channel.volume + delta > 64) {
            delta = 64 - channel.volume;
        }
    } else {
        // On the negative half the cut never takes the volume below 0.
        delta = -std::min(delta, channel.volume);
    }
    channel.volumeDelta = delta;
    channel.flags |= Channel::Volume;
}

void TremorStep(Channel& channel) {
    // From tick onTicks on, the channel is muted through volumeDelta. The cycle is onTicks +
    // offTicks long. With on 2 and off 3, counts 0 and 1 sound, counts 2 to 4 are muted, and the
    // counter then returns to 0.
    if (channel.tremorCounter >= channel.tremorOnTicks) {
        channel.volumeDelta = -channel.volume;
    }
    channel.tremorCounter += 1;
    if (channel.tremorCounter >= channel.tremorOnTicks + channel.tremorOffTicks) {
        channel.tremorCounter = 0;
    }
    channel.flags |= Channel::Volume;
}

void TonePortamentoStep(Channel& channel) {
    // Moves four period units per parameter step toward the target and stops on it without
    // overshooting.
    const std::int32_t speed = 4 * channel.tonePortaSpeed;
    if (channel.period < channel.targetPeriod) {
        channel.period = std::min(channel.period + speed, channel.targetPeriod);
    } else if (channel.period > channel.targetPeriod) {
        channel.period = std::max(channel.period - speed, channel.targetPeriod);
    }
    channel.flags |= Channel::Pitch;
}

void VolumeSlide(Channel& channel) {
    // The high nibble slides up, the low nibble down, and up wins when both are set. E.g. 0x30
    // adds 3 and 0x05 subtracts 5.
    const std::int32_t up = channel.volumeSlideMemory >> 4;
    const std::int32_t down = channel.volumeSlideMemory & 0x0F;
    if (up != 0) {
        channel.volume = std::min(channel.volume + up, 64);
    } else if (down != 0) {
        channel.volume = std::max(channel.volume - down, 0);
    }
    channel.flags |= Channel::Volume;
}

void GlobalVolumeSlide(Engine& engine) {
    const std::int32_t up = engine.globalVolumeSlideMemory >> 4;
    const std::int32_t down = engine.globalVolumeSlideMemory & 0x0F;
    if (up != 0) {
        engine.globalVolume = std::min(engine.globalVolume + up, 64);
    } else if (down != 0) {
        engine.globalVolume = std::max(engine.globalVolume - down, 0);
    }
}

void PanningSlide(Channel& channel) {
    const std::int32_t up = channel.panningSlideMemory >> 4;
    const std::int32_t down = channel.panningSlideMemory & 0x0F;
    // The panning may lie anywhere the unbounded volume-column slides have left it.
    if (up != 0) {
        // A panning left above 255 by the volume column is pulled back to 255 by an upward slide.
        channel.panning = std::min(AddSaturated(channel.panning, up), 255);
    } else if (down != 0) {
        channel.panning = std::max(AddSaturated(channel.panning, -down), 0);
    }
    channel.flags |= Channel::Panning;
}

void Arpeggio(const Engine& engine, Channel& channel, const Sample& sample, std::uint8_t parameter) {
    const Song& song = *engine.song;
    const std::int32_t phase =
        engine.mode == PlayMode::Tracker ? TrackerArpeggioPhase(engine.speed, engine.tick) : engine.tick % 3;
    // On phase 0 the existing periodDelta is left as it was. Phase 1 uses the high nibble and
    // phase 2 the low one.
    if (phase != 0) {
        const std::int32_t semitones = phase == 1 ? parameter >> 4 : parameter & 0x0F;
        if (UsesLinearFrequencies(song)) {
            // Linear frequencies use 64 period units per semitone.
            channel.periodDelta = 64 * semitones;
        } else {
            const auto period = engine.mode == PlayMode::Tracker ? TrackerAmigaPeriod : AmigaPeriod;
            channel.periodDelta = period(channel.realNote + semitones, sample.finetune) -
                                  period(channel.realNote, sample.finetune);
        }
    }
    channel.flags |= Channel::Pitch;
}

void MultiRetrig(const Engine& engine, Channel& channel) {
    // An interval of 0 turns retriggering off; otherwise it fires only on ticks that are multiples
    // of the interval.
    if (channel.retrigInterval == 0 || engine.tick % channel.retrigInterval != 0) {
        return;
    }
    const std::int32_t change = channel.retrigVolumeChange;
    std::int32_t& volume = channel.volume;
    // Codes 1 to 5 subtract 1, 2, 4, 8 or 16, and codes 9 to 13 add the same amounts. E.g. volume
    // 40 with code 14 becomes 60; with code 15 it becomes 80, which is clamped to 64.
    switch (change) {
        case 1: case 2: case 3: case 4: case 5:
            volume -= 1 << (change - 1);
            break;
        case 6:
            volume = 2 * volume / 3;
            break;
        case 7:
            volume >>= 1;
            break;
        case 9: case 10: case 11: case 12: case 13:
            volume += 1 << (change - 9);
            break;
        case 14:
            volume = 3 * volume / 2;
            break;
        case 15:
            volume *= 2;
            break;
        default:
            break;
    }
    // Any non-zero code clamps and flags the volume, including 8, which leaves the volume
    // unchanged.
    if (change != 0) {
        volume = std::clamp(volume, 0, 64);
        channel.flags |= Channel::Volume;
    }
    // The trigger flag is set on every firing tick, whatever the volume code.
    channel.flags |= Channel::Trigger;
}

}  // namespace vorlane
