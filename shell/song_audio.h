#pragma once
// The intro's music rendered on request from the song's start, without a device or a thread: the
// sound of the fixed clock, taken in step with it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "music/song.h"

namespace vorlane {

class SongAudio {
public:
    virtual ~SongAudio() = default;
    // Fills the whole of interleaved (left, right, ...) with the next frames; returns the frames.
    virtual std::size_t Render(std::span<std::int16_t> interleaved) = 0;
};

// The song from its first order at rate frames per second; without a song, silence. Null when
// the song cannot be rendered at that rate.
std::unique_ptr<SongAudio> StartSongAudio(Song* song, std::int32_t rate);

// Frames at rate up to where the song first comes back; none without a song.
std::optional<std::int64_t> SongFirstPassFrames(Song* song, std::int32_t rate);

}  // namespace vorlane
