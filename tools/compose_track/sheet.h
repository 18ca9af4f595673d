// A pattern being written: notes, key-offs, effects and volume-column codes by row and channel.
// Rows outside the pattern are ignored, so parts may run past its end (an echo's tail).
#pragma once

#include <cstdint>

#include "tools/xmwriter/xm_writer.h"

namespace vorlane::track {

class Sheet {
 public:
  Sheet(int rows, int channels);

  // A note with its instrument; `volume` 0..64 goes into the volume column, below 0 leaves it empty.
  void Note(int row, int channel, std::uint8_t note, std::uint8_t instrument, int volume = -1);
  // A note without instrument that slides the sounding one to its pitch (tone portamento).
  void Glide(int row, int channel, std::uint8_t note, std::uint8_t speed);
  void KeyOff(int row, int channel);
  void Effect(int row, int channel, std::uint8_t effect, std::uint8_t parameter);
  void VolumeColumn(int row, int channel, std::uint8_t code);

  bool HasVolume(int row, int channel) const;
  int Rows() const { return pattern_.rowCount; }

  const XmPattern& Pattern() const { return pattern_; }

 private:
  XmCell* Cell(int row, int channel);
  const XmCell* Cell(int row, int channel) const;

  XmPattern pattern_;
};

}  // namespace vorlane::track
