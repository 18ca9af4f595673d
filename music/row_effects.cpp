/*
 * Handles tick 0 of a row for the volume column and every effect number. Effect parameters go into
 * the channel's or engine's memory fields, which the later-tick handlers in tick_effects read.
 * Position effects write engine.nextOrder and engine.nextRow, which ReplayTick takes up at the
 * next row start. Portamento cases strip the Trigger flag (and for effects, Pitch) that
 * PlayRowCell set, so the new note becomes a target rather than a restart.
 */
#include "music/row_effects.h"

#include <algorithm>

#include "music/replay_position.h"
#include "music/effect_numbers.h"
#include "music/extended_effects.h"
#include "music/instrument_modulators.h"
#include "music/modulators.h"

namespace vorlane {

namespace {

// Clearing both flags stops the row from triggering the note or marking a pitch change; the slide
// toward targetPeriod moves the pitch instead.
constexpr std::uint8_t kNotePortamentoFlags = Channel::Trigger | Channel::Pitch;

void SampleOffset(Channel& channel, const Sample& sample, std::uint8_t parameter) {
    Remember(channel.offsetMemory, parameter);
    // The offset counts in units of 256 samples; a remembered 0x10 starts playback at sample 4096.
    const std::int32_t offset = 256 * channel.offsetMemory;
    // The sum is taken in 64 bits so that a large loop start plus length cannot wrap. loopLength
    // covers the whole sample when there is no loop.
    const std::uint64_t loopEnd = std::uint64_t{sample.loopStart} + sample.loopLength;
    if (static_cast<std::uint64_t>(offset) < loopEnd) {
        channel.voice->sampleOffset = offset;
    } else {
        // An offset at or past the end cancels the note's trigger and stops the voice.
        channel.flags &= static_cast<std::uint8_t>(~Channel::Trigger);
        channel.flags |= Channel::Stop;
    }
}

void PositionJump(Engine& engine, std::uint8_t parameter, bool& rowJumped) {
    engine.nextRow = 0;
    // A jump past the played orders goes to order 0.
    engine.nextOrder = parameter < PlayedSongLength(*engine.song) ? parameter : 0;
    rowJumped = true;
}

void PatternBreak(Engine& engine, std::uint8_t parameter, bool rowJumped) {
    // The parameter's two nibbles are read as decimal digits: 0x25 gives row 25, and 0x1A gives
    // 20.
    const std::int32_t row = 10 * (parameter >> 4) + (parameter & 0x0F);
    engine.nextRow = row > 63 ? 0 : row;
    // After a B earlier in the row, the order B chose is kept and only the row changes.
    if (!rowJumped) {
        engine.nextOrder = engine.order + 1;
    }
    if (engine.nextOrder >= PlayedSongLength(*engine.song)) {
        engine.nextOrder = 0;
    }
}

// A high nibble of 1 lowers the period (pitch up) and 2 raises it; each direction keeps its own
// memory, and other high nibbles do nothing.
void ExtraFinePortamento(Channel& channel, std::uint8_t parameter) {
    const std::uint8_t amount = parameter & 0x0F;
    switch (parameter >> 4) {
        case 1:
            Remember(channel.extraFineUpMemory, amount);
            channel.period = AddSaturated(channel.period, -channel.extraFineUpMemory);
            break;
        case 2:
            Remember(channel.extraFineDownMemory, amount);
            channel.period = AddSaturated(channel.period, channel.extraFineDownMemory);
            break;
        default:
            break;
    }
}

}  // namespace

void SetEnvelopePosition(Channel& channel, const Instrument& instrument, std::uint8_t position) {
    // Only the first 12 points exist. With the envelope off or without points the effect does
    // nothing.
    const std::int32_t count = std::min<std::int32_t>(instrument.volumeEnvelope.pointCount, maxEnvelopePoints);
    if (!(instrument.volumeEnvelope.flags & EnvelopeOn) || count == 0) {
        return;
    }
    const auto& points = instrument.volumeEnvelope.points;
    EnvelopeState& envelope = channel.volumeEnvelopeState;
    // Past the last point the envelope holds the last value and is finished.
    if (position > points[count - 1].x) {
        envelope.point = count - 1;
        envelope.value = points[count - 1].y;
        envelope.finished = 1;
        return;
    }
    // The first segment whose end lies at or after position is used. The value is interpolated in
    // 16.16 fixed point: accumulator = (position − from.x) × step + from.y × 65536, and value is
    // its upper part. point then names the segment's end point.
    for (std::int32_t j = 0; j + 1 < count; ++j) {
        const EnvelopePoint& from = points[j];
        const EnvelopePoint& to = points[j + 1];
        if (position > to.x) {
            continue;
        }
        envelope.finished = 0;
        envelope.tick = position;
        envelope.step = EnvelopeSlope(from, to);
        envelope.accumulator = static_cast<std::int32_t>(
            (std::int64_t{position} - from.x) * envelope.step + std::int64_t{from.y} * 65536);
        envelope.value = envelope.accumulator >> 16;
        envelope.point = j + 1;
        return;
    }
}

void ApplyVolumeColumn(Channel& channel, std::uint8_t volumeByte) {
    // x is the byte's low nibble, the amount or speed of every command below.
    const std::int32_t x = volumeByte & 0x0F;
    if (IsSetVolume(volumeByte)) {
        // For example, byte 0x30 sets volume 32.
        channel.volume = volumeByte - 0x10;
        channel.flags |= Channel::Volume;
        return;
    }
    switch (VolumeColumnOf(volumeByte)) {
        case VolumeColumn::VolumeSlideDown:
        // Fine slides act on tick 0 only; the plain slides also act on every later tick in
        // VolumeColumnLaterTick.
        case VolumeColumn::FineVolumeSlideDown:
            VolumeColumnVolumeSlide(channel, -x);
            break;
        case VolumeColumn::VolumeSlideUp:
        case VolumeColumn::FineVolumeSlideUp:
            VolumeColumnVolumeSlide(channel, x);
            break;
        case VolumeColumn::SetVibratoSpeed:
            channel.vibratoSpeed = static_cast<std::uint8_t>(x);
            break;
        case VolumeColumn::VibratoWithDepth:
            channel.vibratoDepth = static_cast<std::uint8_t>(x);
            break;
        case VolumeColumn::SetPanningPosition:
            // Panning steps by 16, so x = 8 gives 128.
            channel.panning = 16 * x;
            channel.flags |= Channel::Panning;
            break;
        case VolumeColumn::PanningSlideLeft:
            VolumeColumnPanningSlide(channel, -x);
            break;
        case VolumeColumn::PanningSlideRight:
            VolumeColumnPanningSlide(channel, x);
            break;
        case VolumeColumn::TonePortamentoWithSpeed:
            // A speed nibble of 0 keeps the earlier speed; x = 3 gives a speed of 48.
            if (x != 0) {
                channel.tonePortaSpeed = static_cast<std::uint8_t>(16 * x);
            }
            channel.targetPeriod = channel.notePeriod;
            // Unlike effect 3, only Trigger is cleared here; the Pitch flag stays.
            channel.flags &= static_cast<std::uint8_t>(~Channel::Trigger);
            break;
        default:
            break;
    }
}

void ApplyRowEffect(Engine& engine, Channel& channel, const SampleLookup& lookup, const NoteCell& cell,
                    bool& rowJumped) {
    // p is the whole parameter, and hi and lo are its nibbles for the effects that take two
    // values.
    const std::uint8_t p = cell.parameter;
    const std::uint8_t hi = p >> 4;
    const std::uint8_t lo = p & 0x0F;
    switch (static_cast<Effect>(cell.effect)) {
        case Effect::PortamentoUp:
            Remember(channel.portaUpSpeed, p);
            break;
        case Effect::PortamentoDown:
            Remember(channel.portaDownSpeed, p);
            break;
        case Effect::TonePortamento:
            Remember(channel.tonePortaSpeed, p);
            channel.targetPeriod = channel.notePeriod;
            channel.flags &= static_cast<std::uint8_t>(~kNotePortamentoFlags);
            break;
        case Effect::Vibrato:
            Remember(channel.vibratoSpeed, hi);
            Remember(channel.vibratoDepth, lo);
            // Vibrato already applies on tick 0 with the remembered speed and depth.
            VibratoStep(engine, channel);
            break;
        case Effect::TonePortamentoVolumeSlide:
            channel.targetPeriod = channel.notePeriod;
            Remember(channel.volumeSlideMemory, p);
            channel.flags &= static_cast<std::uint8_t>(~kNotePortamentoFlags);
            break;
        case Effect::VibratoVolumeSlide:
            Remember(channel.volumeSlideMemory, p);
            VibratoStep(engine, channel);
            break;
        case Effect::Tremolo:
            Remember(channel.tremoloSpeed, hi);
            Remember(channel.tremoloDepth, lo);
            TremoloOnRowStart(engine, channel);
            break;
        case Effect::SetPanning:
            channel.panning = p;
            channel.flags |= Channel::Panning;
            break;
        case Effect::SampleOffset:
            SampleOffset(channel, *lookup.sample, p);
            break;
        case Effect::VolumeSlide:
            Remember(channel.volumeSlideMemory, p);
            break;
        case Effect::PositionJump:
            PositionJump(engine, p, rowJumped);
            break;
        case Effect::SetVolume:
            channel.volume = std::min<std::int32_t>(p, 64);
            channel.flags |= Channel::Volume;
            break;
        case Effect::PatternBreak:
            PatternBreak(engine, p, rowJumped);
            break;
        case Effect::Extended:
            ExtendedRowEffect(engine, channel, cell);
            break;
        case Effect::SetSpeedOrTempo:
            // Parameters below 32 set ticks per row; 32 and above set the tempo.
            if (p < 32) {
                engine.speed = p;
            } else {
                engine.SetTempo(p);
            }
            break;
        case Effect::SetGlobalVolume:
            engine.globalVolume = std::min<std::int32_t>(p, 64);
            channel.flags |= Channel::Volume;
            break;
        case Effect::GlobalVolumeSlide:
            Remember(engine.globalVolumeSlideMemory, p);
            break;
        case Effect::SetEnvelopePosition:
            SetEnvelopePosition(channel, *lookup.instrument, p);
            break;
        case Effect::PanningSlide:
            // A parameter of 0 keeps the earlier panning-slide memory and sets no flag.
            if (p != 0) {
                channel.panningSlideMemory = p;
                channel.flags |= Channel::Panning;
            }
            break;
        case Effect::MultiRetrig:
            // A parameter of 0 keeps the earlier retrigger volume change and interval.
            if (p != 0) {
                channel.retrigVolumeChange = hi;
                channel.retrigInterval = lo;
            }
            break;
        case Effect::Tremor:
            if (p != 0) {
                // For example, 0x21 gives 3 ticks on and 2 ticks off; TremorStep then runs on tick
                // 0 as well.
                channel.tremorOnTicks = hi + 1;
                channel.tremorOffTicks = lo + 1;
            }
            TremorStep(channel);
            break;
        case Effect::ExtraFinePortamento:
            ExtraFinePortamento(channel, p);
            break;
        default:
            break;
    }
}

}  // namespace vorlane
