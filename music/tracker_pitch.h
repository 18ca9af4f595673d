#pragma once
// Tracker mode's pitch: note periods as FastTracker 2 forms them (finetune in sixteenths of a
// semitone; Amiga periods from the period table of the XM format's documentation), and frequencies
// and steps without the as-defined engine's whole-hertz rounding.

#include <cstdint>

#include "music/song.h"
#include "music/voice_update.h"

namespace vorlane {

// Amiga period of 0-based note (0..119 and beyond) with finetune (-128..127).
std::int32_t TrackerAmigaPeriod(std::int32_t note, std::int32_t finetune);

// Period of realNote with finetune in the song's frequency mode.
std::int32_t TrackerNotePeriod(const Song& song, std::int32_t realNote, std::int8_t finetune);

// Hz of a sounding period (the period with its offsets) in the song's frequency mode; 0 for an Amiga
// period of 0 or less.
double TrackerFrequency(const Song& song, std::int64_t period);

// Which arpeggio note a tick plays (0 the row's, 1 the high nibble's, 2 the low nibble's): trackers
// count the ticks left in the row, so the order follows the speed (at speed 6: 0, 2, 1, 0, 2, 1).
std::int32_t TrackerArpeggioPhase(std::int32_t speed, std::int32_t tick);

// The voice step for frequency Hz at rate frames/s: below 256 samples per frame, never negative.
VoiceStep StepForExactFrequency(double frequency, std::int32_t rate);

}  // namespace vorlane
