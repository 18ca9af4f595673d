#pragma once
// The facade the scene plays music through: open the output, load a song, play, stop, close.
// Results are 1 for success and 0 for failure.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "music/engine.h"
#include "music/song.h"

namespace vorlane {

class MusicPlayer {
public:
    // Installs the resource-backed module hooks.
    MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;
    // Stops playback only if one of this player's songs still plays, then releases its songs.
    virtual ~MusicPlayer();

    // How the modules that follow are read and played: as defined (the intro's own track, the
    // default) or as trackers do (anyone else's music). Set before Init and Load.
    void SetMode(PlayMode mode);
    PlayMode Mode() const { return mode; }

    // Opens the output at rate frames per second; 0 when a hook is missing or the device fails.
    int Init(std::int32_t rate);
    // Loads the named module; the result, null or not, becomes the player's song. 1 when loaded.
    int Load(std::string_view name, SampleLoader sampleLoader);
    // 0 without a song.
    int Play();
    int Stop();
    // Always 1.
    int Close();

    // The song the last Load produced; null before any, or after a failed one.
    Song* LoadedSong() const { return song; }

private:
    PlayMode mode = PlayMode::AsDefined;
    Song* song = nullptr;
    // Every song loaded so far: a replaced song may still be playing, so it lives on.
    std::vector<std::unique_ptr<Song>> loadedSongs;
};

}  // namespace vorlane
