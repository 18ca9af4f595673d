/*
 * Wraps one XmPattern and writes into its cells by row and channel. Every writer goes through
 * Cell, which returns null for any row or channel outside the pattern, so out-of-range writes are
 * silently dropped. Each writer sets only its own fields of the cell. A note and an effect on the
 * same cell therefore combine, while a second write to the same field replaces the first.
 */
#include "tools/compose_track/sheet.h"

#include "tools/compose_track/notes.h"

namespace vorlane::track {

Sheet::Sheet(int rows, int channels) : pattern_(static_cast<std::uint16_t>(rows), channels) {}

XmCell* Sheet::Cell(int row, int channel) {
  if (row < 0 || row >= pattern_.rowCount || channel < 0 || channel >= pattern_.channelCount) return nullptr;
  return &pattern_.At(row, channel);
}

const XmCell* Sheet::Cell(int row, int channel) const {
  if (row < 0 || row >= pattern_.rowCount || channel < 0 || channel >= pattern_.channelCount) return nullptr;
  return &pattern_.At(row, channel);
}

void Sheet::Note(int row, int channel, std::uint8_t note, std::uint8_t instrument, int volume) {
  if (XmCell* cell = Cell(row, channel)) {
    cell->note = note;
    cell->instrument = instrument;
    // A negative volume leaves whatever the volume column already holds.
    if (volume >= 0) cell->volume = SetVolume(volume);
  }
}

void Sheet::Glide(int row, int channel, std::uint8_t note, std::uint8_t speed) {
  if (XmCell* cell = Cell(row, channel)) {
    cell->note = note;
    // The instrument field is cleared so that the cell carries only the target pitch for the tone
    // portamento.
    cell->instrument = 0;
    cell->effect = kTonePorta;
    cell->parameter = speed;
  }
}

void Sheet::KeyOff(int row, int channel) {
  if (XmCell* cell = Cell(row, channel)) {
    cell->note = kXmKeyOff;
    cell->instrument = 0;
  }
}

void Sheet::Effect(int row, int channel, std::uint8_t effect, std::uint8_t parameter) {
  if (XmCell* cell = Cell(row, channel)) {
    cell->effect = effect;
    cell->parameter = parameter;
  }
}

void Sheet::VolumeColumn(int row, int channel, std::uint8_t code) {
  if (XmCell* cell = Cell(row, channel)) cell->volume = code;
}

bool Sheet::HasVolume(int row, int channel) const {
  const XmCell* cell = Cell(row, channel);
  // A volume column of 0 means empty. SetVolume(0) writes 0x10, so a note explicitly set to
  // silence still counts as having a volume.
  return cell && cell->volume != 0;
}

}  // namespace vorlane::track
