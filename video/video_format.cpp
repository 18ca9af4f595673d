/*
 * Picks a container from a file name's extension, ignoring case, and words the error for names
 * with any other extension.
 */
#include "video/video_format.h"

#include <algorithm>
#include <cctype>

namespace vorlane::video {
namespace {

bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    // Only the text is lowered, so the ending must be given in lowercase. For example, "Clip.MP4"
    // ends with ".mp4", but no text would match ".MP4".
    return std::equal(ending.begin(), ending.end(), text.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char wanted, char given) { return std::tolower(static_cast<unsigned char>(given)) == wanted; });
}

}  // namespace

std::optional<Container> ContainerForPath(std::string_view path) {
    if (EndsWithIgnoringCase(path, ".mp4")) return Container::Mp4;
    // A name such as "movie.mkv.tmp" matches neither ending and gets nullopt.
    if (EndsWithIgnoringCase(path, ".mkv")) return Container::Mkv;
    return std::nullopt;
}

std::string UnsupportedExtensionMessage(std::string_view path) {
    return "cannot write '" + std::string(path) + "': a video file's name must end in .mp4 (H.264 and AAC) or "
           ".mkv (lossless FFV1 and FLAC)";
}

}  // namespace vorlane::video
