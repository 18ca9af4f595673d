#pragma once
// The picture of the file: RGB565 frames converted to the encoder's pixel format and encoded at a
// constant frame rate.

#include <cstdint>
#include <memory>
#include <string>

#include "video/doubled_yuv.h"
#include "video/encoded_stream.h"
#include "video/video_format.h"

namespace vorlane::video {

struct PictureSettings {
    int width = 0;  // of the frames pushed
    int height = 0;
    AVRational frameRate{};
};

class PictureStream {
public:
    // Adds the picture stream to file with the container's codec and opens its encoder. Empty on
    // success, else the reason.
    std::string Open(AVFormatContext* file, Container container, const PictureSettings& settings);

    // Converts and encodes one frame of width x height RGB565 pixels, rows pitchBytes apart; it
    // lasts one frame period. Empty on success, else the reason.
    std::string Push(const std::uint16_t* pixels, int pitchBytes);

    // Encodes what the encoder still holds. Empty on success, else the reason.
    std::string Finish();

private:
    std::string OpenConverter(Container container);

    EncodedStream stream;
    std::unique_ptr<DoubledYuvConverter> doubler;  // H.264's conversion
    ScalerHandle scaler;                           // FFV1's
    FrameHandle frame;
    int sourceWidth = 0;
    int sourceHeight = 0;
    std::int64_t framesPushed = 0;
};

}  // namespace vorlane::video
