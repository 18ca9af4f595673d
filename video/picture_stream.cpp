#include "video/picture_stream.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace vorlane::video {
namespace {

// H.264 keeps one colour sample for each 2 x 2 block of pixels; doubling every pixel first gives
// each source pixel one of its own, so the one-pixel strokes of the font keep their colour.
constexpr int h264Scale = 2;
// The fastest preset (which also leaves out the deblocking that would soften the pixel edges),
// with the two tools that shrink the file most for their cost put back: about 6.7 Mbit/s for the
// intro at 0.4 processor seconds per second of video.
constexpr char h264Preset[] = "ultrafast";
constexpr char h264Parameters[] = "cabac=1:bframes=3";
constexpr char h264Quality[] = "22";

struct Choice {
    const char* encoder;
    AVPixelFormat pixelFormat;
    int scale;
};

Choice ChoiceFor(Container container) {
    switch (container) {
        case Container::Mp4:
            return {"libx264", AV_PIX_FMT_YUV420P, h264Scale};
        case Container::Mkv:
            break;
    }
    // Eight bits per component, widened from RGB565 so that the top bits give the pixel back.
    return {"ffv1", AV_PIX_FMT_0RGB32, 1};
}

}  // namespace

std::string PictureStream::Open(AVFormatContext* file, Container container, const PictureSettings& settings) {
    const Choice choice = ChoiceFor(container);
    if (std::string error = stream.Create(file, choice.encoder, "picture"); !error.empty()) return error;
    sourceWidth = settings.width;
    sourceHeight = settings.height;

    AVCodecContext* codec = stream.codec();
    codec->width = settings.width * choice.scale;
    codec->height = settings.height * choice.scale;
    codec->pix_fmt = choice.pixelFormat;
    codec->framerate = settings.frameRate;
    codec->time_base = av_inv_q(settings.frameRate);
    codec->sample_aspect_ratio = {1, 1};
    codec->thread_count = 0;  // as many as the machine has
    AVDictionary* options = nullptr;
    if (container == Container::Mp4) {
        // Tagged, so that players do not guess the colours from the picture's size.
        codec->colorspace = AVCOL_SPC_BT709;
        codec->color_primaries = AVCOL_PRI_BT709;
        codec->color_trc = AVCOL_TRC_BT709;
        codec->color_range = AVCOL_RANGE_MPEG;
        av_dict_set(&options, "preset", h264Preset, 0);
        av_dict_set(&options, "x264-params", h264Parameters, 0);
        av_dict_set(&options, "crf", h264Quality, 0);
    } else {
        codec->thread_type = FF_THREAD_SLICE;
        av_dict_set(&options, "level", "3", 0);
        av_dict_set(&options, "slices", "4", 0);
        av_dict_set(&options, "slicecrc", "1", 0);
    }
    std::string error = stream.Open(&options);
    av_dict_free(&options);
    if (!error.empty()) return error;
    if (error = OpenConverter(container); !error.empty()) return error;

    frame.reset(av_frame_alloc());
    if (frame == nullptr) return "out of memory";
    frame->format = codec->pix_fmt;
    frame->width = codec->width;
    frame->height = codec->height;
    if (const int result = av_frame_get_buffer(frame.get(), 0); result < 0) {
        return "cannot make a picture buffer: " + ErrorText(result);
    }
    return {};
}

std::string PictureStream::OpenConverter(Container container) {
    if (container == Container::Mp4) {
        doubler = std::make_unique<DoubledYuvConverter>();
        return {};
    }
    const AVCodecContext* codec = stream.codec();
    scaler.reset(sws_getContext(sourceWidth, sourceHeight, AV_PIX_FMT_RGB565, codec->width, codec->height,
                                codec->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr));
    if (scaler == nullptr) return "cannot convert the picture to " + std::string(av_get_pix_fmt_name(codec->pix_fmt));
    return {};
}

std::string PictureStream::Push(const std::uint16_t* pixels, int pitchBytes) {
    if (const int result = av_frame_make_writable(frame.get()); result < 0) {
        return "cannot make a picture buffer: " + ErrorText(result);
    }
    if (doubler != nullptr) {
        doubler->Convert(pixels, pitchBytes, sourceWidth, sourceHeight,
                         {frame->data[0], frame->linesize[0], frame->data[1], frame->linesize[1], frame->data[2],
                          frame->linesize[2]});
    } else {
        const auto* source = reinterpret_cast<const std::uint8_t*>(pixels);
        sws_scale(scaler.get(), &source, &pitchBytes, 0, sourceHeight, frame->data, frame->linesize);
    }
    frame->pts = framesPushed++;
    return stream.Send(frame.get());
}

std::string PictureStream::Finish() { return stream.Send(nullptr); }

}  // namespace vorlane::video
