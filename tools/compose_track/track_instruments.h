// The track's instruments, synthesised from scratch, numbered as the pattern cells name them.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/xmwriter/xm_writer.h"

namespace vorlane::track {

enum Instrument : std::uint8_t {
  kKick = 1,
  kSnare,
  kHats,  // closed hat below C-5, open hat from C-5 up
  kCrash,
  kTom,
  kBass,
  kPad,
  kLead,
  kChip,
  kPluck,
  kBell,
  kRiser,
};

// Cell notes that play the one-shot drums at their recorded pitch.
inline constexpr std::uint8_t kDrumNote = 49;      // C-4
inline constexpr std::uint8_t kOpenHatNote = 61;   // C-5

std::vector<XmInstrument> MakeInstruments();

}  // namespace vorlane::track
