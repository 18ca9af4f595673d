#pragma once
// One stream of the file being written: its encoder, and the packets it makes handed to the
// muxer in the stream's time base.

#include <string>

#include "video/ffmpeg_handles.h"

namespace vorlane::video {

class EncodedStream {
public:
    // Finds the encoder by name and adds a stream for it to file. Empty on success, else the reason.
    std::string Create(AVFormatContext* file, const char* encoderName, const char* what);

    // Opens the encoder as the caller has configured codec(), with options (may be null), and
    // gives the stream its parameters. Empty on success, else the reason.
    std::string Open(AVDictionary** options);

    // Encodes frame (null: the end of the stream, flushing what the encoder holds) and writes
    // every packet that comes out. Empty on success, else the reason.
    std::string Send(const AVFrame* frame);

    AVCodecContext* codec() const { return context.get(); }
    const AVCodec* encoder() const { return codecUsed; }

private:
    AVFormatContext* file = nullptr;
    AVStream* stream = nullptr;
    const AVCodec* codecUsed = nullptr;
    CodecContextHandle context;
    PacketHandle packet;
    std::string name;  // what the stream holds, for messages
};

}  // namespace vorlane::video
