#include "music/replay.h"

#include <algorithm>

#include "music/replay_position.h"
#include "music/row_effects.h"
#include "music/tick_effects.h"
#include "music/voice_update.h"

namespace vorlane {

namespace {

bool IsPortamentoRow(const NoteCell& cell) {
    return cell.effect == 3 || cell.effect == 5 || cell.volume >= 0xF0;
}

// The order after the last: the restart position when it lies inside the song, else order 0.
std::int32_t RestartOrder(const Song& song) {
    const std::int32_t restart = song.restartPosition;
    return restart >= 0 && restart < PlayedSongLength(song) ? restart : 0;
}

void ProcessChannelRow(Song& song, Channel& channel, const NoteCell& cell, bool& rowJumped) {
    const bool portamento = IsPortamentoRow(cell);
    const bool hasNote = cell.note != 0 && cell.note != KeyOffNote;
    if (cell.instrument != 0 && !portamento) {
        channel.instrument = cell.instrument - 1;
    }
    if (hasNote && !portamento) {
        channel.note = cell.note - 1;
    }
    const SampleLookup lookup = LookUpSample(song, channel);
    const Sample& sample = *lookup.sample;
    const Instrument& instrument = *lookup.instrument;

    if (channel.lastEffect == 7 && cell.effect != 7) {
        channel.volume += channel.volumeDelta;  // the last tremolo offset stays
    }
    channel.volumeDelta = 0;
    channel.flags = 0;
    channel.lastEffect = cell.effect;
    if (hasNote) {
        channel.realNote = static_cast<std::uint8_t>(cell.note + sample.relativeNote - 1);
        channel.notePeriod = NotePeriod(song, channel.realNote, sample.finetune);
        if (!portamento) {
            channel.period = channel.notePeriod;
        }
        channel.flags = Channel::Trigger;
    }
    channel.periodDelta = 0;
    channel.flags |= Channel::Pitch | Channel::Volume;
    if (cell.instrument != 0) {
        ApplyInstrumentDefaults(channel, sample);
    }
    if (cell.volume != 0) {
        ApplyVolumeColumn(channel, cell.volume);
    }
    if (cell.note == KeyOffNote || cell.effect == 20) {
        channel.keyOff = 1;
    }
    StepEnvelopes(channel, instrument);
    if (!(instrument.volumeFlags & EnvelopeOn) && channel.keyOff == 1) {
        channel.volumeEnvelopeState.value = 0;  // without an envelope a release silences at once
    }
    StepFadeout(channel, instrument);
    ApplyRowEffect(song, channel, lookup, cell, rowJumped);
    AutoVibratoStep(channel, instrument);
    UpdateVoice(channel, sample, song);
}

void DecideNextRow(Song& song) {
    if (song.nextRow != -1) {
        return;
    }
    song.nextRow = song.row + 1;
    if (song.nextRow >= RowCountAtOrder(song, song.order)) {
        song.nextOrder = song.order + 1;
        if (song.nextOrder >= PlayedSongLength(song)) {
            song.nextOrder = RestartOrder(song);
        }
        song.nextRow = 0;
    }
}

}  // namespace

void ApplyInstrumentDefaults(Channel& channel, const Sample& sample) {
    channel.volume = sample.volume;
    channel.panning = sample.panning;
    EnvelopeState& volume = channel.volumeEnvelopeState;
    volume.value = 64;
    volume.point = 0;
    volume.tick = 0;
    volume.step = 0;
    volume.finished = 0;
    EnvelopeState& panning = channel.panningEnvelopeState;
    panning.value = 32;
    panning.point = 0;
    panning.tick = 0;
    panning.step = 0;
    panning.finished = 0;
    channel.keyOff = 0;
    channel.fadeoutVolume = 65536;
    channel.autoVibratoSweep = 0;
    channel.autoVibratoPosition = 0;
    channel.vibratoPosition = 0;
    channel.tremoloPosition = 0;
    channel.tremorCounter = 0;
    channel.flags |= Channel::Volume | Channel::Panning;
}

void ApplyVolumeColumn(Channel& channel, std::uint8_t volumeByte) {
    const std::int32_t x = volumeByte & 0x0F;
    switch (volumeByte >> 4) {
        case 0x1: case 0x2: case 0x3: case 0x4:
            channel.volume = volumeByte - 0x10;
            channel.flags |= Channel::Volume;
            break;
        case 0x5:
            if (volumeByte == 0x50) {
                channel.volume = 64;
                channel.flags |= Channel::Volume;
            }
            break;
        case 0x6: case 0x8:
            VolumeColumnVolumeSlide(channel, -x);
            break;
        case 0x7: case 0x9:
            VolumeColumnVolumeSlide(channel, x);
            break;
        case 0xA:
            channel.vibratoSpeed = static_cast<std::uint8_t>(x);
            break;
        case 0xB:
            channel.vibratoDepth = static_cast<std::uint8_t>(x);
            break;
        case 0xC:
            channel.panning = 16 * x;
            channel.flags |= Channel::Panning;
            break;
        case 0xD:
            VolumeColumnPanningSlide(channel, -x);
            break;
        case 0xE:
            VolumeColumnPanningSlide(channel, x);
            break;
        case 0xF:
            if (x != 0) {
                channel.tonePortaSpeed = static_cast<std::uint8_t>(16 * x);
            }
            channel.targetPeriod = channel.notePeriod;
            channel.flags &= static_cast<std::uint8_t>(~Channel::Trigger);
            break;
        default:
            break;
    }
}

void ProcessRow(Song& song) {
    song.nextOrder = -1;
    song.nextRow = -1;
    bool rowJumped = false;
    const RowCells row(song);
    const int count = PlayedChannelCount(song);
    for (int i = 0; i < count; ++i) {
        ProcessChannelRow(song, channels[i], row[i], rowJumped);
    }
}

void ReplayTick(Song& song) {
    if (song.tick != 0) {
        ProcessTickEffects(song);
    } else {
        if (song.nextOrder >= 0) {
            song.order = song.nextOrder;
        }
        if (song.nextRow >= 0) {
            song.row = song.nextRow;
        }
        // A break can name a row the pattern it lands in does not have: play its first row.
        if (song.row >= RowCountAtOrder(song, song.order)) {
            song.row = 0;
        }
        ProcessRow(song);
        DecideNextRow(song);
    }
    song.tick += 1;
    if (song.tick >= song.speed + song.patternDelay) {
        song.patternDelay = 0;
        song.tick = 0;
    }
}

}  // namespace vorlane
