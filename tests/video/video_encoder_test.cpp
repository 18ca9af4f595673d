// The video encoder through FFmpeg's own decoders: what each kind of file holds, lossless files
// pixel for pixel and sample for sample, the colours of the H.264 file, and that every failure
// says what went wrong in one line and leaves no file behind.

#include "video/video_encoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/video/video_file_reader.h"
#include "video/doubled_yuv.h"

namespace vorlane::video {
namespace {

constexpr int width = 64;
constexpr int height = 48;
// Rows lie pitchPixels apart, so a row's pitch in bytes is pitchPixels * 2; the 8 extra pixels per
// row stay 0xDEAD and are never compared.
constexpr int pitchPixels = width + 8;  // rows further apart than their pixels
constexpr int rate = 44000;
constexpr int frames = 7;

// Fills each frame from a linear congruential sequence whose seed moves by 7919 per index, so
// every frame differs and the top 16 bits of the state can take any RGB565 value; padding pixels
// keep 0xDEAD.
std::vector<std::uint16_t> PatternFrame(int index) {
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(pitchPixels) * height, 0xDEAD);
    std::uint32_t state = 12345u + static_cast<std::uint32_t>(index) * 7919u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            pixels[static_cast<std::size_t>(y) * pitchPixels + x] = static_cast<std::uint16_t>(state >> 16);
        }
    }
    return pixels;
}

// Interleaved stereo: the left channel is a sine of amplitude 12000, and the right steps by 37
// through the whole 16-bit range, starting at -32768 for i = 0.
std::vector<std::int16_t> PatternSound(std::size_t frameCount) {
    std::vector<std::int16_t> values(frameCount * 2);
    for (std::size_t i = 0; i < frameCount; ++i) {
        values[2 * i] = static_cast<std::int16_t>(12000 * std::sin(static_cast<double>(i) * 0.031));
        values[2 * i + 1] = static_cast<std::int16_t>(i * 37 % 65536 - 32768);
    }
    return values;
}

class VideoEncoderTest : public testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string PathOf(const std::string& name) const { return folder + "/" + name; }

    // Pushes the pattern's frames with sound in uneven pieces between them; the first failure.
    Outcome Write(VideoEncoder& encoder, const std::vector<std::int16_t>& sound) {
        // Sound frames pushed after each picture, some far smaller and one far larger than the 924
        // a picture spans; they add up to 11,116 frames, more than the sound holds.
        const std::size_t pieces[] = {1, 999, 4608, 7, 3000, 1, 2500};
        std::size_t at = 0;
        for (int index = 0; index < frames; ++index) {
            const std::vector<std::uint16_t> pixels = PatternFrame(index);
            if (Outcome pushed = encoder.PushFrame(pixels.data(), pitchPixels * 2); !pushed.Ok()) return pushed;
            // Counts are in values, two per frame, clamped to what is left. With the 6,473-frame
            // pattern, the pieces reach 5,615 frames after the fourth picture, the fifth push
            // takes the remaining 858, and the last two are empty.
            const std::size_t n = std::min(pieces[index] * 2, sound.size() - at);
            if (Outcome pushed = encoder.PushAudio(std::span(sound).subspan(at, n)); !pushed.Ok()) return pushed;
            at += n;
        }
        // Pushes whatever remains, which is an empty span for the pattern sound.
        return encoder.PushAudio(std::span(sound).subspan(at));
    }

    const std::string folder = testing::TempDir() + "video_encoder_test_" + std::to_string(getpid());
    // The frame rate is 1000/21, which the decoded facts report back as numerator and denominator.
    const VideoSettings settings{width, height, 1000, 21, rate};
    // 21 ms at 44,000 Hz is 924 frames a picture, plus 5 frames beyond the last picture.
    const std::vector<std::int16_t> sound = PatternSound(frames * 924 + 5);
};

