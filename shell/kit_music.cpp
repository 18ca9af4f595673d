#include "shell/kit_music.h"

#include <limits>
#include <memory>

#include "effects/memory_file.h"
#include "music/module_source.h"
#include "music/xm_loader.h"

namespace vorlane {

std::string KitModuleProblem(std::span<const std::uint8_t> module) {
    if (module.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return "larger than a module can be";
    }
    // The player reads its module through the resource hooks, whose handle is any MemoryFile.
    InstallResourceCallbacks();
    MemoryFile file{.length = static_cast<std::int32_t>(module.size()), .position = 0, .data = module.data()};
    ModuleSource source{&file};
    auto song = std::make_unique<Song>();
    const int loaded = LoadXm(*song, &source);
    FreeSong(song.release());
    return loaded == 1 ? "" : "not an XM module the player can load";
}

}  // namespace vorlane
