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
};

struct ModuleFileLoad {
    std::unique_ptr<LoadedModule> module;  // null when the file cannot be played
    std::string error;                     // then the one line that says why
};

// Reads path and loads it for playing at rate in mode. A file that ends early loads; its song says
// what it lacked (Song::missingData).
ModuleFileLoad LoadModuleFile(const std::string& path, std::int32_t rate, PlayMode mode);

}  // namespace vorlane
