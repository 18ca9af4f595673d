/*
 * Advances an instrument's per-tick effects on a channel: StepEnvelopes runs EnvelopeStep over the
 * volume and panning envelopes, StepFadeout lowers fadeoutVolume once the key is off, and
 * AutoVibratoStep adds the instrument vibrato to periodDelta. Envelope progress lives in an
 * EnvelopeState, a 16.16 accumulator moved each tick by the slope EnvelopeSlope gives toward the
 * next point. Each step that changes something ORs a flag into channel.flags.
 */
#include "music/instrument_modulators.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

// The single-precision value nearest 3.141592 / 128 (instrument vibrato phase step), widened.
constexpr double kAutoVibratoAngle = static_cast<double>(static_cast<float>(3.141592 / 128));

// Narrows to 32 bits by plain conversion; out-of-range values are not clamped.
std::int32_t WrapToInt32(std::int64_t value) { return static_cast<std::int32_t>(value); }

std::int32_t AutoVibratoWave(std::uint8_t type, std::int32_t position) {
    switch (type) {
        case 0:
            return static_cast<std::int32_t>(std::sin(position * kAutoVibratoAngle) * 64);
        case 1:
            return position < 128 ? 64 : -64;
        case 2:
            // Falling ramp with a jump: position 0 gives 0, 127 gives -64, 128 gives 64.
            return (128 - ((position + 128) % 256)) >> 1;
        case 3:
            // Rising mirror of type 2: position 1 gives 0, 128 gives 64, 129 gives -64.
            return (128 - ((384 - position) % 256)) >> 1;
        default:
            return 0;
    }
}

}  // namespace

std::int32_t EnvelopeSlope(const EnvelopePoint& from, const EnvelopePoint& to) {
    const std::int64_t rise = (std::int64_t{to.y} - from.y) * 65536;
    const std::int64_t run = std::int64_t{to.x} - from.x;
    // Example: (0, 64) to (16, 0) gives -4194304 / 16 = -262144, -4.0 per tick; the division
    // truncates toward zero.
    return run == 0 ? 0 : WrapToInt32(rise / run);
}

void EnvelopeStep(Channel& channel, EnvelopeState& state, const Envelope& envelope, std::uint8_t flagBit) {
    const auto& points = envelope.points;
    const std::int32_t count = std::min<std::int32_t>(envelope.pointCount, maxEnvelopePoints);
    const bool heading = state.point >= 0 && state.point < count;
    // Between points only the accumulator moves, by the slope.
    if (heading && state.tick < points[state.point].x) {
        state.accumulator = WrapToInt32(std::int64_t{state.accumulator} + state.step);
    } else if (heading) {
        // At the loop end the state jumps back to the loop start and its tick, and that point then
        // counts as reached in this same call.
        if ((envelope.flags & EnvelopeLoop) && state.point == envelope.loopEnd && envelope.loopStart < count) {
            state.point = envelope.loopStart;
            state.tick = points[envelope.loopStart].x;
        }
        const std::int32_t i = state.point;
        const EnvelopePoint& reached = points[i];
        if (i == count - 1) {
            state.value = reached.y;
            state.finished = 1;
            channel.flags |= flagBit;
            return;
        }
        // The sustain point holds its value without advancing tick or point, so every tick returns
        // here until keyOff becomes nonzero.
        if ((envelope.flags & EnvelopeSustain) && i == envelope.sustain && channel.keyOff == 0) {
            state.value = reached.y;
            channel.flags |= flagBit;
            return;
        }
        state.step = EnvelopeSlope(reached, points[i + 1]);
        // Restarting from the reached point's exact y drops any error the slope has piled up.
        state.accumulator = WrapToInt32(std::int64_t{reached.y} * 65536);
        state.point = i + 1;
    }
    // The integer part of the 16.16 accumulator.
    state.value = state.accumulator >> 16;
    state.tick += 1;
    channel.flags |= flagBit;
}

void StepEnvelopes(Channel& channel, const Instrument& instrument) {
    if ((instrument.volumeEnvelope.flags & EnvelopeOn) && !channel.volumeEnvelopeState.finished) {
        EnvelopeStep(channel, channel.volumeEnvelopeState, instrument.volumeEnvelope, Channel::Volume);
    }
    if ((instrument.panningEnvelope.flags & EnvelopeOn) && !channel.panningEnvelopeState.finished) {
        EnvelopeStep(channel, channel.panningEnvelopeState, instrument.panningEnvelope, Channel::Panning);
    }
}

void StepFadeout(Channel& channel, const Instrument& instrument) {
    if (channel.keyOff != 1) {
        return;
    }
    // Example: fadeoutVolume 1000 with fadeout 300 gives 700, 400, 100, then 0 and stays there.
    channel.fadeoutVolume = std::max(channel.fadeoutVolume - instrument.fadeout, 0);
    channel.flags |= Channel::Volume;
}

void AutoVibratoStep(Channel& channel, const Instrument& instrument) {
    const std::int32_t sweep = instrument.vibratoSweep;
    std::int32_t depth =
        AutoVibratoWave(instrument.vibratoType, channel.autoVibratoPosition) * instrument.vibratoDepth;
    if (sweep != 0) {
        // While the sweep runs, depth scales by autoVibratoSweep / sweep: wave 64, vibratoDepth 8,
        // sweep 4, autoVibratoSweep 1 gives 512 / 4 = 128, and 128 >> 6 = 2; at full sweep 512 >>
        // 6 = 8.
        depth = channel.autoVibratoSweep * depth / sweep;
    }
    // The shift undoes the wave's amplitude of 64, so at a peak periodDelta moves by vibratoDepth.
    channel.periodDelta += depth >> 6;
    channel.autoVibratoSweep = std::min(channel.autoVibratoSweep + 1, sweep);
    channel.autoVibratoPosition += instrument.vibratoRate;
    // Brings the phase back into the 256-step cycle the waveforms read.
    if (channel.autoVibratoPosition > 255) {
        channel.autoVibratoPosition -= 256;
    }
    channel.flags |= Channel::Pitch;
}

}  // namespace vorlane
