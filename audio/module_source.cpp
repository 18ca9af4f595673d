/*
 * Routes module reads through a global table of five hook pointers that are installed together or
 * cleared together. OpenModuleSource wraps the open hook's handle in a heap ModuleSource, and the
 * other wrappers hand that handle back to the hooks. Of the two hook sets, one serves resource
 * bytes through a MemoryFile cursor that borrows them, and the other reads a whole file into a
 * vector it owns. Both move their cursor with SeekMemoryFile, and a handle means something only to
 * the set that made it.
 */
#include "audio/module_source.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "platform/resources.h"

namespace vorlane {

void InstallFileCallbacks(decltype(FileCallbacks::open) open, decltype(FileCallbacks::close) close,
                          decltype(FileCallbacks::read) read, decltype(FileCallbacks::seek) seek,
                          decltype(FileCallbacks::tell) tell) {
    // All-or-none lets OpenModuleSource check only the open hook: if open is set, the other four
    // are set too.
    if (open && close && read && seek && tell) {
        fileCallbacks = FileCallbacks{open, close, read, seek, tell};
    } else {
        fileCallbacks = FileCallbacks{};
    }
}

ModuleSource* OpenModuleSource(std::string_view name) {
    if (!fileCallbacks.open) {
        return nullptr;
    }
    ModuleHandle handle = fileCallbacks.open(name);
    if (!handle) {
        return nullptr;
    }
    // With nothrow, a failed allocation yields null instead of throwing; the handle just opened is
    // then closed so it does not leak, and null is returned.
    auto* source = new (std::nothrow) ModuleSource{handle};
    if (!source) {
        fileCallbacks.close(handle);
    }
    return source;
}

void CloseModuleSource(ModuleSource* source) {
    if (!source) {
        return;
    }
    fileCallbacks.close(source->handle);
    delete source;
}

std::int32_t ReadModuleSource(void* destination, std::int32_t count, ModuleSource* source) {
    return source ? fileCallbacks.read(destination, count, source->handle) : 0;
}

void SeekModuleSource(ModuleSource* source, std::int32_t offset, std::uint8_t mode) {
    if (source) {
        fileCallbacks.seek(source->handle, offset, mode);
    }
}

std::int32_t TellModuleSource(ModuleSource* source) {
    return source ? fileCallbacks.tell(source->handle) : 0;
}

void SeekMemoryFile(MemoryFile& file, std::int32_t offset, std::uint8_t mode) {
    // Starting from the current position means an unknown mode only re-clamps it. The 64-bit sum
    // cannot overflow; e.g. with length 100 and position 40, an offset of -60 from the current
    // position gives -20, which is clamped to 0.
    std::int64_t target = file.position;
    switch (mode) {
        case SeekFromStart: target = offset; break;
        case SeekFromCurrent: target = std::int64_t{file.position} + offset; break;
        case SeekToEnd: target = file.length; break;
        default: break;
    }
    file.position = static_cast<std::int32_t>(std::clamp<std::int64_t>(target, 0, file.length));
}

namespace {

MemoryFile& CursorOf(ModuleHandle handle) { return *static_cast<MemoryFile*>(handle); }

// A file read whole into memory and served through a cursor, so both hook sets behave alike.
struct FileModule {
    std::vector<std::uint8_t> bytes;
    // Points into bytes once FileOpen is done, so bytes must not be resized after that.
    MemoryFile cursor;
};

FileModule& FileOf(ModuleHandle handle) { return *static_cast<FileModule*>(handle); }

}  // namespace

ModuleHandle ResourceOpen(std::string_view name) {
    auto* cursor = new (std::nothrow) MemoryFile{};
    if (!cursor) {
        return nullptr;
    }
    // The resource bytes are not copied: the cursor points at them, and ResourceClose frees only
    // the cursor.
    const std::span<const std::uint8_t> bytes = platform::FindResource("XM", name);
    cursor->data = bytes.data();
    // Lengths and positions are 32-bit, so a larger resource is served only up to the int32
    // maximum.
    cursor->length = static_cast<std::int32_t>(
        std::min<std::size_t>(bytes.size(), std::numeric_limits<std::int32_t>::max()));
    return cursor;
}

void ResourceClose(ModuleHandle handle) { delete static_cast<MemoryFile*>(handle); }

std::int32_t ResourceRead(void* destination, std::int32_t count, ModuleHandle handle) {
    return CursorOf(handle).Read(destination, count);
}

void ResourceSeek(ModuleHandle handle, std::int32_t offset, std::uint8_t mode) {
    SeekMemoryFile(CursorOf(handle), offset, mode);
}

std::int32_t ResourceTell(ModuleHandle handle) { return CursorOf(handle).position; }

void InstallResourceCallbacks() {
    InstallFileCallbacks(ResourceOpen, ResourceClose, ResourceRead, ResourceSeek, ResourceTell);
}

ModuleHandle FileOpen(std::string_view path) {
    // Opening at the end (ate) lets tellg give the file's size.
    std::ifstream file(std::string(path), std::ios::binary | std::ios::ate);
    if (!file) {
        return nullptr;
    }
    const std::streamoff size = file.tellg();
    // tellg gives -1 on failure, and a size above the int32 maximum could not be held in the
    // cursor's length.
    if (size < 0 || size > std::numeric_limits<std::int32_t>::max()) {
        return nullptr;
    }
    auto* module = new (std::nothrow) FileModule{};
    if (!module) {
        return nullptr;
    }
    module->bytes.resize(static_cast<std::size_t>(size));
    file.seekg(0);
    // A failed or short read frees the module, so nothing stays allocated.
    if (!file.read(reinterpret_cast<char*>(module->bytes.data()), size)) {
        delete module;
        return nullptr;
    }
    module->cursor.data = module->bytes.data();
    module->cursor.length = static_cast<std::int32_t>(size);
    return module;
}

void FileClose(ModuleHandle handle) { delete static_cast<FileModule*>(handle); }

std::int32_t FileRead(void* destination, std::int32_t count, ModuleHandle handle) {
    return FileOf(handle).cursor.Read(destination, count);
}

void FileSeek(ModuleHandle handle, std::int32_t offset, std::uint8_t mode) {
    SeekMemoryFile(FileOf(handle).cursor, offset, mode);
}

std::int32_t FileTell(ModuleHandle handle) { return FileOf(handle).cursor.position; }

void InstallFileBackedCallbacks() {
    InstallFileCallbacks(FileOpen, FileClose, FileRead, FileSeek, FileTell);
}

}  // namespace vorlane
