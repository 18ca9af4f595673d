#pragma once
// A reader over one of the program's own resources, through a clamped MemoryFile cursor.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/memory_file.h"

namespace vorlane {

class ResourceStream {
public:
    ResourceStream();
    virtual ~ResourceStream();
    ResourceStream(const ResourceStream&) = delete;
    ResourceStream& operator=(const ResourceStream&) = delete;

    // Puts the cursor over the resource (type, name); 1 on success, 0 when no such resource exists
    // (the cursor then stays empty).
    int Open(std::string_view name, std::string_view type);
    // Copies up to count bytes; bytes past the resource's end are not copied.
    std::int32_t Read(void* destination, std::int32_t count);
    // Releases the cursor; no read may follow.
    void Close();

private:
    std::unique_ptr<MemoryFile> file;
    std::span<const std::uint8_t> resourceData;
};

}  // namespace vorlane
