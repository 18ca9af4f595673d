#pragma once
// Writes a video file of RGB565 frames at a constant frame rate and 16-bit stereo sound, through
// FFmpeg's libraries. The extension chooses the kind (see video_format.h). Everything goes to
// PATH.part, which Finish renames to PATH: a failure, or an encoder dropped before Finish, leaves
// no file behind.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "video/video_format.h"

namespace vorlane::video {

struct VideoSettings {
    int width = 640;  // of the frames pushed
    int height = 480;
    int frameRateNumerator = 1000;  // frames per second, as a fraction
    int frameRateDenominator = 21;
    int audioRate = 44000;  // stereo frames per second of the sound pushed
};

// What an operation came to: empty, or one line saying what went wrong.
struct [[nodiscard]] Outcome {
    std::string error;
    bool Ok() const { return error.empty(); }
};

class VideoEncoder {
public:
    VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;
    ~VideoEncoder();  // abandons an unfinished file

    // Creates PATH.part and sets up the streams for path's kind of file.
    Outcome Open(const std::string& path, const VideoSettings& settings);

    // Adds one frame of width x height RGB565 pixels whose rows lie pitchBytes apart.
    Outcome PushFrame(const std::uint16_t* pixels, int pitchBytes);

    // Adds interleaved left/right values of sound.
    Outcome PushAudio(std::span<const std::int16_t> values);

    // Encodes what is held, completes the file and renames it to PATH.
    Outcome Finish();

    // Stops and removes PATH.part; nothing more can be added.
    void Abandon();

private:
    Outcome Fail(const std::string& reason);

    struct File;
    std::unique_ptr<File> file;
};

}  // namespace vorlane::video
