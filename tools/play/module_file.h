#pragma once
// A module file read and loaded for playing, with what the player shows of it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "music/engine.h"
#include "music/song.h"
#include "tools/module_info/module_info.h"

namespace vorlane {

struct LoadedModule {
    std::unique_ptr<Song> song;
    ModuleFacts facts;
    std::vector<std::int64_t> orderStarts;  // OrderStartFrames of the song
    std::string notes;  // what the file lacked and what the song left out, in one line; empty if nothing
};

struct ModuleFileLoad {
    std::unique_ptr<LoadedModule> module;  // null when the file cannot be played
    std::string error;                     // then the one line that says why
};

// Reads path and loads it for playing at rate in mode, read as mode reads it. A file that ends early
// or holds more than the song keeps loads, with notes; one whose instruments hold no sample data is
// refused, having nothing to play.
ModuleFileLoad LoadModuleFile(const std::string& path, std::int32_t rate, PlayMode mode);

}  // namespace vorlane
