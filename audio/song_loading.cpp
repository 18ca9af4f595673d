/*
 * Loads a module by reading it whole through the module-source wrappers into a buffer for LoadXm,
 * and frees songs only once any block being mixed is finished.
 */
#include "audio/song_loading.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "audio/module_source.h"
#include "audio/output.h"
#include "music/xm_loader.h"

namespace vorlane {

Song* LoadSong(std::string_view name, SampleLoader sampleLoader) {
    ModuleSource* source = OpenModuleSource(name);
    if (!source) {
        return nullptr;
    }
    // The size comes from seeking to the end and telling; the position is then put back at the
    // start.
    SeekModuleSource(source, 0, SeekToEnd);
    const std::int32_t size = TellModuleSource(source);
    SeekModuleSource(source, 0, SeekFromStart);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(size, 0)));
    const std::int32_t read = ReadModuleSource(bytes.data(), static_cast<std::int32_t>(bytes.size()), source);
    CloseModuleSource(source);
    // A negative or short read shrinks the buffer to the bytes actually read.
    bytes.resize(static_cast<std::size_t>(std::max(read, 0)));
    LoadResult loaded = LoadXm(bytes, sampleLoader);
    if (loaded.song == nullptr) {
        // A module that opens but is refused ends whatever plays, as releasing a song does.
        WaitWhileMixing();
        EndRender();
    }
    return loaded.song.release();
}

int FreeSong(Song* song) {
    if (!song) {
        return 0;
    }
    // Waiting first keeps the mixing thread from rendering a song that is being deleted.
    WaitWhileMixing();
    StopPlayback(song);
    delete song;
    return 1;
}

}  // namespace vorlane
