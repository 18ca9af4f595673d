#pragma once
// A sound device that asks for its frames: the backend calls the source whenever it needs more, so
// a player renders exactly what is about to be heard. The backend is the one the run options name;
// Headless needs no sound card.

#include <cstdint>
#include <memory>
#include <span>

namespace vorlane::platform {

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Fills the whole of frames (left, right, left, ...). Runs on the device's thread while it plays:
    // it must neither wait long nor allocate.
    virtual void Fill(std::span<std::int16_t> frames) = 0;
};

// Plays from the moment it is opened; closing it (its end) stops the calls to Fill, and none runs
// once the destructor has returned.
class AudioStream {
public:
    virtual ~AudioStream() = default;
};

// Opens this run's device for 16-bit stereo at rate frames per second, asking source for frames.
// Null when the device cannot be opened. source must outlive the stream.
std::unique_ptr<AudioStream> OpenAudioStream(int rate, FrameSource& source);

// The backends: one that asks a period at a time, paced by the clock of platform/clock.h (so a
// replaced clock that moves on when slept on plays as fast as the machine allows), and the sound card.
std::unique_ptr<AudioStream> OpenHeadlessAudioStream(int rate, FrameSource& source);
std::unique_ptr<AudioStream> OpenSdl2AudioStream(int rate, FrameSource& source);

}  // namespace vorlane::platform