TEST_F(VideoEncoderTest, ExtensionsChooseTheContainer) {
    struct Case {
        const char* path;
        std::optional<Container> container;
    };
    // Extensions match whatever their case, only the last one counts, dots in folder names do not,
    // and a name without a dot has none.
    const Case cases[] = {
        {"intro.mp4", Container::Mp4}, {"INTRO.MKV", Container::Mkv},  {"a/b.c/intro.Mp4", Container::Mp4},
        {"intro.avi", std::nullopt},   {"intro.mp4.part", std::nullopt}, {"mkv", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ContainerForPath(c.path), c.container) << c.path;
    EXPECT_EQ(UnsupportedExtensionMessage("intro.avi"),
              "cannot write 'intro.avi': a video file's name must end in .mp4 (H.264 and AAC) or .mkv (lossless "
              "FFV1 and FLAC)");
}

TEST_F(VideoEncoderTest, LosslessFileHoldsEveryPixelAndSampleAndNothingBeforeFinish) {
    std::filesystem::create_directories(folder);
    const std::string path = PathOf("clip.mkv");
    VideoEncoder encoder;
    ASSERT_TRUE(encoder.Open(path, settings).Ok());
    ASSERT_TRUE(Write(encoder, sound).Ok());
    // Until Finish, everything written lives under the name with ".part" added; the final name
    // appears only after Finish.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(path + ".part"));
    ASSERT_TRUE(encoder.Finish().Ok());
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    std::string error;
    const std::optional<DecodedVideo> video = ReadVideoFile(path, error);
    ASSERT_TRUE(video) << error;
    EXPECT_EQ(video->facts.streams, 2);
    EXPECT_EQ(video->facts.pictureCodec, "ffv1");
    EXPECT_EQ(video->facts.soundCodec, "flac");
    EXPECT_EQ(video->facts.width, width);
    EXPECT_EQ(video->facts.height, height);
    EXPECT_EQ(video->facts.frameRateNumerator, 1000);
    EXPECT_EQ(video->facts.frameRateDenominator, 21);
    EXPECT_EQ(video->facts.soundRate, rate);
    EXPECT_EQ(video->facts.channels, 2);

    // Only the first width pixels of each pitched row were picture, so decoded rows of width
    // pixels are set against those.
    ASSERT_EQ(video->pictures.size(), static_cast<std::size_t>(frames));
    for (int index = 0; index < frames; ++index) {
        const std::vector<std::uint16_t> pushed = PatternFrame(index);
        // A lossless file must turn back into exactly the RGB565 values pushed.
        const std::vector<std::uint16_t> decoded = Bgr0ToRgb565(video->pictures[static_cast<std::size_t>(index)]);
        ASSERT_EQ(decoded.size(), static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(decoded[static_cast<std::size_t>(y) * width + x],
                          pushed[static_cast<std::size_t>(y) * pitchPixels + x])
                    << "frame " << index << " at " << x << "," << y;
            }
        }
    }
    // Every value must match, including the 5 frames past the last picture.
    EXPECT_EQ(video->sound, sound);
}

