/*
 * Runs the replay one tick at a time. On a row's first tick it moves to the pending order and row,
 * plays every played channel's cell through PlayRowCell, and then works out the following
 * position. On the other ticks it hands over to ProcessTickEffects. Row effects such as position
 * jump and pattern break write engine.nextOrder and engine.nextRow while ProcessRow runs, and
 * DecideNextRow fills them only when they are still -1, so those effects win over the plain step.
 * The tick counter wraps after speed plus patternDelay ticks, and the wrap clears the delay.
 */
#include "music/replay.h"

#include <algorithm>

#include "music/effect_numbers.h"
#include "music/extended_effects.h"
#include "music/instrument_modulators.h"
#include "music/replay_position.h"
#include "music/row_effects.h"
#include "music/tick_effects.h"
#include "music/tracker_gains.h"
#include "music/tracker_pitch.h"
#include "music/voice_update.h"

namespace vorlane {

namespace {

// On a portamento row the cell's note and instrument do not replace the channel's current ones;
// the note only supplies the period the slide aims at.
bool IsPortamentoRow(const NoteCell& cell) {
    const auto effect = static_cast<Effect>(cell.effect);
    return effect == Effect::TonePortamento || effect == Effect::TonePortamentoVolumeSlide ||
           VolumeColumnOf(cell.volume) == VolumeColumn::TonePortamentoWithSpeed;
}

// The order after the last: the restart position when it lies inside the song, else order 0.
std::int32_t RestartOrder(const Song& song) {
    // For example, with a restart position of 5 in a three-order song, this gives order 0.
    const std::int32_t restart = song.restartPosition;
    return restart >= 0 && restart < PlayedSongLength(song) ? restart : 0;
}

}  // namespace

void PlayRowCell(Engine& engine, Channel& channel, const NoteCell& cell, bool& rowJumped) {
    const Song& song = *engine.song;
    const bool portamento = IsPortamentoRow(cell);
    // Cell notes and instruments count from 1, so the channel stores them from 0; a key-off is not
    // a note here.
    const bool hasNote = cell.note != 0 && cell.note != KeyOffNote;
    if (cell.instrument != 0 && !portamento) {
        channel.instrument = cell.instrument - 1;
    }
    if (hasNote && !portamento) {
        channel.note = cell.note - 1;
    }
    // The lookup comes after the instrument and note updates, so the sample and instrument are
    // those of the new cell.
    const SampleLookup lookup = LookUpSample(song, channel);
    const Sample& sample = *lookup.sample;
    const Instrument& instrument = *lookup.instrument;

    // As defined, the last tremolo offset stays; trackers return to the volume the tremolo started from.
    const bool tremoloEnds = static_cast<Effect>(channel.lastEffect) == Effect::Tremolo &&
                             static_cast<Effect>(cell.effect) != Effect::Tremolo;
    if (tremoloEnds && engine.mode == PlayMode::AsDefined) {
        // Folding the last tremolo offset into the volume keeps it; in tracker mode it is simply
        // dropped below.
        channel.volume += channel.volumeDelta;
    }
    channel.volumeDelta = 0;
    // Flags start empty on every row, so Trigger is set only when the cell has a note.
    channel.flags = 0;
    channel.lastEffect = cell.effect;
    if (hasNote) {
        // For example, cell note 49 with a relativeNote of -12 gives realNote 36.
        channel.realNote = static_cast<std::uint8_t>(cell.note + sample.relativeNote - 1);
        channel.notePeriod = engine.mode == PlayMode::Tracker
                                 ? TrackerNotePeriod(song, channel.realNote, sample.finetune)
                                 : NotePeriod(song, channel.realNote, sample.finetune);
        // Under portamento the sounding period stays, and notePeriod becomes the slide's target in
        // the volume column or row effect.
        if (!portamento) {
            channel.period = channel.notePeriod;
        }
        channel.flags = Channel::Trigger;
    }
    channel.periodDelta = 0;
    channel.flags |= Channel::Pitch | Channel::Volume;
    // The instrument defaults apply on a portamento row too, even though the instrument number
    // itself was kept.
    if (cell.instrument != 0) {
        ApplyInstrumentDefaultsFor(engine, channel, sample);
    }
    if (cell.volume != 0) {
        ApplyVolumeColumn(channel, cell.volume);
    }
    // The release is set before the envelopes step, so it takes effect on this same tick.
    if (cell.note == KeyOffNote || KeyOffOnRowStart(engine, cell)) {
        channel.keyOff = 1;
    }
    StepEnvelopes(channel, instrument);
    if (!(instrument.volumeEnvelope.flags & EnvelopeOn) && channel.keyOff == 1) {
        channel.volumeEnvelopeState.value = 0;  // without an envelope a release silences at once
    }
    StepFadeout(channel, instrument);
    // The row effect runs after the volume column, so a SetVolume effect overrides a volume-column
    // volume in the same cell.
    ApplyRowEffect(engine, channel, lookup, cell, rowJumped);
    AutoVibratoStep(channel, instrument);
    if (engine.mode == PlayMode::Tracker) {
        MarkQuickRamp(channel, cell);
    }
    // The voice update comes last, so it sees every flag this row set.
    UpdateVoice(channel, sample, engine);
}

namespace {

void DecideNextRow(Engine& engine) {
    // -1 means no effect in this row chose the next position.
    if (engine.nextRow != -1) {
        return;
    }
    const Song& song = *engine.song;
    engine.nextRow = engine.row + 1;
    // Past the last row of the pattern, the replay moves to row 0 of the next order, and after the
    // last order it goes to the restart order.
    if (engine.nextRow >= RowCountAtOrder(song, engine.order)) {
        engine.nextOrder = engine.order + 1;
        if (engine.nextOrder >= PlayedSongLength(song)) {
            engine.nextOrder = RestartOrder(song);
        }
        engine.nextRow = 0;
    }
}

}  // namespace

// The volume envelope starts at its top value of 64 and the panning envelope at 32, the middle of
// 0..64. Flags are OR-ed, so a Trigger set earlier survives.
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

void ProcessRow(Engine& engine) {
    // The pending position is cleared first, so only effects in this row can set it.
    engine.nextOrder = -1;
    engine.nextRow = -1;
    // A single flag is shared by all channels, so a B in a left channel is seen by a D to its
    // right.
    bool rowJumped = false;
    const Song& song = *engine.song;
    const RowCells row(song, engine.order, engine.row);
    const int count = PlayedChannelCount(song);
    for (int i = 0; i < count; ++i) {
        const NoteCell& cell = row[i];
        // For a delayed note only the effect part plays now; ProcessTickEffects plays NoteOnly of
        // the same cell once PlaysDelayedNote holds.
        PlayRowCell(engine, engine.channels[i], DelaysNote(engine, cell) ? EffectOnly(cell) : cell, rowJumped);
    }
}

void ReplayTick(Engine& engine) {
    if (engine.tick != 0) {
        ProcessTickEffects(engine);
    } else {
        // A pending value of -1 keeps the current order or row.
        if (engine.nextOrder >= 0) {
            engine.order = engine.nextOrder;
        }
        if (engine.nextRow >= 0) {
            engine.row = engine.nextRow;
        }
        // A break can name a row the pattern it lands in does not have: play its first row.
        if (engine.row >= RowCountAtOrder(*engine.song, engine.order)) {
            engine.row = 0;
        }
        ProcessRow(engine);
        DecideNextRow(engine);
    }
    engine.tick += 1;
    // For example, with speed 6 and patternDelay 12, the row lasts 18 ticks before tick 0 comes
    // round again.
    if (engine.tick >= engine.speed + engine.patternDelay) {
        engine.patternDelay = 0;
        engine.tick = 0;
    }
}

}  // namespace vorlane
