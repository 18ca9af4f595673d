/*
 * Wraps a found resource in a MemoryFile cursor. Open finds the bytes and points the cursor at
 * them, and Read goes through the cursor. Close destroys the cursor, after which Open and Read
 * both return 0.
 */
#include "effects/resource_stream.h"

#include <limits>

#include "platform/resources.h"

namespace vorlane {

ResourceStream::ResourceStream() : file(std::make_unique<MemoryFile>()) {}

ResourceStream::~ResourceStream() = default;

int ResourceStream::Open(std::string_view name, std::string_view type) {
    if (!file) return 0;
    resourceData = platform::FindResource(type, name);
    // A cursor counts in 32 bits; a resource beyond that is treated as missing.
    if (resourceData.empty() ||
        resourceData.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        resourceData = {};
        *file = MemoryFile{};
        return 0;
    }
    file->data = resourceData.data();
    // The size check above makes this narrowing exact.
    file->length = static_cast<std::int32_t>(resourceData.size());
    file->position = 0;
    return 1;
}

std::int32_t ResourceStream::Read(void* destination, std::int32_t count) {
    return file ? file->Read(destination, count) : 0;
}

void ResourceStream::Close() { file.reset(); }

}  // namespace vorlane
