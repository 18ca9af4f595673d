// Melody lines written as text and played into a sheet. A phrase is a list of tokens
// "NOTE:ROWS[marks]" such as "A-4:3 C-5:3v ---:2", where "---" is a rest and the marks are
// v (vibrato), g (glide in from the note before), f (fall off at the end), x (fade out).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/compose_track/sheet.h"

namespace vorlane::track {

struct PhraseNote {
  int row = 0;              // from the phrase's start
  int length = 0;           // rows
  std::uint8_t note = 0;    // 0 for a rest
  bool vibrato = false;
  bool glide = false;
  bool fall = false;
  bool fade = false;
};

std::vector<PhraseNote> ParsePhrase(std::string_view text);

// How a phrase is played: where, with what, and how loud.
struct PhraseVoice {
  int channel = 0;
  std::uint8_t instrument = 0;
  int volume = -1;          // volume column of each struck note; below 0 keeps the sample's volume
  int transpose = 0;        // semitones
  int panning = -1;         // effect 8 on each struck note; below 0 keeps the sample's panning
};

// Writes the phrase from `startRow`: struck notes, glides, vibrato, falls, fades, and a key-off
// wherever a note is followed by a rest or ends the phrase.
void PlayPhrase(Sheet& sheet, const std::vector<PhraseNote>& phrase, int startRow, const PhraseVoice& voice);

}  // namespace vorlane::track
