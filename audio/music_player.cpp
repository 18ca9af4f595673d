/*
 * Wraps the output and song-loading functions in one object that keeps every song it loaded alive
 * until it is destroyed; its constructor installs the resource hooks that OpenOutput requires.
 */
#include "audio/music_player.h"

#include "audio/module_source.h"
#include "audio/output.h"
#include "audio/song_loading.h"

namespace vorlane {

MusicPlayer::MusicPlayer() {
    InstallFileCallbacks(ResourceOpen, ResourceClose, ResourceRead, ResourceSeek, ResourceTell);
}

MusicPlayer::~MusicPlayer() {
    for (const auto& loaded : loadedSongs) {
        // Compared with the output's global currentSong, so playback is stopped only when it plays
        // one of these songs; the unique_ptrs then free the songs after the body.
        if (loaded.get() == currentSong) {
            StopPlayback(currentSong);
        }
    }
}

void MusicPlayer::SetMode(PlayMode newMode) { mode = newMode; }

int MusicPlayer::Init(std::int32_t rate) { return OpenOutput(rate, mode); }

int MusicPlayer::Load(std::string_view name, SampleLoader sampleLoader) {
    song = LoadSong(name, sampleLoader, LoadOptions{.trackerLayouts = mode == PlayMode::Tracker});
    if (song == nullptr) {
        return 0;
    }
    loadedSongs.emplace_back(song);
    return 1;
}

int MusicPlayer::Play() { return StartPlayback(song); }

int MusicPlayer::Stop() { return StopPlayback(song); }

int MusicPlayer::Close() {
    CloseOutput();
    return 1;
}

}  // namespace vorlane