// Solid blocks of the primary colours and a red line one pixel wide: each pixel arrives as its
// own 2 x 2 block with its own colour sample, near the values the standard gives it.
TEST_F(VideoEncoderTest, H264FileDoublesEveryPixelAndKeepsThinLinesInColour) {
    std::filesystem::create_directories(folder);
    const std::string path = PathOf("clip.mp4");
    const std::uint16_t colours[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    // No padding here: the pitch is width * 2 bytes, as passed to PushFrame below.
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool line = y == height / 2;
            // Four 16-pixel columns of red, green, blue and white, in 8-row bands that alternate
            // with black, crossed by a red line at row 24.
            pixels[static_cast<std::size_t>(y) * width + x] = line ? 0xF800 : (y / 8 % 2 == 0 ? colours[x / 16] : 0);
        }
    }
    VideoEncoder encoder;
    ASSERT_TRUE(encoder.Open(path, settings).Ok());
    for (int index = 0; index < frames; ++index) ASSERT_TRUE(encoder.PushFrame(pixels.data(), width * 2).Ok());
    ASSERT_TRUE(encoder.PushAudio(sound).Ok());
    ASSERT_TRUE(encoder.Finish().Ok());

    std::string error;
    const std::optional<DecodedVideo> video = ReadVideoFile(path, error);
    ASSERT_TRUE(video) << error;
    EXPECT_EQ(video->facts.streams, 2);
    EXPECT_EQ(video->facts.pictureCodec, "h264");
    EXPECT_EQ(video->facts.soundCodec, "aac");
    EXPECT_EQ(video->facts.pixelFormat, "yuv420p");
    EXPECT_EQ(video->facts.width, 2 * width);
    EXPECT_EQ(video->facts.height, 2 * height);
    EXPECT_EQ(video->facts.frameRateNumerator, 1000);
    EXPECT_EQ(video->facts.frameRateDenominator, 21);
    EXPECT_EQ(video->facts.soundRate, 48000);  // AAC does not offer 44,000
    EXPECT_EQ(video->facts.channels, 2);
    ASSERT_EQ(video->pictures.size(), static_cast<std::size_t>(frames));

    const DecodedPicture& last = video->pictures.back();
    int worst = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const YuvSample expected = Rgb565ToYuv(pixels[static_cast<std::size_t>(y) * width + x]);
            // Reads a sample from the last picture. The Y plane is doubled to 2 * width per row,
            // and 4:2:0 chroma of a doubled picture has one sample per source pixel, so its stride
            // is width; rows are taken as unpadded.
            const auto at = [&](int plane, int stride, int px, int py) {
                return static_cast<int>(last.planes[static_cast<std::size_t>(plane)][static_cast<std::size_t>(py) * stride + px]);
            };
            worst = std::max({worst, std::abs(at(1, width, x, y) - expected.u), std::abs(at(2, width, x, y) - expected.v)});
            // d % 2 and d / 2 walk the four luma samples of the pixel's 2 x 2 block.
            for (int d = 0; d < 4; ++d) worst = std::max(worst, std::abs(at(0, 2 * width, 2 * x + d % 2, 2 * y + d / 2) - expected.y));
        }
    }
    // Lossy coding may move samples a little, up to 6 steps from the BT.709 values.
    EXPECT_LE(worst, 6) << "the largest difference from the colours given";

    // AAC starts with a frame of priming and ends on a whole frame: the sound is as long within that.
    const double seconds = static_cast<double>(video->sound.size()) / 2 / 48000;
    // 2,048 samples at 48,000 Hz allows one 1,024-sample priming frame plus up to one more frame
    // of padding at the end.
    EXPECT_NEAR(seconds, static_cast<double>(sound.size()) / 2 / rate, 2048.0 / 48000);
}

TEST_F(VideoEncoderTest, FailuresSayWhatWentWrongAndLeaveNoFile) {
    std::filesystem::create_directories(folder);
    // A file whose every write fails, as on a full disk.
    std::filesystem::create_symlink("/dev/full", PathOf("full.mkv.part"));
    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {PathOf("clip.avi"), "cannot write '" + PathOf("clip.avi") +
                                 "': a video file's name must end in .mp4 (H.264 and AAC) or .mkv (lossless FFV1 "
                                 "and FLAC)"},
        {PathOf("missing/clip.mp4"), "cannot write " + PathOf("missing/clip.mp4") + ": No such file or directory"},
        {PathOf("full.mkv"), "cannot write " + PathOf("full.mkv") + ": No space left on device"},
    };
    for (const Case& c : cases) {
        VideoEncoder encoder;
        Outcome outcome = encoder.Open(c.path, settings);
        // Each step runs only while the previous ones succeeded, so outcome holds the first
        // failure.
        if (outcome.Ok()) outcome = Write(encoder, sound);
        if (outcome.Ok()) outcome = encoder.Finish();
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_FALSE(std::filesystem::exists(c.path)) << c.path;
        // exists() follows links and /dev/full exists, so while the link remains it would report
        // true; is_symlink also catches a link whose target is gone. Either way, the link itself
        // must have been removed.
        EXPECT_FALSE(std::filesystem::is_symlink(c.path + ".part") || std::filesystem::exists(c.path + ".part"))
            << c.path;
    }
}

TEST_F(VideoEncoderTest, UnfinishedFileIsRemoved) {
    std::filesystem::create_directories(folder);
    const std::string path = PathOf("clip.mp4");
    {
        VideoEncoder encoder;
        ASSERT_TRUE(encoder.Open(path, settings).Ok());
        ASSERT_TRUE(Write(encoder, sound).Ok());
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace vorlane::video
