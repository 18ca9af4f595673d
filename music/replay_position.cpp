/*
 * Keeps every read of the song's position inside its tables. Channel and order counts are clamped,
 * orders outside the table or naming missing patterns give null, and a row that does not exist
 * reads as empty cells.
 */
#include "music/replay_position.h"

#include <algorithm>

namespace vorlane {

namespace {

// This single empty cell is shared by every row the song does not have.
const NoteCell kEmptyCell{};

}  // namespace

int PlayedChannelCount(const Song& song) { return std::clamp<int>(song.channelCount, 0, maxChannels); }

int PlayedSongLength(const Song& song) { return std::clamp<int>(song.songLength, 0, orderTableSize); }

const Pattern* PatternAtOrder(const Song& song, std::int32_t order) {
    if (order < 0 || order >= orderTableSize || !song.patterns) {
        return nullptr;
    }
    const std::int32_t number = song.orderTable[order];
    // Order table entries are unsigned bytes, so only the upper bound against patternCount needs
    // checking.
    return number < song.patternCount ? &song.patterns[number] : nullptr;
}

std::int32_t RowCountAtOrder(const Song& song, std::int32_t order) {
    const Pattern* pattern = PatternAtOrder(song, order);
    return pattern ? pattern->rowCount : absentPatternRows;
}

RowCells::RowCells(const Song& song, std::int32_t order, std::int32_t row) {
    const Pattern* pattern = PatternAtOrder(song, order);
    // In every other case cells_ stays null, and each channel then reads kEmptyCell.
    if (pattern && pattern->cells && row >= 0 && row < pattern->rowCount && song.channelCount > 0) {
        cells_ = &pattern->cells[static_cast<std::size_t>(row) * song.channelCount];
    }
}

const NoteCell& RowCells::operator[](int channel) const { return cells_ ? cells_[channel] : kEmptyCell; }

}  // namespace vorlane
