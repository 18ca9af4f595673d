#pragma once
// The replay engine's heartbeat: on a row's first tick it reads the row's cells into the channels,
// on the others it runs the per-tick effects; every channel's tick ends in its voice update.
// The sequencer moves through rows and orders and never leaves the song model.

#include <cstdint>

#include "music/channel.h"
#include "music/engine.h"
#include "music/song.h"

namespace vorlane {

// Cell note for a key-off.
inline constexpr std::uint8_t KeyOffNote = 255;

// Advances the engine's replay by one tick: the song's tick handler.
void ReplayTick(Engine& engine);

// Tick 0 of the current row, for every played channel.
void ProcessRow(Engine& engine);

// Tick 0 of one channel's cell: notes, instrument, volume column, envelopes, the effect's row action
// and the voice update. rowJumped is the row's position-jump flag (see ApplyRowEffect).
void PlayRowCell(Engine& engine, Channel& channel, const NoteCell& cell, bool& rowJumped);

// The resets an instrument number in a cell causes: the sample's volume and panning, envelopes,
// fadeout, release, and the vibrato, tremolo, tremor and instrument vibrato phases.
void ApplyInstrumentDefaults(Channel& channel, const Sample& sample);

}  // namespace vorlane
