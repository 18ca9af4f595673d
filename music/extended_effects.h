#pragma once
// Tracker mode's effects beyond the as-defined engine: effect E's sub-commands (fine slides,
// glissando, waveforms, finetune, pattern loop, retrigger, note cut and delay, pattern delay), K at
// its tick, and the vibrato and tremolo phases a new instrument keeps. Each entry does nothing in
// AsDefined mode, so that the dispatch places can call it unconditionally.

#include <cstdint>

#include "music/channel.h"
#include "music/engine.h"
#include "music/song.h"

namespace vorlane {

// Tick 0 of a row whose effect is E.
void ExtendedRowEffect(Engine& engine, Channel& channel, const NoteCell& cell);

// A later tick of a row whose effect is E.
void ExtendedLaterTick(const Engine& engine, Channel& channel, const NoteCell& cell);

// A later tick of a row whose effect is K: the release comes on the tick its parameter names.
void KeyOffLaterTick(const Engine& engine, Channel& channel, const Instrument& instrument, std::uint8_t parameter);

// Tick 0 of a tremolo row: in tracker mode the offset at the current phase, which does not move (as
// vibrato does on tick 0).
void TremoloOnRowStart(const Engine& engine, Channel& channel);

// Whether K releases on tick 0: always as defined; in tracker mode only K00.
bool KeyOffOnRowStart(const Engine& engine, const NoteCell& cell);

// Releases the channel's note: the envelopes pass their sustain, the fadeout starts; without a
// volume envelope the note falls silent at once.
void ReleaseNote(Channel& channel, const Instrument& instrument);

// The instrument resets of ApplyInstrumentDefaults; in tracker mode the vibrato and tremolo phases
// stay where their waveform's keep bit (4) says so.
void ApplyInstrumentDefaultsFor(const Engine& engine, Channel& channel, const Sample& sample);

// EDx in tracker mode (x > 0): the cell's note, instrument and volume wait for tick x.
bool DelaysNote(const Engine& engine, const NoteCell& cell);
// The cell as tick 0 of a delayed note reads it: its effect only.
NoteCell EffectOnly(const NoteCell& cell);
// Whether this later tick plays the cell's delayed note; the cell then plays as NoteOnly gives it.
bool PlaysDelayedNote(const Engine& engine, const NoteCell& cell);
NoteCell NoteOnly(const NoteCell& cell);

// Whether an E6x loop of some channel is repeating rows (tracker mode): those rows are not the song
// coming back.
bool PatternLoopRepeats(const Engine& engine);

// E3x in tracker mode: the tone portamento's sounding period moves in semitones, the one nearest the
// sliding period.
void ApplyGlissando(const Engine& engine, Channel& channel, const Sample& sample);

}  // namespace vorlane
