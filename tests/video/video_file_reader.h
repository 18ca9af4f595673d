#pragma once
// Reads a video file back through FFmpeg's decoders, for checking what the encoder wrote: the
// container's facts, every picture frame and all the sound.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlane {

struct VideoFileFacts {
    int streams = 0;
    std::string pictureCodec;  // FFmpeg's codec names, e.g. "ffv1", "h264"
    std::string soundCodec;
    int width = 0;
    int height = 0;
    int frameRateNumerator = 0;  // the picture stream's average rate, reduced
    int frameRateDenominator = 0;
    std::string pixelFormat;  // e.g. "bgr0", "yuv420p"
    int soundRate = 0;
    int channels = 0;
    double durationSeconds = 0;  // the container's
};

// One decoded picture, each plane packed without padding: for RGB one plane of 4 bytes a pixel
// (blue, green, red, unused), for YUV 4:2:0 the Y, U and V planes.
struct DecodedPicture {
    std::vector<std::vector<std::uint8_t>> planes;
};

struct DecodedVideo {
    VideoFileFacts facts;
    std::vector<DecodedPicture> pictures;
    std::vector<std::int16_t> sound;  // interleaved; float sound scaled to 16 bits and rounded
};

// Nothing when the file cannot be opened or decoded; the reason then goes to error.
std::optional<DecodedVideo> ReadVideoFile(const std::string& path, std::string& error);

// The RGB565 pixel of each of a bgr0 picture's pixels: the top bits of each component.
std::vector<std::uint16_t> Bgr0ToRgb565(const DecodedPicture& picture);

}  // namespace vorlane
