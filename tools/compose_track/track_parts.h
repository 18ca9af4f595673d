// The track's parts, each written into a sheet over a range of bars: drums, bass lines, pads,
// arpeggios and broken chords, fills and effects. Bars count from the pattern's start.
#pragma once

#include "tools/compose_track/notes.h"
#include "tools/compose_track/sheet.h"

namespace vorlane::track {

enum Channel : int {
  kKickChannel,
  kSnareChannel,
  kHatsChannel,
  kBassChannel,
  kPadChannel,  // three channels, one per chord voice
  kLeadChannel = kPadChannel + 3,
  kEchoChannel,
  kChipChannel,
  kPluckChannel,
  kFxChannel,
  kChannelCount,
};

struct Bars {
  int first = 0;
  int end = 4;  // one past the last
};

enum class HatStyle { Eighths, Sixteenths, OpenOffbeats };

void FourOnTheFloor(Sheet& sheet, Bars bars, int volume);
void Backbeat(Sheet& sheet, Bars bars, int volume, bool ghostNotes);
void HiHats(Sheet& sheet, Bars bars, HatStyle style, int accent);
void Crash(Sheet& sheet, int row);
void TomFill(Sheet& sheet, int row);  // eight rows of toms falling in pitch
// Snares growing denser and louder up to the end of the pattern, the last bar in multi-retrig rolls.
void SnareRoll(Sheet& sheet, int fromRow);
// Noise sweeping up in pitch and level from `fromRow` to the end of the pattern.
void Riser(Sheet& sheet, int fromRow);

enum class BassStyle { Offbeats, Octaves, Gliding, Held, Driving };
void Bassline(Sheet& sheet, const Progression& chords, Bars bars, BassStyle style, int volume);

// Three-voice pads. A fresh start strikes the chord (at `volume`, panned across the stereo field);
// otherwise each voice glides to its new note, so the pad flows on from the pattern before.
void Pads(Sheet& sheet, const Progression& chords, Bars bars, bool strike, int volume);
// Raises the pads' volume by one per row over `rows` rows (after a strike at volume 0).
void PadSwell(Sheet& sheet, int fromRow, int rows);
// Releases the pads, which then fade out over about seven rows (before a fresh strike).
void PadRelease(Sheet& sheet, int row);

void ChipArpeggio(Sheet& sheet, const Progression& chords, Bars bars, int volume);
void BrokenChords(Sheet& sheet, const Progression& chords, Bars bars, int volume);
void Bells(Sheet& sheet, const Progression& chords, Bars bars, int volume);

}  // namespace vorlane::track
