/*
 * Runs every tick of a row except the first. For each played channel it clears the per-tick deltas
 * and flags, steps the envelopes and fadeout, then applies the volume column and the effect from
 * the memory that row_effects stored, then the instrument's auto vibrato, and finally updates the
 * voice. A cell whose delayed note falls on this tick instead goes through PlayRowCell, as that
 * note's tick 0.
 */
#include "music/tick_effects.h"

#include <algorithm>

#include "music/effect_numbers.h"
#include "music/extended_effects.h"
#include "music/instrument_modulators.h"
#include "music/modulators.h"
#include "music/replay_position.h"
#include "music/replay.h"
#include "music/voice_update.h"

namespace vorlane {

namespace {

// Tone portamento's tick; with glissando (tracker mode) it sounds in semitones.
void TonePortamentoTick(const Engine& engine, Channel& channel, const Sample& sample) {
    TonePortamentoStep(channel);
    if (channel.glissando != 0) {
        ApplyGlissando(engine, channel, sample);
    }
}

// Only the plain volume slides continue here; the fine ones acted on tick 0 alone.
void VolumeColumnLaterTick(const Engine& engine, Channel& channel, const Sample& sample, std::uint8_t volumeByte) {
    const std::int32_t x = volumeByte & 0x0F;
    switch (VolumeColumnOf(volumeByte)) {
        case VolumeColumn::VolumeSlideDown:
            VolumeColumnVolumeSlide(channel, -x);
            break;
        case VolumeColumn::VolumeSlideUp:
            VolumeColumnVolumeSlide(channel, x);
            break;
        case VolumeColumn::VibratoWithDepth:
            channel.vibratoDepth = static_cast<std::uint8_t>(x);
            // The depth is set again on each tick before the vibrato steps and its phase advances.
            VibratoStep(engine, channel);
            AdvanceVibrato(channel);
            break;
        case VolumeColumn::PanningSlideLeft:
            VolumeColumnPanningSlide(channel, -x);
            break;
        case VolumeColumn::PanningSlideRight:
            VolumeColumnPanningSlide(channel, x);
            break;
        case VolumeColumn::TonePortamentoWithSpeed:
            TonePortamentoTick(engine, channel, sample);
            break;
        default:
            break;
    }
}

void EffectLaterTick(Engine& engine, Channel& channel, const SampleLookup& lookup, const NoteCell& cell) {
    const Sample& sample = *lookup.sample;
    switch (static_cast<Effect>(cell.effect)) {
        case Effect::Arpeggio:
            // A parameter of 0 means no arpeggio.
            if (cell.parameter != 0) {
                Arpeggio(engine, channel, sample, cell.parameter);
            }
            break;
        case Effect::PortamentoUp:
            // Speed counts in quarter steps of period: speed 3 lowers the period by 12 each tick,
            // and it never goes below 56.
            channel.period = std::max(AddSaturated(channel.period, -4 * channel.portaUpSpeed), 56);
            channel.periodDelta = 0;
            channel.flags |= Channel::Pitch;
            break;
        case Effect::PortamentoDown:
            // Downward slides have no floor or ceiling here beyond AddSaturated's.
            channel.period = AddSaturated(channel.period, 4 * channel.portaDownSpeed);
            channel.periodDelta = 0;
            channel.flags |= Channel::Pitch;
            break;
        case Effect::TonePortamento:
            channel.periodDelta = 0;
            TonePortamentoTick(engine, channel, sample);
            break;
        case Effect::Vibrato:
            VibratoStep(engine, channel);
            AdvanceVibrato(channel);
            break;
        case Effect::TonePortamentoVolumeSlide:
            channel.periodDelta = 0;
            TonePortamentoTick(engine, channel, sample);
            VolumeSlide(channel);
            break;
        case Effect::VibratoVolumeSlide:
            VibratoStep(engine, channel);
            AdvanceVibrato(channel);
            VolumeSlide(channel);
            break;
        case Effect::Tremolo:
            TremoloStep(engine, channel);
            break;
        case Effect::VolumeSlide:
            VolumeSlide(channel);
            break;
        case Effect::Extended:
            ExtendedLaterTick(engine, channel, cell);
            break;
        case Effect::GlobalVolumeSlide:
            GlobalVolumeSlide(engine);
            break;
        case Effect::KeyOff:
            KeyOffLaterTick(engine, channel, *lookup.instrument, cell.parameter);
            break;
        case Effect::PanningSlide:
            PanningSlide(channel);
            break;
        case Effect::MultiRetrig:
            MultiRetrig(engine, channel);
            break;
        case Effect::Tremor:
            TremorStep(channel);
            break;
        default:
            break;
    }
}

}  // namespace

void ProcessTickEffects(Engine& engine) {
    const Song& song = *engine.song;
    const RowCells row(song, engine.order, engine.row);
    const int count = PlayedChannelCount(song);
    for (int i = 0; i < count; ++i) {
        Channel& channel = engine.channels[i];
        const NoteCell& cell = row[i];
        if (PlaysDelayedNote(engine, cell)) {
            // This flag is local, so position effects in the delayed note's cell do not see the
            // row's B.
            bool rowJumped = false;
            PlayRowCell(engine, channel, NoteOnly(cell), rowJumped);
            continue;
        }
        const SampleLookup lookup = LookUpSample(song, channel);
        // Each tick starts from zero offsets and no flags, so only what this tick changes reaches
        // UpdateVoice.
        channel.volumeDelta = 0;
        channel.periodDelta = 0;
        channel.flags = 0;
        StepEnvelopes(channel, *lookup.instrument);
        StepFadeout(channel, *lookup.instrument);
        VolumeColumnLaterTick(engine, channel, *lookup.sample, cell.volume);
        EffectLaterTick(engine, channel, lookup, cell);
        AutoVibratoStep(channel, *lookup.instrument);
        UpdateVoice(channel, *lookup.sample, engine);
    }
}

}  // namespace vorlane
