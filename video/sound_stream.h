#pragma once
// The sound of the file: interleaved 16-bit stereo converted to the encoder's sample format and
// rate, and encoded in the encoder's frame sizes.

#include <cstdint>
#include <span>
#include <string>

#include "video/encoded_stream.h"
#include "video/video_format.h"

namespace vorlane::video {

class SoundStream {
public:
    SoundStream() = default;
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;
    ~SoundStream();

    // Adds the sound stream to file with the container's codec for stereo at rate frames per
    // second (resampled where the codec does not offer that rate). Empty on success, else the reason.
    std::string Open(AVFormatContext* file, Container container, int rate);

    // Converts and encodes interleaved left/right values. Empty on success, else the reason.
    std::string Push(std::span<const std::int16_t> values);

    // Encodes what the converter and the encoder still hold. Empty on success, else the reason.
    std::string Finish();

private:
    // Converts frames input frames (none: drain the converter) into the queue.
    std::string Convert(const std::int16_t* input, int frames);
    // Encodes whole encoder frames from the queue; with all, also the last part-frame.
    std::string EncodeQueued(bool all);

    EncodedStream stream;
    ResamplerHandle resampler;
    AudioFifoHandle queue;
    FrameHandle frame;
    std::uint8_t** converted = nullptr;  // room for convertedCapacity frames of the encoder's format
    int convertedCapacity = 0;
    std::int64_t framesEncoded = 0;
};

}  // namespace vorlane::video
