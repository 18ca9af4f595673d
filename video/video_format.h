#pragma once
// The kinds of video file that can be written, chosen by the file name's extension.

#include <optional>
#include <string>
#include <string_view>

namespace vorlane::video {

enum class Container {
    Mp4,  // H.264 (yuv420p) and AAC: small, plays everywhere
    Mkv,  // FFV1 (RGB, lossless) and FLAC: every pixel and sample exact
};

// The container a file name asks for by its extension (case ignored); none for any other.
std::optional<Container> ContainerForPath(std::string_view path);

// One line saying that path's extension is not one that can be written, naming those that can.
std::string UnsupportedExtensionMessage(std::string_view path);

}  // namespace vorlane::video
