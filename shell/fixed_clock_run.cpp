#include "shell/fixed_clock_run.h"

#include <cstdio>
#include <iostream>
#include <span>
#include <string>

#include "platform/run_options.h"
#include "platform/wav_writer.h"
#include "shell/config.h"
#include "shell/fixed_clock.h"
#include "shell/lockstep_audio.h"
#include "shell/scene_globals.h"
#include "shell/virtual_clock_loop.h"

namespace vorlane {
namespace {

// Passes until the quit request, the sound recorded up to the moment it is taken. False when the
// sound could not be rendered or written.
bool RunRecording(VirtualClockLoop& loop, platform::WavWriter& wav) {
    const std::unique_ptr<SongAudio> audio = StartSongAudio(musicPlayer.LoadedSong(), mixingRate);
    if (audio == nullptr) return false;
    LockstepAudio lockstep(*audio, mixingRate);
    const auto write = [&wav](std::span<const std::int16_t> values) { return wav.Write(values); };
    while (loop.RunUntil(loop.Elapsed() + 1)) {
        if (!lockstep.RenderUntil(loop.Elapsed(), write)) return false;
    }
    return lockstep.RenderUntil(loop.Elapsed(), write);
}

}  // namespace

int RunOnFixedClock(const SceneFunctions& scene) {
    FixedClock fixed;
    const std::string& soundPath = platform::CurrentRunOptions().recordAudioPath;
    platform::WavWriter wav;
    if (!soundPath.empty() && !wav.Open(soundPath, mixingRate)) {
        std::cerr << "vorlane: cannot write " << soundPath << '\n';
        return 1;
    }
    bool soundWritten = true;

    const int exitCode = RunApplication(scene, [&](SceneStep renderFrame) {
        if (renderFrame == nullptr) return RunMainLoop(nullptr);
        VirtualClockLoop loop(fixed.clock, fixed.musicStartTick, renderFrame);
        if (wav.IsOpen()) {
            soundWritten = RunRecording(loop, wav);
        }
        // Without a recording, or once it has failed, the intro still runs to its end.
        while (loop.RunUntil(loop.Elapsed() + 1)) {
        }
        return loop.ExitCode();
    });
    if (wav.IsOpen() && !wav.Close()) soundWritten = false;
    if (!soundWritten) {
        std::remove(soundPath.c_str());
        std::cerr << "vorlane: cannot write " << soundPath << '\n';
        return 1;
    }
    return exitCode;
}

}  // namespace vorlane
