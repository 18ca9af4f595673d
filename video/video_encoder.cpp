/*
 * Writes a video file by driving a File that holds the muxer, a PictureStream and a SoundStream,
 * all set up to write to PATH.part. Open builds the File and writes the header, PushFrame and
 * PushAudio pass data to the two streams, and Finish flushes them, writes the trailer, closes the
 * output and renames it to PATH. Any failing step goes through Fail, which adds the path to the
 * message and abandons the File. Abandon removes PATH.part only once the output was opened. Calls
 * need an open File; Finish or a failure ends it, and a new Open drops any unfinished file.
 */
#include "video/video_encoder.h"

#include <cstdio>

#include "video/ffmpeg_handles.h"
#include "video/picture_stream.h"
#include "video/sound_stream.h"

namespace vorlane::video {
namespace {

// Mkv breaks out to the final return, so any value other than Mp4 gets the Matroska muxer.
const char* MuxerName(Container container) {
    switch (container) {
        case Container::Mp4:
            return "mp4";
        case Container::Mkv:
            break;
    }
    return "matroska";
}

}  // namespace

struct VideoEncoder::File {
    std::string path;
    std::string partPath;
    AVFormatContext* muxer = nullptr;
    bool headerWritten = false;
    PictureStream picture;
    SoundStream sound;

    ~File() {
        // The streams are members, so they go after this body: their encoders never use the
        // muxer as they are freed.
        if (muxer != nullptr) {
            // The output is closed before the context is freed, because freeing the context does
            // not close its output.
            avio_closep(&muxer->pb);
            avformat_free_context(muxer);
        }
    }

    std::string Create(Container container, const VideoSettings& settings) {
        // partPath is passed as the file name, so the muxer is set up for the .part file, not for
        // PATH.
        int result = avformat_alloc_output_context2(&muxer, nullptr, MuxerName(container), partPath.c_str());
        if (result < 0) return ErrorText(result);
        const AVRational frameRate{settings.frameRateNumerator, settings.frameRateDenominator};
        // The picture stream is added before the sound stream, so video comes first in the file.
        if (std::string error = picture.Open(muxer, container, {settings.width, settings.height, frameRate});
            !error.empty()) {
            return error;
        }
        if (std::string error = sound.Open(muxer, container, settings.audioRate); !error.empty()) return error;
        // The output is opened only after both streams are set up, so a stream failure leaves pb
        // null and no file on disk.
        result = avio_open(&muxer->pb, partPath.c_str(), AVIO_FLAG_WRITE);
        if (result < 0) return ErrorText(result);
        AVDictionary* options = nullptr;
        // Index first, so that a player can start before the whole file has arrived.
        if (container == Container::Mp4) av_dict_set(&options, "movflags", "+faststart", 0);
        result = avformat_write_header(muxer, &options);
        // The header write leaves in options any entries the muxer did not use, so the dictionary
        // is freed on both success and failure.
        av_dict_free(&options);
        if (result < 0) return ErrorText(result);
        headerWritten = true;
        return {};
    }

    std::string Complete() {
        // Both encoders are drained before the trailer so that their buffered packets reach the
        // muxer first.
        if (std::string error = picture.Finish(); !error.empty()) return error;
        if (std::string error = sound.Finish(); !error.empty()) return error;
        int result = av_write_trailer(muxer);
        if (result < 0) return ErrorText(result);
        // The last buffered bytes are only written here, and closing does not report their failure.
        avio_flush(muxer->pb);
        if (muxer->pb->error < 0) return ErrorText(muxer->pb->error);
        result = avio_closep(&muxer->pb);
        if (result < 0) return ErrorText(result);
        // The rename happens only after a successful close, so PATH never names a half-written
        // file.
        if (std::rename(partPath.c_str(), path.c_str()) != 0) return "cannot rename " + partPath;
        return {};
    }
};

VideoEncoder::VideoEncoder() = default;

VideoEncoder::~VideoEncoder() { Abandon(); }

Outcome VideoEncoder::Open(const std::string& path, const VideoSettings& settings) {
    Abandon();
    av_log_set_level(AV_LOG_QUIET);  // failures come back as results; FFmpeg's own chatter is not wanted
    const std::optional<Container> container = ContainerForPath(path);
    if (!container) return {UnsupportedExtensionMessage(path)};
    // The File exists before Create runs, so a failure can report file->path and Abandon can clean
    // up.
    file = std::make_unique<File>();
    file->path = path;
    file->partPath = path + ".part";
    if (std::string error = file->Create(*container, settings); !error.empty()) return Fail(error);
    return {};
}

Outcome VideoEncoder::PushFrame(const std::uint16_t* pixels, int pitchBytes) {
    if (file == nullptr) return {"no video file is open"};
    if (std::string error = file->picture.Push(pixels, pitchBytes); !error.empty()) return Fail(error);
    return {};
}

Outcome VideoEncoder::PushAudio(std::span<const std::int16_t> values) {
    if (file == nullptr) return {"no video file is open"};
    if (std::string error = file->sound.Push(values); !error.empty()) return Fail(error);
    return {};
}

Outcome VideoEncoder::Finish() {
    if (file == nullptr) return {"no video file is open"};
    if (std::string error = file->Complete(); !error.empty()) return Fail(error);
    // Clearing the File makes later pushes report that no file is open, and the destructor then
    // removes nothing.
    file.reset();
    return {};
}

void VideoEncoder::Abandon() {
    if (file == nullptr) return;
    const std::string partPath = file->partPath;
    // For example, if the sound stream fails to open, pb is still null and no header was written,
    // so there is nothing to delete.
    const bool created = file->muxer != nullptr && (file->muxer->pb != nullptr || file->headerWritten);
    file.reset();
    if (created) std::remove(partPath.c_str());
}

Outcome VideoEncoder::Fail(const std::string& reason) {
    // The message is built first because Abandon destroys the File and its path with it.
    const std::string message = "cannot write " + file->path + ": " + reason;
    Abandon();
    return {message};
}

}  // namespace vorlane::video
