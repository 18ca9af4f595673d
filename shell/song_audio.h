#pragma once
// The intro's music rendered on request from the song's start by an engine of its own, without a
// device or a thread: the sound of the fixed clock, taken in step with it.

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

// The song from its first order with its defaults at rate frames per second; without a song,
// silence. Null when the engine does not offer that rate. The song must outlive the result.
std::unique_ptr<SongAudio> StartSongAudio(const Song* song, std::int32_t rate);

// Frames at rate from the song's start to where it first comes back; none without a song or
// when that lies beyond maxFrames.
std::optional<std::int64_t> SongFirstPassFrames(const Song* song, std::int32_t rate, std::int64_t maxFrames);

}  // namespace vorlane
