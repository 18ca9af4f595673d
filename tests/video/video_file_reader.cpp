/*
 * Decodes a whole media file with FFmpeg into plain vectors for tests. ReadVideoFile opens the
 * container, records the stream facts and opens one decoder per stream. It then feeds every packet
 * to its stream's decoder and drains frames as they appear: CopyPicture copies pictures plane by
 * plane, and AppendSound appends sound as 16-bit samples. After the last packet each decoder is
 * flushed, and the deleter structs let unique_ptr free each FFmpeg object on every return path.
 */
#include "tests/video/video_file_reader.h"

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace vorlane {
namespace {

struct InputCloser {
    void operator()(AVFormatContext* input) const { avformat_close_input(&input); }
};
struct CodecFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using CodecHandle = std::unique_ptr<AVCodecContext, CodecFree>;

// Returns null when no decoder exists for the codec, or when copying the parameters or opening
// fails; the handle frees a half-built context.
CodecHandle OpenDecoder(const AVStream& stream) {
    const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
    if (decoder == nullptr) return nullptr;
    CodecHandle codec(avcodec_alloc_context3(decoder));
    if (codec == nullptr || avcodec_parameters_to_context(codec.get(), stream.codecpar) < 0 ||
        avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        return nullptr;
    }
    return codec;
}

// Keeps only the visible bytes of each row and drops the line padding. Planes 1 and 2 are shrunk
// by the vertical subsampling, rounding up, so yuv420p at height 5 gives them 3 rows while Y keeps
// 5; a fourth plane keeps full height.
DecodedPicture CopyPicture(const AVFrame& frame) {
    const auto format = static_cast<AVPixelFormat>(frame.format);
    const AVPixFmtDescriptor* description = av_pix_fmt_desc_get(format);
    DecodedPicture picture;
    for (int p = 0; p < av_pix_fmt_count_planes(format); ++p) {
        const bool chroma = p == 1 || p == 2;
        const int rowBytes = av_image_get_linesize(format, frame.width, p);
        const int rows = chroma ? AV_CEIL_RSHIFT(frame.height, description->log2_chroma_h) : frame.height;
        std::vector<std::uint8_t> plane;
        plane.reserve(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(rows));
        for (int y = 0; y < rows; ++y) {
            const std::uint8_t* row = frame.data[p] + static_cast<std::ptrdiff_t>(y) * frame.linesize[p];
            plane.insert(plane.end(), row, row + rowBytes);
        }
        picture.planes.push_back(std::move(plane));
    }
    return picture;
}

// Packed s16 reads data[0] at i*channels+c. Planar float reads plane c at i, then scales, clamps
// and rounds, so 0.5 becomes 16384 and 1.0 clamps to 32767. Any other sample format appends
// nothing.
void AppendSound(const AVFrame& frame, std::vector<std::int16_t>& sound) {
    const int channels = frame.ch_layout.nb_channels;
    for (int i = 0; i < frame.nb_samples; ++i) {
        for (int c = 0; c < channels; ++c) {
            switch (frame.format) {
                case AV_SAMPLE_FMT_S16:
                    sound.push_back(reinterpret_cast<const std::int16_t*>(frame.data[0])[i * channels + c]);
                    break;
                case AV_SAMPLE_FMT_FLTP: {
                    const float value = reinterpret_cast<const float*>(frame.data[c])[i];
                    const double scaled = std::fmax(-32768.0, std::fmin(32767.0, value * 32768.0));
                    sound.push_back(static_cast<std::int16_t>(std::lround(scaled)));
                    break;
                }
                default:
                    break;
            }
        }
    }
}

}  // namespace

std::optional<DecodedVideo> ReadVideoFile(const std::string& path, std::string& error) {
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    const std::unique_ptr<AVFormatContext, InputCloser> input(opened);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        error = "cannot read the streams of " + path;
        return std::nullopt;
    }
    DecodedVideo video;
    video.facts.streams = static_cast<int>(input->nb_streams);
    // Duration is stored in AV_TIME_BASE units, so this division gives seconds.
    video.facts.durationSeconds = static_cast<double>(input->duration) / AV_TIME_BASE;
    // Indexed like input->streams, so a packet's stream_index picks its decoder; one stream
    // without a decoder fails the whole read.
    std::vector<CodecHandle> decoders(input->nb_streams);
    for (unsigned s = 0; s < input->nb_streams; ++s) {
        const AVStream& stream = *input->streams[s];
        decoders[s] = OpenDecoder(stream);
        if (decoders[s] == nullptr) {
            error = "no decoder for stream " + std::to_string(s);
            return std::nullopt;
        }
        const AVCodecParameters& parameters = *stream.codecpar;
        // With several video or audio streams, the last one's facts remain.
        if (parameters.codec_type == AVMEDIA_TYPE_VIDEO) {
            video.facts.pictureCodec = avcodec_get_name(parameters.codec_id);
            video.facts.width = parameters.width;
            video.facts.height = parameters.height;
            video.facts.frameRateNumerator = stream.avg_frame_rate.num;
            video.facts.frameRateDenominator = stream.avg_frame_rate.den;
            video.facts.pixelFormat = av_get_pix_fmt_name(static_cast<AVPixelFormat>(parameters.format));
        } else if (parameters.codec_type == AVMEDIA_TYPE_AUDIO) {
            video.facts.soundCodec = avcodec_get_name(parameters.codec_id);
            video.facts.soundRate = parameters.sample_rate;
            video.facts.channels = parameters.ch_layout.nb_channels;
        }
    }

    const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    // Reuses one AVFrame and unrefs it after each copy. It stops at the first negative result,
    // whether the decoder wants input, has finished or failed.
    const auto receive = [&](AVCodecContext* codec) {
        while (avcodec_receive_frame(codec, frame.get()) >= 0) {
            if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
                video.pictures.push_back(CopyPicture(*frame));
            } else {
                AppendSound(*frame, video.sound);
            }
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        AVCodecContext* codec = decoders[static_cast<std::size_t>(packet->stream_index)].get();
        // The packet is released before the check, so the error path leaks nothing; draining after
        // every send keeps the decoder able to accept input.
        const int sent = avcodec_send_packet(codec, packet.get());
        av_packet_unref(packet.get());
        if (sent < 0) {
            error = "cannot decode a packet";
            return std::nullopt;
        }
        receive(codec);
    }
    // A null packet makes each decoder give up frames it still holds; flushing goes in stream
    // order, after all other frames.
    for (const CodecHandle& codec : decoders) {
        avcodec_send_packet(codec.get(), nullptr);
        receive(codec.get());
    }
    return video;
}

// Blue 255, green 128 and red 64 become 31, 32 and 8, so 8<<11 | 32<<5 | 31 = 17439. A trailing
// partial pixel is skipped, and at(0) throws when there are no planes.
std::vector<std::uint16_t> Bgr0ToRgb565(const DecodedPicture& picture) {
    std::vector<std::uint16_t> pixels;
    const std::vector<std::uint8_t>& bytes = picture.planes.at(0);
    pixels.reserve(bytes.size() / 4);
    for (std::size_t at = 0; at + 3 < bytes.size(); at += 4) {
        const unsigned blue = bytes[at] >> 3;
        const unsigned green = bytes[at + 1] >> 2;
        const unsigned red = bytes[at + 2] >> 3;
        pixels.push_back(static_cast<std::uint16_t>(red << 11 | green << 5 | blue));
    }
    return pixels;
}

}  // namespace vorlane
