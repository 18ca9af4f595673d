#pragma once
// Module access for the loader: five replaceable hooks (all installed or none), null-guarded
// wrappers over them, and two hook sets: the program's "XM" resources, and files by path.

#include <cstdint>
#include <string_view>

#include "platform/memory_file.h"

namespace vorlane {

using ModuleHandle = void*;

// Seek modes of FileCallbacks::seek.
inline constexpr std::uint8_t SeekFromStart = 0;
inline constexpr std::uint8_t SeekFromCurrent = 1;
inline constexpr std::uint8_t SeekToEnd = 2;

struct FileCallbacks {
    // Makes the named module readable from position 0; null when it cannot.
    ModuleHandle (*open)(std::string_view name) = nullptr;
    void (*close)(ModuleHandle handle) = nullptr;
    // Copies up to count bytes from the position on and advances by as many; returns that number.
    std::int32_t (*read)(void* destination, std::int32_t count, ModuleHandle handle) = nullptr;
    // Mode 0 from the start, 1 from the current position, 2 to the end (offset ignored).
    void (*seek)(ModuleHandle handle, std::int32_t offset, std::uint8_t mode) = nullptr;
    std::int32_t (*tell)(ModuleHandle handle) = nullptr;
};

inline FileCallbacks fileCallbacks{};

// Stores the five hooks when all are non-null; otherwise clears all five.
void InstallFileCallbacks(decltype(FileCallbacks::open) open, decltype(FileCallbacks::close) close,
                          decltype(FileCallbacks::read) read, decltype(FileCallbacks::seek) seek,
                          decltype(FileCallbacks::tell) tell);

struct ModuleSource {
    ModuleHandle handle = nullptr;
};

// Null when no hooks are installed or the open hook gives null.
ModuleSource* OpenModuleSource(std::string_view name);
void CloseModuleSource(ModuleSource* source);
// 0 for a null source; otherwise the read hook's result.
std::int32_t ReadModuleSource(void* destination, std::int32_t count, ModuleSource* source);
void SeekModuleSource(ModuleSource* source, std::int32_t offset, std::uint8_t mode);
// 0 for a null source.
std::int32_t TellModuleSource(ModuleSource* source);

// Moves a cursor like FileCallbacks::seek, then keeps it within 0..length.
void SeekMemoryFile(MemoryFile& file, std::int32_t offset, std::uint8_t mode);

// Hooks over the program's resources of type "XM"; the handle is a MemoryFile (any MemoryFile
// serves, e.g. one over a module built in memory). A missing resource opens as an empty cursor.
ModuleHandle ResourceOpen(std::string_view name);
void ResourceClose(ModuleHandle handle);
std::int32_t ResourceRead(void* destination, std::int32_t count, ModuleHandle handle);
void ResourceSeek(ModuleHandle handle, std::int32_t offset, std::uint8_t mode);
std::int32_t ResourceTell(ModuleHandle handle);
void InstallResourceCallbacks();

// Hooks over a file named by its path, with the same contracts; open gives null for a file that
// cannot be read or is 2 GB or larger.
ModuleHandle FileOpen(std::string_view path);
void FileClose(ModuleHandle handle);
std::int32_t FileRead(void* destination, std::int32_t count, ModuleHandle handle);
void FileSeek(ModuleHandle handle, std::int32_t offset, std::uint8_t mode);
std::int32_t FileTell(ModuleHandle handle);
void InstallFileBackedCallbacks();

}  // namespace vorlane
