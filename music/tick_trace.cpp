/*
 * Turns the engine's state after a tick into one ChannelTickTrace per played channel and hands
 * each to the observer in channel order. It reads the current row's cells at the engine's order
 * and row, each channel's state and the voice it drives, and changes nothing.
 */
#include "music/tick_trace.h"

#include "music/engine.h"
#include "music/replay.h"
#include "music/replay_position.h"

namespace vorlane {

void ReportTick(const Engine& engine, std::int32_t tick, TickObserver& observer) {
    const Song& song = *engine.song;
    const RowCells row(song, engine.order, engine.row);
    const SongPosition position = engine.Position();
    const bool linear = UsesLinearFrequencies(song);
    const int count = PlayedChannelCount(song);
    for (int i = 0; i < count; ++i) {
        const Channel& channel = engine.channels[i];
        const Voice& voice = engine.voices[i];
        const NoteCell& cell = row[i];
        ChannelTickTrace trace;
        trace.order = position.order;
        trace.pattern = position.pattern;
        trace.row = position.row;
        trace.tick = tick;
        trace.channel = i;
        // The row stores key-off as KeyOffNote; the trace gives it as 97, the file's number, so
        // the note field stays within 0..97.
        trace.note = cell.note == KeyOffNote ? 97 : cell.note;
        trace.instrument = cell.instrument;
        trace.volumeColumn = cell.volume;
        trace.effect = cell.effect;
        trace.parameter = cell.parameter;
        const std::int64_t base = channel.period;
        // The same sounding period the tracker voice update uses: the offset is subtracted in
        // linear mode and added in Amiga mode, so period 4000 with delta 16 traces 3984 linear and
        // 4016 Amiga.
        trace.period = linear ? base - channel.periodDelta : base + channel.periodDelta;
        trace.frequency = voice.frequency;
        trace.volume = voice.volume;
        trace.panning = voice.panning;
        trace.volumeEnvelope = channel.volumeEnvelopeState.value;
        trace.panningEnvelope = channel.panningEnvelopeState.value;
        trace.fadeout = channel.fadeoutVolume;
        // A voice that Silence cleared sits at position 0, so -1 is what tells a silent voice
        // apart.
        trace.position = voice.sample != nullptr ? voice.position : -1;
        observer.OnChannelTick(trace);
    }
}

}  // namespace vorlane
