/*
 * Runs the intro on a fixed clock and, frame by frame, hands the screen and then the sound up to
 * that frame's end to a video encoder. ExportVideo opens the encoder before the scene starts, then
 * gives RunApplication a frame loop that is Export::Run. The length comes from the run options or,
 * when they give zero, from the song's first pass, rounded to milliseconds and then to whole video
 * frames. Any failure abandons the encoder and ends with one stderr line and its exit code.
 */
#include "shell/video_export.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <string>

#include "platform/run_options.h"
#include "shell/config.h"
#include "shell/fixed_clock.h"
#include "shell/interrupt_watch.h"
#include "shell/lockstep_audio.h"
#include "shell/progress_line.h"
#include "shell/scene_globals.h"
#include "shell/shell_globals.h"
#include "shell/song_audio.h"
#include "shell/virtual_clock_loop.h"
#include "video/video_encoder.h"

namespace vorlane {
namespace {

constexpr int interruptedExitCode = 130;  // as for a program that SIGINT ended

// What WriteFrames reports instead of a finished file: the exit code and the one line Run prints
// for it.
struct Failure {
    int exitCode = 0;
    std::string line;
};

class Export {
public:
    // path is kept as a reference, so the string it names must outlive the exporter.
    Export(FixedClock& fixed, const std::string& path) : fixed(fixed), path(path) {}

    // Opens the file; the reason when it cannot be written.
    std::optional<std::string> Open() {
        // The frame period is videoFrameMs narrowed to int, and the sound rate is the same
        // mixingRate the song is rendered at in WriteFrames, so picture and sound agree.
        const video::VideoSettings settings{screenWidth, screenHeight, 1000, static_cast<int>(videoFrameMs),
                                            mixingRate};
        const video::Outcome opened = encoder.Open(path, settings);
        if (opened.Ok()) return std::nullopt;
        return opened.error;
    }

    // The frames of the run as a frame loop; the file is complete when it returns 0.
    int Run(SceneStep renderFrame) {
        // With no render step, RunMainLoop gets null and its result is returned; nothing is
        // written.
        if (renderFrame == nullptr) return RunMainLoop(nullptr);
        const std::optional<Failure> failed = WriteFrames(renderFrame);
        if (!failed) return 0;
        // Every failure, an interruption included, abandons the encoder before its line is
        // printed.
        encoder.Abandon();
        std::cerr << "vorlane: " << failed->line << '\n';
        return failed->exitCode;
    }

private:
    std::optional<Failure> WriteFrames(SceneStep renderFrame) {
        const Song* song = musicPlayer.LoadedSong();
        std::int64_t lengthMs = platform::CurrentRunOptions().videoMilliseconds;
        if (lengthMs == 0) {
            const std::optional<std::int64_t> songFrames =
                SongFirstPassFrames(song, mixingRate, longestVideoMs * mixingRate / 1000);
            if (!songFrames) return Failure{1, "the music's length is not known: give --seconds"};
            // Frames to milliseconds, rounded to the nearest: 44,021 frames at 44,000 Hz give
            // (44,021,000 + 22,000) / 44,000 = 1000 ms.
            lengthMs = (*songFrames * 1000 + mixingRate / 2) / mixingRate;
        }
        // A fresh engine from the song's start, apart from the player's live output; null when it
        // does not offer mixingRate.
        const std::unique_ptr<SongAudio> audio = StartSongAudio(song, mixingRate);
        if (audio == nullptr) return Failure{1, "cannot render the music"};
        LockstepAudio lockstep(*audio, mixingRate);
        VirtualClockLoop loop(fixed.clock, fixed.musicStartTick, renderFrame);
        const std::int64_t frames = VideoFrameCount(lengthMs);
        ProgressLine progress(std::filesystem::path(path).filename().string(), frames);
        video::Outcome pushed;
        // Keeps the encoder's outcome in pushed, so a failed audio push meets the same check as a
        // failed frame.
        const auto pushAudio = [&](std::span<const std::int16_t> values) {
            pushed = encoder.PushAudio(values);
            return pushed.Ok();
        };
        for (std::int64_t k = 0; k < frames; ++k) {
            // Checked before each frame, so Ctrl-C is noticed within one frame's work.
            if (interrupt.Interrupted()) return Failure{interruptedExitCode, "interrupted: " + path + " not written"};
            // An intro that quits early (a frame limit) ends the video there.
            if (!loop.RunUntil(k * videoFrameMs)) break;
            // Frame k is the screen once the loop has reached k x videoFrameMs; sound then follows
            // up to (k + 1) periods, e.g. 924 frames after frame 0 at 21 ms and 44,000 Hz.
            const platform::Surface& screen = *display.primary;
            pushed = encoder.PushFrame(screen.Pixels().data(), screen.Pitch());
            // Sound is rendered only after a frame push succeeds; either failure is caught by the
            // next check.
            if (pushed.Ok()) lockstep.RenderUntil((k + 1) * videoFrameMs, pushAudio);
            if (!pushed.Ok()) return Failure{1, pushed.error};
            progress.Update(k + 1);
        }
        // Reached also after a break, when the intro quit early, so the file is finished with the
        // frames written so far.
        if (const video::Outcome finished = encoder.Finish(); !finished.Ok()) return Failure{1, finished.error};
        return std::nullopt;
    }

    FixedClock& fixed;
    const std::string& path;
    video::VideoEncoder encoder;
    InterruptWatch interrupt;
};

}  // namespace

// Nearest whole frame, halves rounding up: 1000 ms at 21 ms gives (1000 + 10) / 21 = 48; under
// half a frame still gives 1.
std::int64_t VideoFrameCount(std::int64_t milliseconds) {
    return std::max<std::int64_t>(1, (milliseconds + videoFrameMs / 2) / videoFrameMs);
}

// The file is opened before the scene runs, so an unwritable path returns 1 without running the
// intro.
int ExportVideo(const SceneFunctions& scene) {
    FixedClock fixed;
    const std::string& path = platform::CurrentRunOptions().videoPath;
    Export exporter(fixed, path);
    if (const std::optional<std::string> error = exporter.Open()) {
        std::cerr << "vorlane: " << *error << '\n';
        return 1;
    }
    // Whatever Run returns becomes the program's exit code.
    return RunApplication(scene, [&exporter](SceneStep renderFrame) { return exporter.Run(renderFrame); });
}

}  // namespace vorlane
