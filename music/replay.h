#pragma once
// The replay engine's heartbeat: on a row's first tick it reads the row's cells into the channels,
// on the others it runs the per-tick effects; every channel's tick ends in its voice update.
// The sequencer moves through rows and orders and never leaves the song model.

#include <cstdint>

#include "music/channel.h"
#include "music/song.h"

namespace vorlane {

// Cell note for a key-off.
inline constexpr std::uint8_t KeyOffNote = 255;

// Advances the replay by one tick: the song's tick handler.
void ReplayTick(Song& song);

// Tick 0 of the current row, for every played channel.
void ProcessRow(Song& song);

// The resets an instrument number in a cell causes: the sample's volume and panning, envelopes,
// fadeout, release, and the vibrato, tremolo, tremor and instrument vibrato phases.
void ApplyInstrumentDefaults(Channel& channel, const Sample& sample);

// Tick-0 action of a non-zero volume-column byte.
void ApplyVolumeColumn(Channel& channel, std::uint8_t volumeByte);

}  // namespace vorlane
