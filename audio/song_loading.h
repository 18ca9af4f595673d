#pragma once
// Songs for the intro's player: loaded by name through the installed module hooks, released once
// no block that plays them is being rendered.

#include <string_view>

#include "music/song.h"
#include "music/xm_loader.h"

namespace vorlane {

// Reads the named module whole through the installed hooks and loads it as options say; null when
// it cannot be opened or is refused (nothing stays allocated).
Song* LoadSong(std::string_view name, SampleLoader sampleLoader, LoadOptions options = {});

// Waits for a block being rendered, stops playback, and releases the song with all it owns.
// 1, or 0 for a null song.
int FreeSong(Song* song);

}  // namespace vorlane
