/*
 * Feeds the sound device from one Engine, under one mutex that the device thread's Fill shares
 * with the controlling thread's commands. Fill copies frames out of block, which NextBlock renders
 * as a whole engine block, and scales them by the volume while tracking peaks. NextBlock cuts a
 * block at the song's end, so the end is handled when the next block is asked for: another pass
 * restarts the engine, and the last pass sets done and calls onDone. songFrameBase plus handedOut
 * gives the song position that Status reports; a restart or a seek resets both.
 */
#include "tools/play/playback.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace vorlane {

// block holds engine.blockLength interleaved left/right frames. engine is declared before block,
// so blockLength is ready when block is sized here.
Playback::Playback(std::int32_t rate, PlayMode mode, std::function<void()> onDone)
    : engine(rate, mode), onDone(std::move(onDone)), block(static_cast<std::size_t>(engine.blockLength) * 2) {}

void Playback::Play(const Song& played, std::span<const std::int64_t> starts, int passCount) {
    std::lock_guard lock(mutex);
    // Start alone keeps the voices of channels the new song lacks sounding from the song before.
    engine.Stop();
    engine.Start(played);
    song = &played;
    orderStarts = starts;
    // Dropping any block left from the song before makes the first Fill render afresh from the new
    // start.
    blockFrames = blockUsed = 0;
    endInBlock = false;
    done = false;
    paused = false;
    // With passCount 0 the song loops, and passes is still at least 1. Turning looping off later
    // then ends play after the pass under way, since pass >= passes already holds.
    looping = passCount == 0;
    pass = 1;
    passes = std::max(passCount, 1);
    songFrameBase = 0;
    handedOut = 0;
}

void Playback::Stop() {
    std::lock_guard lock(mutex);
    engine.Stop();
    song = nullptr;
    // Fill then writes silence and Done returns false, since both test song.
    orderStarts = {};
    blockFrames = blockUsed = 0;
}

void Playback::TogglePause() {
    std::lock_guard lock(mutex);
    paused = !paused;
}

void Playback::ToggleLooping() {
    std::lock_guard lock(mutex);
    looping = !looping;
}

void Playback::StepOrder(int delta) {
    std::lock_guard lock(mutex);
    if (song == nullptr || done) {
        return;
    }
    // Stepping back from order 0 stays at 0. When SeekToOrder declines a target, nothing here
    // changes.
    const std::int32_t target = std::max(engine.Position().order + delta, 0);
    if (!engine.SeekToOrder(target)) {
        return;
    }
    const auto at = static_cast<std::size_t>(target);
    // Song time restarts at the order's first frame from OrderStartFrames. An order marked -1, or
    // one past the list, gives 0. E.g. a seek to order 3 with starts {0, 88200, 176400, 264600}
    // shows 264600 frames, 6 s at 44100.
    songFrameBase = at < orderStarts.size() ? std::max<std::int64_t>(orderStarts[at], 0) : 0;
    handedOut = 0;
    // Throwing away the block rendered before the seek keeps any of the old place from playing.
    blockFrames = blockUsed = 0;
    endInBlock = false;
}

void Playback::ChangeVolume(int delta) {
    std::lock_guard lock(mutex);
    // E.g. at 95, +5 gives 100, and a further +5 stays at 100.
    volume = std::clamp(volume + delta, 0, fullVolume);
}

bool Playback::Done() {
    std::lock_guard lock(mutex);
    // A stopped player has no song, so it is not Done, and a Stop is never taken for a finished
    // song.
    return song != nullptr && done;
}

PlaybackStatus Playback::Status() {
    std::lock_guard lock(mutex);
    PlaybackStatus status;
    status.active = song != nullptr && !done;
    status.paused = paused;
    status.looping = looping;
    status.pass = pass;
    status.passes = passes;
    status.volume = volume;
    status.position = engine.Position();
    status.songFrame = songFrameBase + handedOut;
    status.peakLeft = std::exchange(peakLeft, 0);
    status.peakRight = std::exchange(peakRight, 0);
    return status;
}

void Playback::Fill(std::span<std::int16_t> frames) {
    std::lock_guard lock(mutex);
    // frames is interleaved stereo, two values per frame.
    const std::size_t total = frames.size() / 2;
    std::size_t filled = 0;
    while (filled < total && song != nullptr && !done && !paused) {
        // A new block is rendered only when the current one is used up. When NextBlock returns
        // false, the rest of the buffer is left to the silence below.
        if (blockUsed == blockFrames && !NextBlock()) {
            break;
        }
        const std::size_t n = std::min(total - filled, blockFrames - blockUsed);
        CopyOut(frames.subspan(filled * 2, n * 2), std::span<const std::int16_t>(block).subspan(blockUsed * 2, n * 2));
        blockUsed += n;
        filled += n;
        handedOut += static_cast<std::int64_t>(n);
    }
    // Zeroes what was not filled: the tail after the last pass, or the whole buffer while paused
    // or stopped.
    std::fill(frames.begin() + static_cast<std::ptrdiff_t>(filled * 2), frames.end(), std::int16_t{0});
}

bool Playback::NextBlock() {
    // The block just used up ended where the song comes back, so the song's end has been handed
    // out.
    if (endInBlock) {
        endInBlock = false;
        // With passes 2, the end after pass 1 restarts the engine as pass 2, and the end after
        // pass 2 sets done.
        if (!looping && pass >= passes) {
            done = true;
            if (onDone) {
                onDone();
            }
            return false;
        }
        // The same song again: the engine reuses what its first start made.
        engine.Start(*song);
        ++pass;
        songFrameBase = 0;
        handedOut = 0;
    }
    // Whole engine blocks, so that the song's end is known for every frame before it is handed out.
    const std::int64_t blockStart = engine.FramesRendered();
    engine.Render(block);
    blockFrames = block.size() / 2;
    blockUsed = 0;
    // The end frame is compared in the engine's own frame count. E.g. a 1024-frame block starting
    // at 10240 with the end at 10500 keeps 260 frames; the rest is never handed out.
    if (const auto end = engine.SongEndFrame(); end && *end < engine.FramesRendered()) {
        blockFrames = static_cast<std::size_t>(std::max<std::int64_t>(*end - blockStart, 0));
        endInBlock = true;
    }
    return true;
}

void Playback::CopyOut(std::span<std::int16_t> to, std::span<const std::int16_t> from) {
    for (std::size_t i = 0; i < from.size(); i += 2) {
        // volume is a percent: at 50, a sample of 20000 becomes 10000. The sample is promoted to
        // int before multiplying, so the product fits.
        const auto left = static_cast<std::int16_t>(from[i] * volume / fullVolume);
        const auto right = static_cast<std::int16_t>(from[i + 1] * volume / fullVolume);
        to[i] = left;
        to[i + 1] = right;
        // Peaks are taken after the volume, so the meter shows what the device is given.
        peakLeft = std::max(peakLeft, std::abs(static_cast<std::int32_t>(left)));
        peakRight = std::max(peakRight, std::abs(static_cast<std::int32_t>(right)));
    }
}

}  // namespace vorlane
