#include "music/row_effects.h"

#include <algorithm>

#include "music/output.h"
#include "music/replay_position.h"
#include "music/tick_effects.h"

namespace vorlane {

namespace {

constexpr std::uint8_t kNotePortamentoFlags = Channel::Trigger | Channel::Pitch;

void SampleOffset(Channel& channel, const Sample& sample, std::uint8_t parameter) {
    if (parameter != 0) {
        channel.offsetMemory = parameter;
    }
    const std::int32_t offset = 256 * channel.offsetMemory;
    const std::uint64_t loopEnd = std::uint64_t{sample.loopStart} + sample.loopLength;
    if (static_cast<std::uint64_t>(offset) < loopEnd) {
        channel.voice->sampleOffset = offset;
    } else {
        channel.flags &= static_cast<std::uint8_t>(~Channel::Trigger);
        channel.flags |= Channel::Stop;
    }
}

void PositionJump(Song& song, std::uint8_t parameter, bool& rowJumped) {
    song.nextRow = 0;
    song.nextOrder = parameter < PlayedSongLength(song) ? parameter : 0;
    rowJumped = true;
}

void PatternBreak(Song& song, std::uint8_t parameter, bool rowJumped) {
    const std::int32_t row = 10 * (parameter >> 4) + (parameter & 0x0F);
    song.nextRow = row > 63 ? 0 : row;
    if (!rowJumped) {
        song.nextOrder = song.order + 1;
    }
    if (song.nextOrder >= PlayedSongLength(song)) {
        song.nextOrder = 0;
    }
}

void ExtraFinePortamento(Channel& channel, std::uint8_t parameter) {
    const std::uint8_t amount = parameter & 0x0F;
    switch (parameter >> 4) {
        case 1:
            if (amount != 0) {
                channel.extraFineUpMemory = amount;
            }
            channel.period = AddSaturated(channel.period, -channel.extraFineUpMemory);
            break;
        case 2:
            if (amount != 0) {
                channel.extraFineDownMemory = amount;
            }
            channel.period = AddSaturated(channel.period, channel.extraFineDownMemory);
            break;
        default:
            break;
    }
}

}  // namespace

void SetEnvelopePosition(Channel& channel, const Instrument& instrument, std::uint8_t position) {
    const std::int32_t count = std::min<std::int32_t>(instrument.volumePointCount, maxEnvelopePoints);
    if (!(instrument.volumeFlags & EnvelopeOn) || count == 0) {
        return;
    }
    const auto& points = instrument.volumeEnvelope;
    EnvelopeState& envelope = channel.volumeEnvelopeState;
    if (position > points[count - 1].x) {
        envelope.point = count - 1;
        envelope.value = points[count - 1].y;
        envelope.finished = 1;
        return;
    }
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

void ApplyRowEffect(Song& song, Channel& channel, const SampleLookup& lookup, const NoteCell& cell,
                    bool& rowJumped) {
    const std::uint8_t p = cell.parameter;
    const std::uint8_t hi = p >> 4;
    const std::uint8_t lo = p & 0x0F;
    switch (cell.effect) {
        case 1:
            if (p != 0) {
                channel.portaUpSpeed = p;
            }
            break;
        case 2:
            if (p != 0) {
                channel.portaDownSpeed = p;
            }
            break;
        case 3:
            if (p != 0) {
                channel.tonePortaSpeed = p;
            }
            channel.targetPeriod = channel.notePeriod;
            channel.flags &= static_cast<std::uint8_t>(~kNotePortamentoFlags);
            break;
        case 4:
            if (hi != 0) {
                channel.vibratoSpeed = hi;
            }
            if (lo != 0) {
                channel.vibratoDepth = lo;
            }
            VibratoStep(channel);
            break;
        case 5:
            channel.targetPeriod = channel.notePeriod;
            if (p != 0) {
                channel.volumeSlideMemory = p;
            }
            channel.flags &= static_cast<std::uint8_t>(~kNotePortamentoFlags);
            break;
        case 6:
            if (p != 0) {
                channel.volumeSlideMemory = p;
            }
            VibratoStep(channel);
            break;
        case 7:
            if (hi != 0) {
                channel.tremoloSpeed = hi;
            }
            if (lo != 0) {
                channel.tremoloDepth = lo;
            }
            break;
        case 8:
            channel.panning = p;
            channel.flags |= Channel::Panning;
            break;
        case 9:
            SampleOffset(channel, *lookup.sample, p);
            break;
        case 10:
            if (p != 0) {
                channel.volumeSlideMemory = p;
            }
            break;
        case 11:
            PositionJump(song, p, rowJumped);
            break;
        case 12:
            channel.volume = std::min<std::int32_t>(p, 64);
            channel.flags |= Channel::Volume;
            break;
        case 13:
            PatternBreak(song, p, rowJumped);
            break;
        case 15:
            if (p < 32) {
                song.speed = p;
            } else {
                SetTempo(song, p);
            }
            break;
        case 16:
            song.globalVolume = std::min<std::int32_t>(p, 64);
            channel.flags |= Channel::Volume;
            break;
        case 17:
            if (p != 0) {
                song.globalVolumeSlideMemory = p;
            }
            break;
        case 21:
            SetEnvelopePosition(channel, *lookup.instrument, p);
            break;
        case 25:
            if (p != 0) {
                channel.panningSlideMemory = p;
                channel.flags |= Channel::Panning;
            }
            break;
        case 27:
            if (p != 0) {
                channel.retrigVolumeChange = hi;
                channel.retrigInterval = lo;
            }
            break;
        case 29:
            if (p != 0) {
                channel.tremorOnTicks = hi + 1;
                channel.tremorOffTicks = lo + 1;
            }
            TremorStep(channel);
            break;
        case 33:
            ExtraFinePortamento(channel, p);
            break;
        default:
            break;
    }
}

}  // namespace vorlane
