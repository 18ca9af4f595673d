#pragma once
// Where a song ends: watches the rows the replay starts and notes the first that comes back, a row
// played before or the way round from the last order to an earlier one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "music/song.h"

namespace vorlane {

class SongEndWatch {
public:
    // Forgets what was seen; sized for song's rows (allocates).
    void Reset(const Song& song);
    // Called when the replay has started row `row` of order `order`: whether that row comes back.
    bool ComesBack(const Song& song, std::int32_t order, std::int32_t row);
    // The frame where the song came back, once noted.
    void MarkEnd(std::int64_t frame) { endFrame = frame; }
    bool Ended() const { return endFrame.has_value(); }
    std::optional<std::int64_t> EndFrame() const { return endFrame; }

private:
    std::vector<std::size_t> firstRow;  // index in visited of each order position's row 0
    std::vector<bool> visited;          // one per row of every order position
    std::int32_t lastOrder = -1;
    std::optional<std::int64_t> endFrame;
};

}  // namespace vorlane
