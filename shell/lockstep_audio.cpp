/*
 * Renders a song source in pieces from one reused buffer, counting frames so RenderUntil stops
 * exactly at its target.
 */
#include "shell/lockstep_audio.h"

#include <algorithm>

namespace vorlane {
namespace {

constexpr std::size_t bufferFrames = 4096;

}  // namespace

// Example: ms 1001 at rate 44100 gives (44144100 + 500) / 1000 = 44144.
std::int64_t AudioFramesAt(std::int64_t ms, std::int32_t rate) { return (ms * rate + 500) / 1000; }

LockstepAudio::LockstepAudio(SongAudio& source, std::int32_t rate)
    : source(source), rate(rate), buffer(bufferFrames * 2) {}

std::span<const std::int16_t> LockstepAudio::RenderPiece(std::int64_t framesWanted) {
    // At most 4096 frames a piece; each frame takes two buffer values.
    const auto frames = static_cast<std::size_t>(std::min<std::int64_t>(framesWanted, bufferFrames));
    const std::span<std::int16_t> piece = std::span(buffer).first(frames * 2);
    source.Render(piece);
    framesTaken += static_cast<std::int64_t>(frames);
    return piece;
}

}  // namespace vorlane
