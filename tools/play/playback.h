#pragma once
// The player's sound: one engine rendering on the device's demand, a song played a number of times,
// with pause, seeking by order, volume and a peak meter.
//
// The device's thread calls Fill; every other method belongs to the controlling thread. Fill never
// allocates: it renders into the block that the constructor made, and the only engine calls it makes
// that reset state (starting a song again) reuse what the song's first start made.

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "music/engine.h"
#include "music/song.h"
#include "platform/audio_stream.h"

namespace vorlane {

inline constexpr int fullVolume = 100;
inline constexpr int volumeStep = 5;

struct PlaybackStatus {
    bool active = false;  // a song is loaded and has passes left to play
    bool paused = false;
    bool looping = false;  // the song starts again whenever it ends
    int pass = 0;          // which time through the song, from 1
    int passes = 0;        // how many times it plays when not looping
    int volume = fullVolume;  // percent
    SongPosition position;
    std::int64_t songFrame = 0;  // how far into the song the frames handed to the device reach
    // The largest magnitudes handed to the device since the last status, 0..32768.
    std::int32_t peakLeft = 0;
    std::int32_t peakRight = 0;
};

class Playback : public platform::FrameSource {
public:
    // onDone is called on the device's thread, once, when a song has played all its passes.
    Playback(std::int32_t rate, PlayMode mode, std::function<void()> onDone);

    // Plays song from its start, passes times (0: for ever). orderStarts (OrderStartFrames) says
    // where each order begins, for the position after a seek. Both must outlive the play (until the
    // next Play, Stop or the end of this object).
    void Play(const Song& song, std::span<const std::int64_t> orderStarts, int passes);
    // Silence from now on; the song may be released once this returns.
    void Stop();

    void TogglePause();
    void ToggleLooping();
    // Moves to the first row of the order delta positions from the one playing (not below the first;
    // nothing beyond the last).
    void StepOrder(int delta);
    // Changes the volume by delta percent, within 0..100.
    void ChangeVolume(int delta);

    // Whether the song has played all its passes.
    bool Done();
    // Where playback stands; the peaks start again from 0.
    PlaybackStatus Status();

    void Fill(std::span<std::int16_t> frames) override;

private:
    // Renders the engine's next block into block; a block that holds the song's end is cut there.
    // At the end itself the song starts again or is done. False when there is nothing left to play.
    bool NextBlock();
    void CopyOut(std::span<std::int16_t> to, std::span<const std::int16_t> from);

    std::mutex mutex;
    Engine engine;
    std::function<void()> onDone;
    const Song* song = nullptr;
    std::span<const std::int64_t> orderStarts;
    std::vector<std::int16_t> block;  // one engine block, 2 values a frame
    std::size_t blockFrames = 0;      // frames of block that belong to the song
    std::size_t blockUsed = 0;        // frames of block already handed out
    bool endInBlock = false;          // block stops where the song comes back
    bool done = false;
    bool paused = false;
    bool looping = false;
    int pass = 0;
    int passes = 0;
    int volume = fullVolume;
    std::int64_t songFrameBase = 0;  // where in the song the engine's frame 0 lies
    std::int64_t handedOut = 0;      // frames handed to the device since the engine's frame 0
    std::int32_t peakLeft = 0;
    std::int32_t peakRight = 0;
};

}  // namespace vorlane
