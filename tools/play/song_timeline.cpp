/*
 * Finds the frame where each order first begins by running a separate Engine tick by tick from the
 * song's start and adding up the frames each tick covers.
 */
#include "tools/play/song_timeline.h"

#include "music/replay_position.h"

namespace vorlane {

std::vector<std::int64_t> OrderStartFrames(const Song& song, std::int32_t rate, PlayMode mode,
                                           std::int64_t maxFrames) {
    std::vector<std::int64_t> starts(static_cast<std::size_t>(PlayedSongLength(song)), -1);
    Engine engine(rate, mode);
    engine.Start(song);
    std::int64_t frame = 0;
    // maxFrames bounds the run for a song that never ends; the last tick may carry frame past it.
    while (frame <= maxFrames) {
        const std::int64_t tickStart = frame;
        frame += engine.RunTick();
        if (engine.SongEndFrame()) {
            break;
        }
        // After a row's first tick the position names the row that tick started.
        const auto order = static_cast<std::size_t>(engine.Position().order);
        // Only the first arrival at an order counts, so later rows and replays keep the earlier
        // frame.
        if (order < starts.size() && starts[order] < 0) {
            starts[order] = tickStart;
        }
    }
    return starts;
}

}  // namespace vorlane
