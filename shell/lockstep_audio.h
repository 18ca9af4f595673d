#pragma once
// Sound kept in step with a clock: by the time ms milliseconds have passed since the music
// started, exactly round(ms x rate / 1000) frames have been taken, so it never drifts.

#include <cstdint>
#include <span>
#include <vector>

#include "shell/song_audio.h"

namespace vorlane {

// round(ms x rate / 1000), halves rounded up.
std::int64_t AudioFramesAt(std::int64_t ms, std::int32_t rate);

class LockstepAudio {
public:
    LockstepAudio(SongAudio& source, std::int32_t rate);

    // Renders the frames that belong between the last call and ms milliseconds, handing them to
    // write (a span of interleaved values; false stops) in pieces of at most a buffer. False when
    // write refused a piece.
    template <typename Write>
    bool RenderUntil(std::int64_t ms, Write&& write) {
        const std::int64_t target = AudioFramesAt(ms, rate);
        while (framesTaken < target) {
            const std::span<const std::int16_t> piece = RenderPiece(target - framesTaken);
            if (!write(piece)) return false;
        }
        return true;
    }

    std::int64_t FramesTaken() const { return framesTaken; }

private:
    std::span<const std::int16_t> RenderPiece(std::int64_t framesWanted);

    SongAudio& source;
    std::int32_t rate;
    std::vector<std::int16_t> buffer;  // made once: rendering in step allocates nothing
    std::int64_t framesTaken = 0;
};

}  // namespace vorlane
