// The track's musical vocabulary: note numbers as pattern cells hold them (C-4 = 49), chords,
// and the effect and volume-column codes the engine plays.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vorlane::track {

// "C-4", "G#3": letter, '-' or '#', octave digit.
constexpr std::uint8_t NoteNumber(std::string_view name) {
  constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const int semitone = kSemitones[name[0] - 'A'] + (name[1] == '#' ? 1 : 0);
  return static_cast<std::uint8_t>(12 * (name[2] - '0') + semitone + 1);
}

struct Chord {
  std::uint8_t bass;                 // root, low octave
  std::array<std::uint8_t, 3> pad;   // close voicing around middle C, lowest first
  std::uint8_t arpRoot;              // root for the chip arpeggio
  std::uint8_t arpeggio;             // effect 0 parameter: 0x37 minor, 0x47 major
};

inline constexpr Chord kAm{NoteNumber("A-1"), {NoteNumber("A-3"), NoteNumber("C-4"), NoteNumber("E-4")},
                           NoteNumber("A-4"), 0x37};
inline constexpr Chord kF{NoteNumber("F-1"), {NoteNumber("A-3"), NoteNumber("C-4"), NoteNumber("F-4")},
                          NoteNumber("F-4"), 0x47};
inline constexpr Chord kC{NoteNumber("C-2"), {NoteNumber("G-3"), NoteNumber("C-4"), NoteNumber("E-4")},
                          NoteNumber("C-5"), 0x47};
inline constexpr Chord kG{NoteNumber("G-1"), {NoteNumber("G-3"), NoteNumber("B-3"), NoteNumber("D-4")},
                          NoteNumber("G-4"), 0x47};
inline constexpr Chord kDm{NoteNumber("D-2"), {NoteNumber("A-3"), NoteNumber("D-4"), NoteNumber("F-4")},
                           NoteNumber("D-5"), 0x37};
inline constexpr Chord kEm{NoteNumber("E-1"), {NoteNumber("G-3"), NoteNumber("B-3"), NoteNumber("E-4")},
                           NoteNumber("E-4"), 0x37};
inline constexpr Chord kE{NoteNumber("E-1"), {NoteNumber("G#3"), NoteNumber("B-3"), NoteNumber("E-4")},
                          NoteNumber("E-4"), 0x47};

// One chord per bar; a pattern of 64 rows holds four bars of 16 rows (a row is a sixteenth note).
using Progression = std::array<Chord, 4>;
inline constexpr int kRowsPerBar = 16;
inline constexpr int kRows = 64;

inline constexpr Progression kTheme{kAm, kF, kC, kG};
inline constexpr Progression kTurn{kF, kG, kEm, kAm};
inline constexpr Progression kLift{kDm, kG, kC, kE};
inline constexpr Progression kDescent{kF, kEm, kDm, kE};

// Effect numbers.
enum Effect : std::uint8_t {
  kArpeggio = 0x0,
  kPortaUp = 0x1,
  kPortaDown = 0x2,
  kTonePorta = 0x3,
  kVibrato = 0x4,
  kVibratoVolumeSlide = 0x6,
  kSetPanning = 0x8,
  kVolumeSlide = 0xA,
  kPositionJump = 0xB,
  kRetrig = 0x1B,
};

// Volume-column codes.
constexpr std::uint8_t SetVolume(int volume) { return static_cast<std::uint8_t>(0x10 + volume); }
inline constexpr std::uint8_t kFineVolumeUp = 0x90;  // + low nibble, on the row's first tick
inline constexpr std::uint8_t kVolumeDown = 0x60;    // - low nibble, on every tick

}  // namespace vorlane::track
