#pragma once
// The sound device: plays one looping buffer of 16-bit stereo frames and reports how many bytes of
// it it has played. The backend is the one the run options name; Headless needs no sound card.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vorlane::platform {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;  // stops and closes the device

    // Plays frames (left, right, left, ...) from the start, again and again until Reset. The
    // frames must stay valid until then and may be rewritten behind the play position.
    virtual void PlayLoop(std::span<const std::int16_t> frames) = 0;

    // Bytes played since PlayLoop began (4 per frame); 0 when nothing plays.
    virtual std::uint64_t BytesPlayed() = 0;

    // Stops playing and lets go of the frames; the count goes back to 0.
    virtual void Reset() = 0;
};

// Opens this run's device for 16-bit stereo at rate frames per second, recording what it plays as
// a WAV file when the run options ask for one. Null when the device cannot be opened. A recording
// does not need a sound card: without one it is made from a device that plays in silence.
std::unique_ptr<AudioDevice> OpenAudioDevice(int rate);

// False, with the reason in error, when the last recording asked for could not be written; the
// failure is then forgotten.
bool FinishAudioRecording(std::string& error);

// The backends: a device that plays nothing but advances in real time (by the clock of
// platform/audio_clock.h, which tests may replace), and the sound card.
std::unique_ptr<AudioDevice> OpenHeadlessAudioDevice(int rate);
std::unique_ptr<AudioDevice> OpenSdl2AudioDevice(int rate);

}  // namespace vorlane::platform
