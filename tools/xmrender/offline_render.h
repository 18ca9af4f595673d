#pragma once
// Renders a loaded song offline through one engine: no device, no thread.

#include <cstdint>

#include "music/engine.h"
#include "music/song.h"
#include "music/tick_trace.h"
#include "platform/wav_writer.h"

namespace vorlane {

struct RenderOutcome {
    std::int64_t frames = 0;  // frames written
    bool loopedBack = false;  // stopped where the song first came back to a row it had played
    bool failed = false;      // a write failed
    std::int64_t nonFiniteFrame = -1;  // where the float mix first held NaN or infinity; -1 for never
};

// Renders song at rate, played in mode, into wav: frameLimit frames, or, with untilLoopBack, up to the
// frame where the song first comes back (a row it has played before, or the way round from its last
// order position), whichever is sooner. observer, when given, is told every tick. A block whose
// float mix holds NaN or infinity ends the render before it is written.
RenderOutcome RenderSong(const Song& song, std::int32_t rate, std::int64_t frameLimit, bool untilLoopBack,
                         platform::WavWriter& wav, PlayMode mode = PlayMode::Tracker,
                         TickObserver* observer = nullptr);

}  // namespace vorlane
