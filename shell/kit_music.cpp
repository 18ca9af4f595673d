/*
 * Runs the bytes through the XM loader only to check them; a module it takes is kept byte for
 * byte, with its note.
 */
#include "shell/kit_music.h"

#include "music/xm_loader.h"

namespace vorlane {

KitResource MakeKitMusic(std::span<const std::uint8_t> module) {
    const LoadResult loaded = LoadXm(module);
    if (loaded.song == nullptr) return {{}, LoadErrorText(loaded.error), {}};
    return {std::vector<std::uint8_t>(module.begin(), module.end()), {}, loaded.song->missingData};
}

}  // namespace vorlane
