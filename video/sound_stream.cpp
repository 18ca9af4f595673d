/*
 * Encodes stereo sound. Open chooses AAC in float planar for MP4 and FLAC in 16-bit otherwise, at
 * a rate the codec offers. It opens the encoder, then builds a resampler from 16-bit stereo at the
 * source rate, a sample queue and one frame of the encoder's frame size. Push converts into the
 * queue and encodes whole frames. Finish drains the resampler, encodes the rest and flushes the
 * encoder. Open must succeed first, because Push and Finish use the resampler, queue and frame it
 * makes.
 */
#include "video/sound_stream.h"

#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace vorlane::video {
namespace {

constexpr int aacBitRate = 192000;
constexpr int commonRate = 48000;  // taken where the codec does not offer the sound's own rate

struct Choice {
    const char* encoder;
    AVSampleFormat sampleFormat;
};

Choice ChoiceFor(Container container) {
    switch (container) {
        case Container::Mp4:
            return {"aac", AV_SAMPLE_FMT_FLTP};
        case Container::Mkv:
            break;
    }
    return {"flac", AV_SAMPLE_FMT_S16};
}

int RateOffered(const AVCodec& codec, int rate) {
    // A null list means the codec takes any rate.
    if (codec.supported_samplerates == nullptr) return rate;
    for (const int* offered = codec.supported_samplerates; *offered != 0; ++offered) {
        if (*offered == rate) return rate;
    }
    // A rate missing from the list is replaced by 48000, and the resampler changes the sound to
    // match.
    return commonRate;
}

}  // namespace

SoundStream::~SoundStream() {
    // The first channel pointer owns the one block that holds every channel's samples, so it is
    // freed before the pointer array.
    if (converted != nullptr) av_freep(&converted[0]);
    av_freep(&converted);
}

std::string SoundStream::Open(AVFormatContext* file, Container container, int rate) {
    const Choice choice = ChoiceFor(container);
    if (std::string error = stream.Create(file, choice.encoder, "sound"); !error.empty()) return error;
    AVCodecContext* codec = stream.codec();
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;  // not const: the converter takes it so
    codec->sample_fmt = choice.sampleFormat;
    codec->sample_rate = RateOffered(*stream.encoder(), rate);
    // One tick per sample, so each frame's pts is the count of samples sent before it.
    codec->time_base = {1, codec->sample_rate};
    if (const int result = av_channel_layout_copy(&codec->ch_layout, &stereo); result < 0) {
        return "cannot set up stereo: " + ErrorText(result);
    }
    if (container == Container::Mp4) codec->bit_rate = aacBitRate;
    if (std::string error = stream.Open(nullptr); !error.empty()) return error;

    SwrContext* converter = nullptr;
    // The output side uses the encoder's layout, format and rate; the input is 16-bit stereo at
    // the source rate, which may differ.
    int result = swr_alloc_set_opts2(&converter, &codec->ch_layout, codec->sample_fmt, codec->sample_rate, &stereo,
                                     AV_SAMPLE_FMT_S16, rate, 0, nullptr);
    resampler.reset(converter);
    if (result >= 0) result = swr_init(resampler.get());
    if (result < 0) return "cannot convert the sound: " + ErrorText(result);

    // Encoders that take any number of samples at a time are given the usual AAC frame.
    const int frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;
    // Room for four frames to start with; av_audio_fifo_write enlarges the queue when more
    // arrives.
    queue.reset(av_audio_fifo_alloc(codec->sample_fmt, codec->ch_layout.nb_channels, frameSize * 4));
    frame.reset(av_frame_alloc());
    if (queue == nullptr || frame == nullptr) return "out of memory";
    frame->format = codec->sample_fmt;
    frame->sample_rate = codec->sample_rate;
    // Set before av_frame_get_buffer so that the buffer holds one whole encoder frame.
    frame->nb_samples = frameSize;
    av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
    if (result = av_frame_get_buffer(frame.get(), 0); result < 0) {
        return "cannot make a sound buffer: " + ErrorText(result);
    }
    return {};
}

std::string SoundStream::Push(std::span<const std::int16_t> values) {
    if (values.size() < 2) return {};  // no whole frame; and no input at all would mean the end
    // An odd trailing value is dropped: 5 values make 2 frames.
    if (std::string error = Convert(values.data(), static_cast<int>(values.size() / 2)); !error.empty()) {
        return error;
    }
    return EncodeQueued(false);
}

std::string SoundStream::Finish() {
    if (std::string error = Convert(nullptr, 0); !error.empty()) return error;
    if (std::string error = EncodeQueued(true); !error.empty()) return error;
    return stream.Send(nullptr);
}

std::string SoundStream::Convert(const std::int16_t* input, int frames) {
    AVCodecContext* codec = stream.codec();
    // An upper bound on the output, counting the samples the resampler still holds.
    const int room = swr_get_out_samples(resampler.get(), frames);
    if (room < 0) return "cannot convert the sound: " + ErrorText(room);
    // The buffer only grows; both the block and the pointer array are replaced.
    if (room > convertedCapacity) {
        if (converted != nullptr) av_freep(&converted[0]);
        av_freep(&converted);
        // Reset first so that a failed allocation leaves no stale capacity.
        convertedCapacity = 0;
        const int result = av_samples_alloc_array_and_samples(&converted, nullptr, codec->ch_layout.nb_channels,
                                                              room, codec->sample_fmt, 0);
        if (result < 0) return "cannot make a sound buffer: " + ErrorText(result);
        convertedCapacity = room;
    }
    const auto* in = reinterpret_cast<const std::uint8_t*>(input);
    // A null input asks the resampler to flush what it holds.
    const int made = swr_convert(resampler.get(), converted, convertedCapacity, input ? &in : nullptr, frames);
    if (made < 0) return "cannot convert the sound: " + ErrorText(made);
    // A short count means the queue could not grow.
    if (av_audio_fifo_write(queue.get(), reinterpret_cast<void**>(converted), made) < made) return "out of memory";
    return {};
}

std::string SoundStream::EncodeQueued(bool all) {
    const int frameSize = frame->nb_samples;
    const bool smallLast = (stream.encoder()->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    for (;;) {
        const int queued = av_audio_fifo_size(queue.get());
        // Without all, a part-frame waits for more input; with all, the loop ends once the queue
        // is empty.
        if (queued == 0 || (queued < frameSize && !all)) return {};
        if (const int result = av_frame_make_writable(frame.get()); result < 0) {
            return "cannot make a sound buffer: " + ErrorText(result);
        }
        const int taken = std::min(queued, frameSize);
        av_audio_fifo_read(queue.get(), reinterpret_cast<void**>(frame->data), taken);
        // A short last frame is padded with silence for encoders that need whole frames.
        const int samples = taken < frameSize && !smallLast ? frameSize : taken;
        if (samples > taken) {
            av_samples_set_silence(frame->data, taken, samples - taken, frame->ch_layout.nb_channels,
                                   static_cast<AVSampleFormat>(frame->format));
        }
        frame->nb_samples = samples;
        frame->pts = framesEncoded;
        framesEncoded += samples;
        std::string error = stream.Send(frame.get());
        // Restored so that av_frame_make_writable, which may allocate a new buffer by nb_samples,
        // and the next read see a full frame again.
        frame->nb_samples = frameSize;
        if (!error.empty()) return error;
    }
}

}  // namespace vorlane::video
