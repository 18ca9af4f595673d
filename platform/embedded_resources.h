#pragma once
// The resources compiled into the program: one entry per file under assets/TYPE/NAME.ext.

#include <cstdint>
#include <span>
#include <string_view>

namespace vorlane::platform {

struct EmbeddedResource {
    std::string_view type;
    std::string_view name;
    // The bytes stay valid until the process ends; one NUL byte follows them.
    std::span<const std::uint8_t> bytes;
};

std::span<const EmbeddedResource> EmbeddedResources();

}  // namespace vorlane::platform
