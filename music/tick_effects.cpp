#include "music/tick_effects.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "music/replay_position.h"
#include "music/voice_update.h"

namespace vorlane {

namespace {

// 3.141592 / 64: a vibrato or tremolo phase step is twice this angle.
constexpr double kPhaseAngle = 0.049087375;
// The single-precision value nearest 3.141592 / 128 (instrument vibrato phase step), widened.
constexpr double kAutoVibratoAngle = static_cast<double>(static_cast<float>(3.141592 / 128));

std::int32_t WrapToInt32(std::int64_t value) { return static_cast<std::int32_t>(value); }

std::int32_t AdvancePhase(std::int32_t phase, std::int32_t speed) {
    const std::int32_t next = phase + speed;
    return next > 31 ? next - 64 : next;
}

std::int32_t AutoVibratoWave(std::uint8_t type, std::int32_t position) {
    switch (type) {
        case 0:
            return static_cast<std::int32_t>(std::sin(position * kAutoVibratoAngle) * 64);
        case 1:
            return position < 128 ? 64 : -64;
        case 2:
            return (128 - ((position + 128) % 256)) >> 1;
        case 3:
            return (128 - ((384 - position) % 256)) >> 1;
        default:
            return 0;
    }
}

void VolumeColumnLaterTick(Channel& channel, std::uint8_t volumeByte) {
    const std::int32_t x = volumeByte & 0x0F;
    switch (volumeByte >> 4) {
        case 0x6:
            VolumeColumnVolumeSlide(channel, -x);
            break;
        case 0x7:
            VolumeColumnVolumeSlide(channel, x);
            break;
        case 0xB:
            channel.vibratoDepth = static_cast<std::uint8_t>(x);
            VibratoStep(channel);
            AdvanceVibrato(channel);
            break;
        case 0xD:
            VolumeColumnPanningSlide(channel, -x);
            break;
        case 0xE:
            VolumeColumnPanningSlide(channel, x);
            break;
        case 0xF:
            TonePortamentoStep(channel);
            break;
        default:
            break;
    }
}

void EffectLaterTick(Song& song, Channel& channel, const Sample& sample, const NoteCell& cell) {
    switch (cell.effect) {
        case 0:
            if (cell.parameter != 0) {
                Arpeggio(song, channel, sample, cell.parameter);
            }
            break;
        case 1:
            channel.period = std::max(AddSaturated(channel.period, -4 * channel.portaUpSpeed), 56);
            channel.periodDelta = 0;
            channel.flags |= Channel::Pitch;
            break;
        case 2:
            channel.period = AddSaturated(channel.period, 4 * channel.portaDownSpeed);
            channel.periodDelta = 0;
            channel.flags |= Channel::Pitch;
            break;
        case 3:
            channel.periodDelta = 0;
            TonePortamentoStep(channel);
            break;
        case 4:
            VibratoStep(channel);
            AdvanceVibrato(channel);
            break;
        case 5:
            channel.periodDelta = 0;
            TonePortamentoStep(channel);
            VolumeSlide(channel);
            break;
        case 6:
            VibratoStep(channel);
            AdvanceVibrato(channel);
            VolumeSlide(channel);
            break;
        case 7:
            TremoloStep(channel);
            break;
        case 10:
            VolumeSlide(channel);
            break;
        case 17:
            GlobalVolumeSlide(song);
            break;
        case 25:
            PanningSlide(channel);
            break;
        case 27:
            MultiRetrig(song, channel);
            break;
        case 29:
            TremorStep(channel);
            break;
        default:
            break;
    }
}

}  // namespace

std::int32_t AddSaturated(std::int32_t value, std::int32_t amount) {
    const std::int64_t moved = std::int64_t{value} + amount;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        moved, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void VolumeColumnVolumeSlide(Channel& channel, std::int32_t amount) {
    channel.volume = amount < 0 ? std::max(channel.volume + amount, 0) : std::min(channel.volume + amount, 64);
    channel.flags |= Channel::Volume;
}

void VolumeColumnPanningSlide(Channel& channel, std::int32_t amount) {
    channel.panning = AddSaturated(channel.panning, amount);
    channel.flags |= Channel::Panning;
}

std::int32_t EnvelopeSlope(const EnvelopePoint& from, const EnvelopePoint& to) {
    const std::int64_t rise = (std::int64_t{to.y} - from.y) * 65536;
    const std::int64_t run = std::int64_t{to.x} - from.x;
    return run == 0 ? 0 : WrapToInt32(rise / run);
}

void EnvelopeStep(Channel& channel, EnvelopeState& envelope,
                  const std::array<EnvelopePoint, maxEnvelopePoints>& points,
                  std::uint8_t pointCount, std::uint8_t sustain, std::uint8_t loopStart,
                  std::uint8_t loopEnd, std::uint8_t type, std::uint8_t flagBit) {
    const std::int32_t count = std::min<std::int32_t>(pointCount, maxEnvelopePoints);
    const bool heading = envelope.point >= 0 && envelope.point < count;
    if (heading && envelope.tick < points[envelope.point].x) {
        envelope.accumulator = WrapToInt32(std::int64_t{envelope.accumulator} + envelope.step);
    } else if (heading) {
        if ((type & EnvelopeLoop) && envelope.point == loopEnd && loopStart < count) {
            envelope.point = loopStart;
            envelope.tick = points[loopStart].x;
        }
        const std::int32_t i = envelope.point;
        const EnvelopePoint& reached = points[i];
        if (i == count - 1) {
            envelope.value = reached.y;
            envelope.finished = 1;
            channel.flags |= flagBit;
            return;
        }
        if ((type & EnvelopeSustain) && i == sustain && channel.keyOff == 0) {
            envelope.value = reached.y;
            channel.flags |= flagBit;
            return;
        }
        envelope.step = EnvelopeSlope(reached, points[i + 1]);
        envelope.accumulator = WrapToInt32(std::int64_t{reached.y} * 65536);
        envelope.point = i + 1;
    }
    envelope.value = envelope.accumulator >> 16;
    envelope.tick += 1;
    channel.flags |= flagBit;
}

void StepEnvelopes(Channel& channel, const Instrument& instrument) {
    if ((instrument.volumeFlags & EnvelopeOn) && !channel.volumeEnvelopeState.finished) {
        EnvelopeStep(channel, channel.volumeEnvelopeState, instrument.volumeEnvelope,
                     instrument.volumePointCount, instrument.volumeSustain,
                     instrument.volumeLoopStart, instrument.volumeLoopEnd, instrument.volumeFlags,
                     Channel::Volume);
    }
    if ((instrument.panningFlags & EnvelopeOn) && !channel.panningEnvelopeState.finished) {
        EnvelopeStep(channel, channel.panningEnvelopeState, instrument.panningEnvelope,
                     instrument.panningPointCount, instrument.panningSustain,
                     instrument.panningLoopStart, instrument.panningLoopEnd,
                     instrument.panningFlags, Channel::Panning);
    }
}

void StepFadeout(Channel& channel, const Instrument& instrument) {
    if (channel.keyOff != 1) {
        return;
    }
    channel.fadeoutVolume = std::max(channel.fadeoutVolume - instrument.fadeout, 0);
    channel.flags |= Channel::Volume;
}

std::int32_t SineMagnitude(std::int8_t phase) {
    return static_cast<std::int32_t>(std::fabs(std::sin(2 * phase * kPhaseAngle) * 256));
}

void VibratoStep(Channel& channel) {
    const std::int32_t depth =
        ((SineMagnitude(channel.vibratoPosition) * channel.vibratoDepth) >> 5) & ~3;
    channel.periodDelta = channel.vibratoPosition >= 0 ? -depth : depth;
    channel.flags |= Channel::Pitch;
}

void AdvanceVibrato(Channel& channel) {
    channel.vibratoPosition =
        static_cast<std::int8_t>(AdvancePhase(channel.vibratoPosition, channel.vibratoSpeed));
}

void TremoloStep(Channel& channel) {
    std::int32_t delta = (SineMagnitude(channel.tremoloPosition) * channel.tremoloDepth) >> 6;
    if (channel.tremoloPosition >= 0) {
        if (channel.volume + delta > 64) {
            delta = 64 - channel.volume;
        }
    } else {
        delta = -std::min(delta, channel.volume);
    }
    channel.volumeDelta = delta;
    channel.tremoloPosition =
        static_cast<std::int8_t>(AdvancePhase(channel.tremoloPosition, channel.tremoloSpeed));
    channel.flags |= Channel::Volume;
}

void TremorStep(Channel& channel) {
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
    const std::int32_t speed = 4 * channel.tonePortaSpeed;
    if (channel.period < channel.targetPeriod) {
        channel.period = std::min(channel.period + speed, channel.targetPeriod);
    } else if (channel.period > channel.targetPeriod) {
        channel.period = std::max(channel.period - speed, channel.targetPeriod);
    }
    channel.flags |= Channel::Pitch;
}

void AutoVibratoStep(Channel& channel, const Instrument& instrument) {
    const std::int32_t sweep = instrument.vibratoSweep;
    std::int32_t depth =
        AutoVibratoWave(instrument.vibratoType, channel.autoVibratoPosition) * instrument.vibratoDepth;
    if (sweep != 0) {
        depth = channel.autoVibratoSweep * depth / sweep;
    }
    channel.periodDelta += depth >> 6;
    channel.autoVibratoSweep = std::min(channel.autoVibratoSweep + 1, sweep);
    channel.autoVibratoPosition += instrument.vibratoRate;
    if (channel.autoVibratoPosition > 255) {
        channel.autoVibratoPosition -= 256;
    }
    channel.flags |= Channel::Pitch;
}

void VolumeSlide(Channel& channel) {
    const std::int32_t up = channel.volumeSlideMemory >> 4;
    const std::int32_t down = channel.volumeSlideMemory & 0x0F;
    if (up != 0) {
        channel.volume = std::min(channel.volume + up, 64);
    } else if (down != 0) {
        channel.volume = std::max(channel.volume - down, 0);
    }
    channel.flags |= Channel::Volume;
}

void GlobalVolumeSlide(Song& song) {
    const std::int32_t up = song.globalVolumeSlideMemory >> 4;
    const std::int32_t down = song.globalVolumeSlideMemory & 0x0F;
    if (up != 0) {
        song.globalVolume = std::min(song.globalVolume + up, 64);
    } else if (down != 0) {
        song.globalVolume = std::max(song.globalVolume - down, 0);
    }
}

void PanningSlide(Channel& channel) {
    const std::int32_t up = channel.panningSlideMemory >> 4;
    const std::int32_t down = channel.panningSlideMemory & 0x0F;
    // The panning may lie anywhere the unbounded volume-column slides have left it.
    if (up != 0) {
        channel.panning = std::min(AddSaturated(channel.panning, up), 255);
    } else if (down != 0) {
        channel.panning = std::max(AddSaturated(channel.panning, -down), 0);
    }
    channel.flags |= Channel::Panning;
}

void Arpeggio(const Song& song, Channel& channel, const Sample& sample, std::uint8_t parameter) {
    const std::int32_t phase = song.tick % 3;
    if (phase != 0) {
        const std::int32_t semitones = phase == 1 ? parameter >> 4 : parameter & 0x0F;
        if (UsesLinearFrequencies(song)) {
            channel.periodDelta = 64 * semitones;
        } else {
            channel.periodDelta = AmigaPeriod(channel.realNote + semitones, sample.finetune) -
                                  AmigaPeriod(channel.realNote, sample.finetune);
        }
    }
    channel.flags |= Channel::Pitch;
}

void MultiRetrig(const Song& song, Channel& channel) {
    if (channel.retrigInterval == 0 || song.tick % channel.retrigInterval != 0) {
        return;
    }
    const std::int32_t change = channel.retrigVolumeChange;
    std::int32_t& volume = channel.volume;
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
    if (change != 0) {
        volume = std::clamp(volume, 0, 64);
        channel.flags |= Channel::Volume;
    }
    channel.flags |= Channel::Trigger;
}

void ProcessTickEffects(Song& song) {
    const RowCells row(song);
    const int count = PlayedChannelCount(song);
    for (int i = 0; i < count; ++i) {
        Channel& channel = channels[i];
        const NoteCell& cell = row[i];
        const SampleLookup lookup = LookUpSample(song, channel);
        channel.volumeDelta = 0;
        channel.periodDelta = 0;
        channel.flags = 0;
        StepEnvelopes(channel, *lookup.instrument);
        StepFadeout(channel, *lookup.instrument);
        VolumeColumnLaterTick(channel, cell.volume);
        EffectLaterTick(song, channel, *lookup.sample, cell);
        AutoVibratoStep(channel, *lookup.instrument);
        UpdateVoice(channel, *lookup.sample, song);
    }
}

}  // namespace vorlane
