/*
 * Writes each part of the track into a Sheet as note, effect, volume-column, glide and key-off
 * cells. Each part works bar by bar, placing cells at row = bar * kRowsPerBar + offset. Drum and
 * bass parts take a bar range [first, end), while fills and effects take a start row, and
 * SnareRoll and Riser run on to sheet.Rows(). Each part writes only to its own fixed channel or
 * channels. Chord-driven parts index the Progression by absolute bar number, so it must hold a
 * chord for every bar up to bars.end. PadSwell and PadRelease act on the three pad channels that
 * Pads fills.
 */
#include "tools/compose_track/track_parts.h"

#include "tools/compose_track/track_instruments.h"

namespace vorlane::track {
namespace {

// Multiplies before dividing and truncates, so Scaled(64, 2, 3) = 128 / 3 = 42.
constexpr int Scaled(int volume, int numerator, int denominator) { return volume * numerator / denominator; }

// One octave is twelve semitones.
std::uint8_t High(std::uint8_t note) { return static_cast<std::uint8_t>(note + 12); }

}  // namespace

void FourOnTheFloor(Sheet& sheet, Bars bars, int volume) {
  for (int bar = bars.first; bar < bars.end; ++bar) {
    for (int beat = 0; beat < 4; ++beat) {
      // Beat b starts at offset 4 * b, so the kick lands on offsets 0, 4, 8 and 12.
      sheet.Note(bar * kRowsPerBar + beat * 4, kKickChannel, kDrumNote, kKick, volume);
    }
  }
}

void Backbeat(Sheet& sheet, Bars bars, int volume, bool ghostNotes) {
  for (int bar = bars.first; bar < bars.end; ++bar) {
    const int row = bar * kRowsPerBar;
    // Snare on the second and fourth beats, offsets 4 and 12.
    sheet.Note(row + 4, kSnareChannel, kDrumNote, kSnare, volume);
    sheet.Note(row + 12, kSnareChannel, kDrumNote, kSnare, volume);
    if (!ghostNotes) continue;
    // Ghost notes alternate by absolute bar parity. Even bars get one at offset 11 at a quarter of
    // the volume. Odd bars get offset 7 at a quarter and offset 15 at a third, so volume 48 gives
    // 12 and 16.
    if (bar % 2 == 0) {
      sheet.Note(row + 11, kSnareChannel, kDrumNote, kSnare, Scaled(volume, 1, 4));
    } else {
      sheet.Note(row + 7, kSnareChannel, kDrumNote, kSnare, Scaled(volume, 1, 4));
      sheet.Note(row + 15, kSnareChannel, kDrumNote, kSnare, Scaled(volume, 1, 3));
    }
  }
}

void HiHats(Sheet& sheet, Bars bars, HatStyle style, int accent) {
  for (int row = bars.first * kRowsPerBar; row < bars.end * kRowsPerBar; ++row) {
    // The position within a beat: step 0 is the beat, step 2 the offbeat eighth.
    const int step = row % 4;
    if (style == HatStyle::Eighths) {
      // The offbeat eighth gets the full accent and the downbeat two thirds, so accent 30 gives 30
      // and 20.
      if (step % 2 == 0) sheet.Note(row, kHatsChannel, kDrumNote, kHats, step == 2 ? accent : Scaled(accent, 2, 3));
    } else if (style == HatStyle::OpenOffbeats && step == 2) {
      sheet.Note(row, kHatsChannel, kOpenHatNote, kHats, accent);
    } else {
      // Offbeat at full accent, beat at 7/10, the two in-between sixteenths at 9/20; accent 40
      // gives 40, 28 and 18.
      const int volume = step == 2 ? accent : step == 0 ? Scaled(accent, 7, 10) : Scaled(accent, 9, 20);
      sheet.Note(row, kHatsChannel, kDrumNote, kHats, volume);
    }
  }
}

void Crash(Sheet& sheet, int row) { sheet.Note(row, kFxChannel, kDrumNote, kCrash); }

void TomFill(Sheet& sheet, int row) {
  struct Hit {
    int offset;
    const char* note;
    int volume;
  };
  // Offsets 0 to 7 cover eight rows. Pitch steps down from E-4 to F-3, and the doubled A-3 and F-3
  // hits each follow with a quieter second stroke.
  static constexpr Hit kHits[] = {{0, "E-4", 50}, {2, "C-4", 50}, {4, "A-3", 54},
                                  {5, "A-3", 46}, {6, "F-3", 60}, {7, "F-3", 52}};
  for (const Hit& hit : kHits) sheet.Note(row + hit.offset, kFxChannel, NoteNumber(hit.note), kTom, hit.volume);
}

void SnareRoll(Sheet& sheet, int fromRow) {
  // If fromRow is at or past the end, the loop never runs, so span is never zero when used as a
  // divisor.
  const int span = sheet.Rows() - fromRow;
  for (int row = fromRow; row < sheet.Rows(); ++row) {
    const int done = row - fromRow;
    // In the first half of the span only even steps play.
    if (2 * done < span && done % 2 == 1) continue;  // eighths first, then sixteenths
    // Volume climbs linearly from 18 toward 64 without reaching it. With span 32, step 16 gives 18
    // + 46 * 16 / 32 = 41.
    sheet.Note(row, kSnareChannel, kDrumNote, kSnare, 18 + 46 * done / span);
    // From three quarters of the span on, each note also carries a retrig with parameter 0x03.
    if (4 * done >= 3 * span) sheet.Effect(row, kSnareChannel, kRetrig, 0x03);  // and thirty-seconds
  }
}

void Riser(Sheet& sheet, int fromRow) {
  // One quiet note at volume 4 starts the sweep. Every later row adds a pitch slide up and a fine
  // volume step of one, so pitch and level rise together.
  sheet.Note(fromRow, kFxChannel, NoteNumber("C-4"), kRiser, 4);
  for (int row = fromRow + 1; row < sheet.Rows(); ++row) {
    sheet.Effect(row, kFxChannel, kPortaUp, 0x02);
    sheet.VolumeColumn(row, kFxChannel, kFineVolumeUp | 1);
  }
}

void Bassline(Sheet& sheet, const Progression& chords, Bars bars, BassStyle style, int volume) {
  for (int bar = bars.first; bar < bars.end; ++bar) {
    // Chords are indexed by absolute bar, and only their bass note is used here.
    const std::uint8_t low = chords[static_cast<std::size_t>(bar)].bass;
    const int row = bar * kRowsPerBar;
    // A length of 0 writes no key-off, so the note keeps sounding until the channel's next event.
    auto strike = [&](int offset, std::uint8_t note, int length, int level) {
      sheet.Note(row + offset, kBassChannel, note, kBass, level);
      if (length > 0) sheet.KeyOff(row + offset + length, kBassChannel);
    };
    switch (style) {
      case BassStyle::Offbeats:
        // Offsets 2, 6, 10 and 14, each cut two rows later.
        for (int offset = 2; offset < kRowsPerBar; offset += 4) strike(offset, low, 2, volume);
        break;
      case BassStyle::Octaves:
        for (int offset = 0; offset < kRowsPerBar; offset += 2) {
          // Every second row alternates: the root on each beat, and the octave above at 4/5 volume
          // between beats, each one row long.
          strike(offset, offset % 4 == 0 ? low : High(low), 1, offset % 4 == 0 ? volume : Scaled(volume, 4, 5));
        }
        break;
      case BassStyle::Gliding:
        // The last note of each bar is held and slides into the next bar's root.
        if (bar == bars.first) {
          // Only the first bar of the range strikes its root. Later bars glide at speed 0x0C from
          // the note left sounding at offset 12 of the bar before.
          strike(0, low, 2, volume);
        } else {
          sheet.Glide(row, kBassChannel, low, 0x0C);
          sheet.KeyOff(row + 2, kBassChannel);
        }
        strike(3, High(low), 2, Scaled(volume, 4, 5));
        strike(6, low, 1, volume);
        strike(8, High(low), 1, Scaled(volume, 4, 5));
        strike(10, low, 1, volume);
        // This note is left unreleased so the next bar's glide has a sounding note to slide from.
        // The range's last bar releases it two rows later.
        strike(12, low, bar + 1 == bars.end ? 2 : 0, volume);
        break;
      case BassStyle::Held:
        strike(0, low, 14, volume);
        break;
      case BassStyle::Driving:
        for (int offset = 0; offset < kRowsPerBar; offset += 2) {
          const int progress = (bar - bars.first) * kRowsPerBar + offset;
          const int total = (bars.end - bars.first) * kRowsPerBar;
          // Volume rises linearly over the whole range, from 3/5 at its start toward full. With
          // volume 50, halfway through gives 50 * 4T / 5T = 40.
          strike(offset, low, 1, Scaled(volume, 3 * total + 2 * progress, 5 * total));
        }
        break;
    }
  }
}

void Pads(Sheet& sheet, const Progression& chords, Bars bars, bool strike, int volume) {
  // Left, centre and right for the three voices.
  static constexpr std::uint8_t kPanning[] = {0x50, 0x80, 0xB0};
  for (int bar = bars.first; bar < bars.end; ++bar) {
    const Chord& chord = chords[static_cast<std::size_t>(bar)];
    for (int voice = 0; voice < 3; ++voice) {
      const int channel = kPadChannel + voice;
      const int row = bar * kRowsPerBar;
      const std::uint8_t note = chord.pad[static_cast<std::size_t>(voice)];
      // A strike happens only at the range's first bar, setting each voice's note and pan.
      if (strike && bar == bars.first) {
        sheet.Note(row, channel, note, kPad, volume);
        sheet.Effect(row, channel, kSetPanning, kPanning[voice]);
      } else if (bar == bars.first || chords[static_cast<std::size_t>(bar - 1)].pad[voice] != note) {
        sheet.Glide(row, channel, note, 0x06);
      }
    }
  }
}

void PadSwell(Sheet& sheet, int fromRow, int rows) {
  for (int row = fromRow; row < fromRow + rows; ++row) {
    for (int voice = 0; voice < 3; ++voice) {
      // Rows that already hold a volume are skipped so a struck note's volume is kept.
      if (!sheet.HasVolume(row, kPadChannel + voice)) sheet.VolumeColumn(row, kPadChannel + voice, kFineVolumeUp | 1);
    }
  }
}

void PadRelease(Sheet& sheet, int row) {
  for (int voice = 0; voice < 3; ++voice) sheet.KeyOff(row, kPadChannel + voice);
}

void ChipArpeggio(Sheet& sheet, const Progression& chords, Bars bars, int volume) {
  // Six hits per bar. The first is at full volume, the rest at 3/4, and each carries the chord's
  // arpeggio parameter.
  static constexpr int kRhythm[] = {0, 3, 6, 8, 11, 14};
  for (int bar = bars.first; bar < bars.end; ++bar) {
    const Chord& chord = chords[static_cast<std::size_t>(bar)];
    for (const int offset : kRhythm) {
      const int row = bar * kRowsPerBar + offset;
      sheet.Note(row, kChipChannel, chord.arpRoot, kChip, offset == 0 ? volume : Scaled(volume, 3, 4));
      sheet.Effect(row, kChipChannel, kArpeggio, chord.arpeggio);
    }
  }
}

void BrokenChords(Sheet& sheet, const Progression& chords, Bars bars, int volume) {
  static constexpr int kOrder[] = {0, 1, 2, 1, 3, 2, 1, 2};
  for (int bar = bars.first; bar < bars.end; ++bar) {
    const auto& pad = chords[static_cast<std::size_t>(bar)].pad;
    // Four tones: the three pad voices an octave up and the lowest voice two octaves up. kOrder
    // picks among them by index.
    const std::uint8_t tones[] = {High(pad[0]), High(pad[1]), High(pad[2]), High(High(pad[0]))};
    for (int step = 0; step < 8; ++step) {
      // Eight notes per bar on every second row; even steps are full volume, odd steps 3/4.
      const int row = bar * kRowsPerBar + 2 * step;
      sheet.Note(row, kPluckChannel, tones[kOrder[step]], kPluck, step % 2 == 0 ? volume : Scaled(volume, 3, 4));
      // Left, right, right, left: the accented notes fall on both sides alike.
      sheet.Effect(row, kPluckChannel, kSetPanning, step % 4 == 0 || step % 4 == 3 ? 0x50 : 0xB0);
    }
  }
}

void Bells(Sheet& sheet, const Progression& chords, Bars bars, int volume) {
  for (int bar = bars.first; bar < bars.end; ++bar) {
    const auto& pad = chords[static_cast<std::size_t>(bar)].pad;
    const int row = bar * kRowsPerBar;
    const bool even = bar % 2 == 0;
    // Two bells per bar, at offsets 0 and 8. Even bars play the top voice an octave up, then the
    // lowest voice two up; odd bars play the middle voice two octaves up, then the top voice one
    // up.
    sheet.Note(row, kPluckChannel, even ? High(pad[2]) : High(High(pad[1])), kBell, volume);
    sheet.Note(row + 8, kPluckChannel, even ? High(High(pad[0])) : High(pad[2]), kBell, Scaled(volume, 3, 4));
  }
}

}  // namespace vorlane::track
