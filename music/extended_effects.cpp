/*
 * Adds tracker mode's effects on top of the channel state the replay keeps. Most entries check the
 * engine's mode first and do nothing, or answer false, outside Tracker mode; ReleaseNote,
 * EffectOnly and NoteOnly act in both modes, and KeyOffOnRowStart answers for both. The row-start
 * entries act on tick 0 and the later-tick entries on the row's remaining ticks, changing period,
 * volume, effect memories and the engine's nextRow or patternDelay, and raising flags for the
 * voice update. A delayed note is played by splitting its cell into EffectOnly on tick 0 and
 * NoteOnly on its tick.
 */
#include "music/extended_effects.h"

#include <algorithm>
#include <cstdlib>

#include "music/effect_numbers.h"
#include "music/modulators.h"
#include "music/replay.h"
#include "music/replay_position.h"
#include "music/tracker_pitch.h"

namespace vorlane {

namespace {

// Floor for fine portamento, so that a period never falls to 0 or below.
constexpr std::int32_t kLowestPeriod = 1;
// Amiga note search covers notes 0 to 119.
constexpr std::int32_t kHighestAmigaNote = 119;

bool Tracks(const Engine& engine) { return engine.mode == PlayMode::Tracker; }

bool IsNoteDelay(const NoteCell& cell) {
    return static_cast<Effect>(cell.effect) == Effect::Extended &&
           ExtendedEffectOf(cell.parameter) == ExtendedEffect::NoteDelay && (cell.parameter & 0x0F) != 0;
}

// Up passes -1 because a lower period sounds higher. Example: E13 on period 1712 moves it by 4 x 3
// to 1700; E10 repeats the remembered 3.
void FinePortamento(Channel& channel, std::uint8_t& memory, std::uint8_t amount, std::int32_t direction) {
    Remember(memory, amount);
    channel.period = std::max(AddSaturated(channel.period, direction * 4 * memory), kLowestPeriod);
    channel.flags |= Channel::Pitch;
}

void FineVolumeSlide(Channel& channel, std::uint8_t& memory, std::uint8_t amount, std::int32_t direction) {
    Remember(memory, amount);
    // Example: volume 62 with EA5 gives 67, clamped to 64.
    channel.volume = std::clamp(channel.volume + direction * memory, 0, 64);
    channel.flags |= Channel::Volume;
}

// E5x: the row's note sounds with finetune x x 16 - 128 instead of its sample's.
void SetFinetune(const Engine& engine, Channel& channel, const NoteCell& cell, std::uint8_t x) {
    // Rows without a note, or with a key-off, keep the finetune.
    if (cell.note == 0 || cell.note == KeyOffNote) {
        return;
    }
    // Example: x 0 gives -128, x 8 gives 0, x 15 gives 112.
    const auto finetune = static_cast<std::int8_t>(x * 16 - 128);
    channel.notePeriod = TrackerNotePeriod(*engine.song, channel.realNote, finetune);
    // With a tone portamento in the volume column, the new period becomes the slide's target
    // instead of sounding at once.
    if (VolumeColumnOf(cell.volume) == VolumeColumn::TonePortamentoWithSpeed) {
        channel.targetPeriod = channel.notePeriod;
    } else {
        channel.period = channel.notePeriod;
    }
}

// E60 marks the loop's first row; E6x (x > 0) goes back to it x times.
void PatternLoop(Engine& engine, Channel& channel, std::uint8_t x) {
    if (x == 0) {
        channel.patternLoopRow = engine.row;
        return;
    }
    // Example: E63 first sets the count to 3 and jumps; later passes count 2, then 1, and jump
    // again; the next gives 0 and falls through, so the body plays four times and a later E6x
    // starts afresh.
    channel.patternLoopCount = channel.patternLoopCount == 0 ? x : channel.patternLoopCount - 1;
    if (channel.patternLoopCount != 0) {
        engine.nextRow = channel.patternLoopRow;
    }
}

void CutNote(Channel& channel) {
    channel.volume = 0;
    // quickRamp makes the gain drop at once instead of sliding.
    channel.quickRamp = true;
    channel.flags |= Channel::Volume;
}

// The note nearest the period in the song's frequency mode, as a period.
std::int32_t NearestNotePeriod(const Song& song, std::int32_t period, std::int8_t finetune) {
    if (UsesLinearFrequencies(song)) {
        const std::int32_t top = 7680 - 4 * (finetune >> 3);
        // Adding 32 before dividing by 64 rounds to the nearest note. Example: finetune 0, period
        // 4600 gives (7680 - 4600 + 32) / 64 = 48, period 4608.
        const std::int32_t note = std::clamp((top - period + 32) / 64, 0, 255);
        return top - 64 * note;
    }
    // Amiga periods fall as notes rise: the first note at or above the period's pitch, or the one below.
    std::int32_t low = 0;
    std::int32_t high = kHighestAmigaNote;
    // Keeps the first note whose period is at or below the given one within low..high.
    while (low < high) {
        const std::int32_t middle = (low + high) / 2;
        if (TrackerAmigaPeriod(middle, finetune) > period) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    const std::int32_t above = TrackerAmigaPeriod(low, finetune);
    if (low == 0) {
        return above;
    }
    const std::int32_t below = TrackerAmigaPeriod(low - 1, finetune);
    // On a tie the higher note, above, wins.
    return std::abs(below - period) < std::abs(period - above) ? below : above;
}

}  // namespace

void ExtendedRowEffect(Engine& engine, Channel& channel, const NoteCell& cell) {
    if (!Tracks(engine)) {
        return;
    }
    // The sub-commands not handled here (E9x, EDx) act on later ticks or through DelaysNote.
    const std::uint8_t x = cell.parameter & 0x0F;
    switch (ExtendedEffectOf(cell.parameter)) {
        case ExtendedEffect::FinePortamentoUp:
            FinePortamento(channel, channel.finePortaUpMemory, x, -1);
            break;
        case ExtendedEffect::FinePortamentoDown:
            FinePortamento(channel, channel.finePortaDownMemory, x, 1);
            break;
        case ExtendedEffect::Glissando:
            channel.glissando = x;
            break;
        case ExtendedEffect::VibratoWaveform:
            // x & 7 keeps the wave bits and the keep-phase bit 4.
            channel.vibratoWaveform = x & 7;
            break;
        case ExtendedEffect::SetFinetune:
            SetFinetune(engine, channel, cell, x);
            break;
        case ExtendedEffect::PatternLoop:
            PatternLoop(engine, channel, x);
            break;
        case ExtendedEffect::TremoloWaveform:
            channel.tremoloWaveform = x & 7;
            break;
        case ExtendedEffect::FineVolumeSlideUp:
            FineVolumeSlide(channel, channel.fineVolumeUpMemory, x, 1);
            break;
        case ExtendedEffect::FineVolumeSlideDown:
            FineVolumeSlide(channel, channel.fineVolumeDownMemory, x, -1);
            break;
        case ExtendedEffect::NoteCut:
            // EC0 cuts on tick 0; ECx with x above 0 waits for ExtendedLaterTick.
            if (x == 0) {
                CutNote(channel);
            }
            break;
        case ExtendedEffect::PatternDelay:
            // The delay is held in ticks. Example: EE2 at speed 6 gives 12.
            engine.patternDelay = x * engine.speed;
            break;
        default:
            break;
    }
}

void ExtendedLaterTick(const Engine& engine, Channel& channel, const NoteCell& cell) {
    if (!Tracks(engine)) {
        return;
    }
    const std::uint8_t x = cell.parameter & 0x0F;
    switch (ExtendedEffectOf(cell.parameter)) {
        case ExtendedEffect::Retrigger:
            // x 0 never retriggers and avoids a modulo by zero. Example: E93 at speed 6 retriggers
            // on tick 3 only.
            if (x != 0 && engine.tick % x == 0) {
                channel.flags |= Channel::Trigger;
            }
            break;
        case ExtendedEffect::NoteCut:
            if (engine.tick == x) {
                CutNote(channel);
            }
            break;
        default:
            break;
    }
}

void ReleaseNote(Channel& channel, const Instrument& instrument) {
    channel.keyOff = 1;
    // Without a volume envelope there is no release phase, so the envelope value drops to 0 at
    // once.
    if (!(instrument.volumeEnvelope.flags & EnvelopeOn)) {
        channel.volumeEnvelopeState.value = 0;
        channel.quickRamp = true;
    }
    channel.flags |= Channel::Volume;
}

void KeyOffLaterTick(const Engine& engine, Channel& channel, const Instrument& instrument, std::uint8_t parameter) {
    if (Tracks(engine) && engine.tick == parameter) {
        ReleaseNote(channel, instrument);
    }
}

void TremoloOnRowStart(const Engine& engine, Channel& channel) {
    if (Tracks(engine)) {
        TremoloOffset(engine, channel);
    }
}

bool KeyOffOnRowStart(const Engine& engine, const NoteCell& cell) {
    return static_cast<Effect>(cell.effect) == Effect::KeyOff && (!Tracks(engine) || cell.parameter == 0);
}

void ApplyInstrumentDefaultsFor(const Engine& engine, Channel& channel, const Sample& sample) {
    // The phases are saved before ApplyInstrumentDefaults resets them, then put back when the
    // waveform's keep bit is set.
    const std::int8_t vibratoPosition = channel.vibratoPosition;
    const std::int8_t tremoloPosition = channel.tremoloPosition;
    ApplyInstrumentDefaults(channel, sample);
    if (!Tracks(engine)) {
        return;
    }
    if (channel.vibratoWaveform & 4) {
        channel.vibratoPosition = vibratoPosition;
    }
    if (channel.tremoloWaveform & 4) {
        channel.tremoloPosition = tremoloPosition;
    }
}

bool DelaysNote(const Engine& engine, const NoteCell& cell) { return Tracks(engine) && IsNoteDelay(cell); }

// Note, instrument and volume are zeroed, so tick 0 starts no note.
NoteCell EffectOnly(const NoteCell& cell) { return {0, 0, 0, cell.effect, cell.parameter}; }

bool PlaysDelayedNote(const Engine& engine, const NoteCell& cell) {
    return Tracks(engine) && IsNoteDelay(cell) && engine.tick == (cell.parameter & 0x0F);
}

NoteCell NoteOnly(const NoteCell& cell) { return {cell.note, cell.instrument, cell.volume, 0, 0}; }

bool PatternLoopRepeats(const Engine& engine) {
    if (!Tracks(engine) || engine.song == nullptr) {
        return false;
    }
    // Only the song's played channels are checked.
    const int count = PlayedChannelCount(*engine.song);
    return std::any_of(engine.channels.begin(), engine.channels.begin() + count,
                       [](const Channel& channel) { return channel.patternLoopCount > 0; });
}

void ApplyGlissando(const Engine& engine, Channel& channel, const Sample& sample) {
    if (!Tracks(engine) || channel.glissando == 0) {
        return;
    }
    // Uses the sample's finetune, so the nearest note lies on the sample's own scale. Example:
    // linear period 4600, nearest 4608, periodDelta -8, sounding at 4600 - (-8) = 4608.
    const std::int32_t sounding = NearestNotePeriod(*engine.song, channel.period, sample.finetune);
    // Linear periods sound at period - periodDelta, Amiga periods at period + periodDelta.
    channel.periodDelta =
        UsesLinearFrequencies(*engine.song) ? channel.period - sounding : sounding - channel.period;
}

}  // namespace vorlane
