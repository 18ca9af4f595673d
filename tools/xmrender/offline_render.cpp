#include "tools/xmrender/offline_render.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "music/output.h"

namespace vorlane {
namespace {

// Watches the rows the song plays, from around the replay's tick handler. A tick handler takes
// only the song, so the watch lives here for the one render that runs at a time.
struct LoopWatch {
    TickHandler replay = nullptr;
    std::vector<std::size_t> firstRow;  // index in visited of each order position's row 0
    std::vector<bool> visited;          // one per row of every order position
    std::int32_t lastOrder = -1;
    std::int64_t tickFrame = 0;  // where the tick being handled begins
    std::int64_t loopFrame = -1;
};

LoopWatch watch;

void StartWatch(const Song& song) {
    watch = LoopWatch{};
    watch.replay = song.tickHandler;
    std::size_t rows = 0;
    for (std::int32_t order = 0; order < song.songLength; ++order) {
        watch.firstRow.push_back(rows);
        const std::int32_t pattern = song.orderTable[order];
        rows += pattern < song.patternCount ? static_cast<std::size_t>(song.patterns[pattern].rowCount) : 0;
    }
    watch.visited.assign(rows, false);
}

// Whether the row the replay has just started is the song coming back.
bool ComesBack(const Song& song) {
    const std::int32_t order = song.order;
    if (order < 0 || order >= song.songLength) {
        return true;
    }
    const std::int32_t pattern = song.orderTable[order];
    const std::int32_t rowCount = pattern < song.patternCount ? song.patterns[pattern].rowCount : 0;
    if (song.row < 0 || song.row >= rowCount) {
        return true;
    }
    if (watch.lastOrder == song.songLength - 1 && order < watch.lastOrder) {
        return true;
    }
    const std::size_t slot = watch.firstRow[order] + static_cast<std::size_t>(song.row);
    if (watch.visited[slot]) {
        return true;
    }
    watch.visited[slot] = true;
    watch.lastOrder = order;
    return false;
}

// The first frame of a block of the float mix with a value that is NaN or infinite; -1 for none.
std::int64_t FirstNonFiniteFrame(std::span<const float> mix) {
    const auto bad = std::find_if(mix.begin(), mix.end(), [](float value) { return !std::isfinite(value); });
    return bad == mix.end() ? -1 : (bad - mix.begin()) / 2;
}

void WatchedTick(Song& song) {
    const bool rowStarts = song.tick == 0;
    watch.replay(song);
    if (rowStarts && watch.loopFrame < 0 && ComesBack(song)) {
        watch.loopFrame = watch.tickFrame;
    }
    watch.tickFrame += std::max(song.samplesPerTick, 1);
}

}  // namespace

RenderOutcome RenderSong(Song& song, std::int32_t rate, std::int64_t frameLimit, bool untilLoopBack,
                         platform::WavWriter& wav) {
    RenderOutcome outcome;
    if (ConfigureOutput(rate) == 0 || BeginRender(&song) == 0) {
        outcome.failed = true;
        return outcome;
    }
    const TickHandler replay = song.tickHandler;
    if (untilLoopBack && replay != nullptr) {
        StartWatch(song);
        song.tickHandler = WatchedTick;
    }
    std::int64_t target = frameLimit;
    while (outcome.frames < target && !outcome.failed) {
        const std::int32_t block = blockIndex;
        FillBlock();
        if (const std::int64_t bad = FirstNonFiniteFrame(MixBlock(block)); bad >= 0) {
            outcome.nonFiniteFrame = outcome.frames + bad;
            break;
        }
        if (watch.loopFrame >= 0 && watch.loopFrame < target) {
            target = watch.loopFrame;
            outcome.loopedBack = true;
        }
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(blockLength, target - outcome.frames));
        outcome.failed = !wav.Write(RingBlock(block).first(n * 2));
        outcome.frames += static_cast<std::int64_t>(n);
    }
    song.tickHandler = replay;
    watch = LoopWatch{};
    EndRender();
    return outcome;
}

}  // namespace vorlane
