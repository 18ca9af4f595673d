/*
 * Detects where a song loops by flattening every played order position's rows into one visited
 * array, with firstRow giving each order's offset. Reset sizes the array for the song and must run
 * before ComesBack. ComesBack counts a row as coming back when it lies outside the stored rows,
 * was already visited, or lies before the last order after the last order was reached; otherwise
 * it marks the row.
 */
#include "music/song_end_watch.h"

#include "music/replay_position.h"

namespace vorlane {

namespace {

std::int32_t StoredRows(const Song& song, std::int32_t order) {
    const std::int32_t pattern = song.orderTable[static_cast<std::size_t>(order)];
    // A missing pattern counts 0 stored rows, so it takes no slots and any of its rows comes back
    // at once.
    return pattern < song.patternCount ? song.patterns[pattern].rowCount : 0;
}

}  // namespace

void SongEndWatch::Reset(const Song& song) {
    firstRow.clear();
    std::size_t rows = 0;
    for (std::int32_t order = 0; order < PlayedSongLength(song); ++order) {
        firstRow.push_back(rows);
        rows += static_cast<std::size_t>(StoredRows(song, order));
    }
    visited.assign(rows, false);
    lastOrder = -1;
    endFrame.reset();
}

bool SongEndWatch::ComesBack(const Song& song, std::int32_t order, std::int32_t row) {
    if (order < 0 || order >= PlayedSongLength(song) || static_cast<std::size_t>(order) >= firstRow.size()) {
        return true;
    }
    if (row < 0 || row >= StoredRows(song, order)) {
        return true;
    }
    // A move from the last order to an earlier one ends the song even when the row is new.
    if (lastOrder == PlayedSongLength(song) - 1 && order < lastOrder) {
        return true;
    }
    const std::size_t slot = firstRow[static_cast<std::size_t>(order)] + static_cast<std::size_t>(row);
    if (visited[slot]) {
        return true;
    }
    visited[slot] = true;
    lastOrder = order;
    return false;
}

}  // namespace vorlane
