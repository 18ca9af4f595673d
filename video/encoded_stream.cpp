/*
 * Ties one encoder to one muxer stream. Create finds the encoder and makes the codec context,
 * packet and stream. The caller then sets up codec() and calls Open, which opens the encoder and
 * copies its settings into the stream. Send feeds frames and hands every packet to the muxer. Each
 * returns an empty string or a message.
 */
#include "video/encoded_stream.h"

namespace vorlane::video {

std::string EncodedStream::Create(AVFormatContext* outputFile, const char* encoderName, const char* what) {
    file = outputFile;
    name = what;
    codecUsed = avcodec_find_encoder_by_name(encoderName);
    if (codecUsed == nullptr) {
        return "this FFmpeg has no " + std::string(encoderName) + " encoder for the " + name;
    }
    context.reset(avcodec_alloc_context3(codecUsed));
    packet.reset(av_packet_alloc());
    stream = avformat_new_stream(file, nullptr);
    // Handles made before a failed allocation are freed when the object goes.
    if (context == nullptr || packet == nullptr || stream == nullptr) return "out of memory";
    // Some containers keep the codec's set-up in their header rather than in the stream.
    if ((file->oformat->flags & AVFMT_GLOBALHEADER) != 0) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return {};
}

std::string EncodedStream::Open(AVDictionary** options) {
    int result = avcodec_open2(context.get(), codecUsed, options);
    if (result < 0) return "cannot open the " + std::string(codecUsed->name) + " encoder: " + ErrorText(result);
    result = avcodec_parameters_from_context(stream->codecpar, context.get());
    if (result < 0) return "cannot describe the " + name + " stream: " + ErrorText(result);
    // The muxer may replace this time base when it writes the header, so Send rescales every
    // packet.
    stream->time_base = context->time_base;
    if (context->codec_type == AVMEDIA_TYPE_VIDEO) stream->avg_frame_rate = context->framerate;
    return {};
}

std::string EncodedStream::Send(const AVFrame* frame) {
    int result = avcodec_send_frame(context.get(), frame);
    if (result < 0) return "cannot encode the " + name + ": " + ErrorText(result);
    for (;;) {
        result = avcodec_receive_packet(context.get(), packet.get());
        // EAGAIN means the encoder wants more input, and EOF follows a flush; both end the loop
        // successfully.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return {};
        if (result < 0) return "cannot encode the " + name + ": " + ErrorText(result);
        // Converts codec ticks to stream ticks: with 1/25 and 1/1000, a pts of 3 becomes 120.
        av_packet_rescale_ts(packet.get(), context->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // Takes the packet's contents and leaves it blank for the next one.
        result = av_interleaved_write_frame(file, packet.get());
        if (result < 0) return ErrorText(result);
    }
}

}  // namespace vorlane::video
