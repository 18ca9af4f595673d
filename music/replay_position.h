#pragma once
// Where the replay stands in the song, read without ever leaving the song model: the channels
// played, the orders played, the pattern an order names and the cells of the current row.

#include <cstdint>

#include "music/song.h"

namespace vorlane {

// Song::channelCount, limited to the 32 channel records; 0 when not positive.
int PlayedChannelCount(const Song& song);

// Song::songLength, limited to the order table; 0 when not positive.
int PlayedSongLength(const Song& song);

// The pattern Song::orderTable names at order; null when the order lies outside the table or
// names a pattern the song does not have.
const Pattern* PatternAtOrder(const Song& song, std::int32_t order);

// Rows of the pattern at order; a missing pattern counts as 64 empty rows.
std::int32_t RowCountAtOrder(const Song& song, std::int32_t order);

// The cells of row `row` at order `order`; a row the song does not have reads as empty cells.
class RowCells {
public:
    RowCells(const Song& song, std::int32_t order, std::int32_t row);
    const NoteCell& operator[](int channel) const;

private:
    const NoteCell* cells_ = nullptr;
};

}  // namespace vorlane
