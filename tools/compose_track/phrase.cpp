#include "tools/compose_track/phrase.h"

#include <cstddef>

#include "tools/compose_track/notes.h"

namespace vorlane::track {
namespace {

constexpr std::uint8_t kGlideSpeed = 0x0C;     // three quarters of a semitone per tick
constexpr std::uint8_t kVibratoShape = 0x53;   // speed 5, depth 3
constexpr std::uint8_t kFallSpeed = 0x08;
constexpr std::uint8_t kFadeSpeed = 0x02;
// Down 10 on every tick of a row: a note is silent before the next one cuts it.
constexpr std::uint8_t kCutoffFade = kVolumeDown | 0xA;

PhraseNote ParseToken(std::string_view token, int row) {
  PhraseNote note;
  note.row = row;
  if (token.substr(0, 3) != "---") note.note = NoteNumber(token);
  std::size_t position = 4;  // past "NOTE:"
  while (position < token.size() && token[position] >= '0' && token[position] <= '9') {
    note.length = note.length * 10 + (token[position] - '0');
    ++position;
  }
  for (; position < token.size(); ++position) {
    note.vibrato |= token[position] == 'v';
    note.glide |= token[position] == 'g';
    note.fall |= token[position] == 'f';
    note.fade |= token[position] == 'x';
  }
  return note;
}

}  // namespace

std::vector<PhraseNote> ParsePhrase(std::string_view text) {
  std::vector<PhraseNote> phrase;
  int row = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(' ', start);
    const std::string_view token = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (!token.empty()) {
      phrase.push_back(ParseToken(token, row));
      row += phrase.back().length;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return phrase;
}

void PlayPhrase(Sheet& sheet, const std::vector<PhraseNote>& phrase, int startRow, const PhraseVoice& voice) {
  const int channel = voice.channel;
  for (std::size_t i = 0; i < phrase.size(); ++i) {
    const PhraseNote& note = phrase[i];
    if (note.note == 0) continue;
    const int row = startRow + note.row;
    const int end = row + note.length;
    const auto pitch = static_cast<std::uint8_t>(note.note + voice.transpose);
    if (note.glide) {
      sheet.Glide(row, channel, pitch, kGlideSpeed);
    } else {
      sheet.Note(row, channel, pitch, voice.instrument, voice.volume);
      if (voice.panning >= 0) sheet.Effect(row, channel, kSetPanning, static_cast<std::uint8_t>(voice.panning));
    }
    // Vibrato settles in after the attack; a fade rides on it (effect 6 keeps the vibrato going).
    for (int r = row + 2; r < end; ++r) {
      if (note.vibrato && note.fade) {
        const bool first = r == row + 2;
        sheet.Effect(r, channel, first ? kVibrato : kVibratoVolumeSlide, first ? kVibratoShape : kFadeSpeed);
      } else if (note.vibrato) {
        sheet.Effect(r, channel, kVibrato, kVibratoShape);
      } else if (note.fade) {
        sheet.Effect(r, channel, kVolumeSlide, kFadeSpeed);
      }
    }
    if (note.fall) {
      for (int r = end - 2; r < end; ++r) sheet.Effect(r, channel, kPortaDown, kFallSpeed);
    }
    const bool last = i + 1 == phrase.size();
    if (note.fall || last || phrase[i + 1].note == 0) {
      sheet.KeyOff(end, channel);
    } else if (!phrase[i + 1].glide && note.length > 1) {
      sheet.VolumeColumn(end - 1, channel, kCutoffFade);
    }
    // A note held past the pattern's end would be cut by whatever the next pattern strikes.
    if (end >= sheet.Rows() && row < sheet.Rows() - 1) {
      sheet.VolumeColumn(sheet.Rows() - 1, channel, kCutoffFade);
    }
  }
}

}  // namespace vorlane::track
