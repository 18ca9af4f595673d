/*
 * Runs the vorlane-play command: it parses options, then prints usage, prints each file's facts,
 * or plays the files through one Playback and one audio stream. Session walks the file list. It
 * loads each file as it reaches it, hands the song to Playback and waits in PlayCurrent until the
 * song is done, a key moves on or a stop signal arrives. That wait is a poll on the wake pipe,
 * which Playback's onDone notifies, and on terminal input when there is a terminal. On a terminal
 * the status area is redrawn at most every redrawMs; elsewhere each file gets one printed line.
 */
#include "tools/play/player.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "music/replay_position.h"
#include "platform/audio_stream.h"
#include "platform/clock.h"
#include "platform/run_options.h"
#include "tools/play/keys.h"
#include "tools/play/module_file.h"
#include "tools/play/play_options.h"
#include "tools/play/playback.h"
#include "tools/play/status_area.h"
#include "tools/play/status_view.h"
#include "tools/play/stop_signals.h"
#include "tools/play/terminal_mode.h"
#include "tools/play/wake_pipe.h"

namespace vorlane {
namespace {

constexpr std::uint32_t redrawMs = 50;  // at most 20 redraws a second

// How one file's play ended. Run turns Next and Previous into the direction of the step through
// the list.
enum class Outcome { Done, Next, Previous, Quit };

// The line a file gets when there is no status area.
std::string FileLine(const std::string& path, const ModuleFacts& facts) {
    // The path goes through PrintableText. A song without durationFrames is shown as endless.
    return PrintableText(path) + ": \"" + facts.title + "\" (" + facts.tracker + "), " +
           std::to_string(facts.channels) + " channels, " +
           (facts.durationFrames ? FormatDuration(*facts.durationFrames, facts.rate) : std::string("endless"));
}

// For --info, each file is loaded as it would be played, at the chosen rate and mode, and its
// facts are printed. A file that fails is reported and the rest are still printed; the exit status
// is 1 if any file failed.
int PrintInfo(const PlayOptions& options, PlayMode mode, const PlayerConsole& console) {
    bool failed = false;
    for (const std::string& path : options.files) {
        const ModuleFileLoad load = LoadModuleFile(path, options.rate, mode);
        if (load.module == nullptr) {
            console.err << "vorlane-play: " << PrintableText(load.error) << "\n";
            failed = true;
            continue;
        }
        console.out << PrintableText(path) << "\n";
        WriteModuleFacts(console.out, load.module->facts);
    }
    return failed ? 1 : 0;
}

// The list of files played in turn, on one device.
class Session {
public:
    Session(const PlayOptions& options, PlayMode mode, const PlayerConsole& console, Playback& playback,
            const WakePipe& wake, const StopSignals& stops, const TerminalMode* terminal)
        : options(options),
          mode(mode),
          console(console),
          playback(playback),
          wake(wake),
          stops(stops),
          terminal(terminal),
          area(console.out) {}

    // Plays the list; false when a file could not be played.
    bool Run() {
        const int count = static_cast<int>(options.files.size());
        // Files that failed to load are marked, so moving back and forth skips them without
        // loading or reporting them again.
        std::vector<bool> unplayable(options.files.size());
        std::unique_ptr<LoadedModule> current;
        bool failed = false;
        int index = 0;
        // step is the direction of the last move, +1 or -1, so a skipped file is passed over in
        // that same direction.
        int step = 1;
        while (index < count) {
            // Previous from the first playable file walks below 0, and play restarts forward from
            // the first file. E.g. with files a (unplayable) and b, p on b steps to a, skips to
            // -1, resets to 0, skips a forward and plays b again.
            if (index < 0) {
                index = 0;
                step = 1;
            }
            const std::string& path = options.files[static_cast<std::size_t>(index)];
            if (unplayable[static_cast<std::size_t>(index)]) {
                index += step;
                continue;
            }
            // Loading happens on every visit, so a file that is returned to is read from its path
            // again.
            ModuleFileLoad load = LoadModuleFile(path, options.rate, mode);
            if (load.module == nullptr) {
                Report(load.error);
                unplayable[static_cast<std::size_t>(index)] = true;
                failed = true;
                index += step;
                continue;
            }
            if (!load.module->notes.empty()) {
                Report(path + ": " + load.module->notes);
            }
            if (terminal == nullptr && !options.quiet) {
                console.out << FileLine(path, load.module->facts) << std::endl;
            }
            // The new song is handed to Playback before the old module is released below, so
            // Playback never holds a song that is gone.
            playback.Play(*load.module->song, load.module->orderStarts, options.loops);
            current = std::move(load.module);  // the song before is no longer played
            const Outcome outcome = PlayCurrent(*current, path, index);
            if (outcome == Outcome::Quit) {
                break;
            }
            step = outcome == Outcome::Previous ? -1 : 1;
            index += step;
        }
        // Stopping here means Playback no longer points into current, which is destroyed when Run
        // returns.
        playback.Stop();
        return !failed;
    }

private:
    // Plays until the song is done, a key moves on or a stop signal arrives.
    Outcome PlayCurrent(const LoadedModule& module, const std::string& path, int index) {
        KeyDecoder keys;
        const bool drawing = terminal != nullptr && !options.quiet;
        // Starting redrawMs in the past makes the first turn draw at once.
        std::uint32_t lastDraw = platform::TickCount() - redrawMs;
        for (;;) {
            if (stops.Received() != 0) {
                return Outcome::Quit;
            }
            // The song's end notifies the wake pipe through onDone, so it ends the poll and is
            // seen here on the next turn.
            if (playback.Done()) {
                return Outcome::Done;
            }
            // Without a wake pipe (ReadEnd below 0), nothing can end the poll at the song's end,
            // so the loop wakes every redrawMs. With a pipe, it may wait without limit unless
            // drawing sets a deadline.
            int timeout = wake.ReadEnd() < 0 ? static_cast<int>(redrawMs) : -1;
            if (drawing) {
                // The unsigned difference stays right when the tick count wraps.
                std::uint32_t since = platform::TickCount() - lastDraw;
                if (since >= redrawMs) {
                    Draw(module, path, index);
                    lastDraw = platform::TickCount();
                    since = 0;
                }
                // E.g. 30 ms after the last draw the wait is 20 ms, so the next redraw comes on
                // time.
                timeout = static_cast<int>(redrawMs - since);
            }
            // poll ignores a negative fd, so without a terminal only the wake pipe is watched.
            pollfd ends[2] = {{wake.ReadEnd(), POLLIN, 0}, {terminal != nullptr ? console.inputFd : -1, POLLIN, 0}};
            // A timeout or a failed or interrupted poll goes round again and rechecks signals, the
            // end and the redraw.
            if (poll(ends, 2, timeout) <= 0) {
                continue;
            }
            if (ends[0].revents != 0) {
                wake.Drain();
            }
            if (ends[1].revents != 0) {
                std::uint8_t bytes[64];
                const ssize_t n = read(console.inputFd, bytes, sizeof bytes);
                // End of file or a lasting read error means the input is gone. EINTR and EAGAIN
                // leave the loop to poll again.
                if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                    return Outcome::Quit;  // the terminal has gone
                }
                // keys lives for the whole song, so its state carries from one read to the next. A
                // key that ends the song returns at once, and any bytes after it are dropped.
                for (ssize_t i = 0; i < n; ++i) {
                    if (const std::optional<Outcome> outcome = Act(keys.Feed(bytes[i]))) {
                        return *outcome;
                    }
                }
            }
        }
    }

    // Does what key asks; the outcome when it ends the song's play.
    std::optional<Outcome> Act(PlayerKey key) {
        switch (key) {
            case PlayerKey::Pause:
                playback.TogglePause();
                break;
            case PlayerKey::PreviousOrder:
                playback.StepOrder(-1);
                break;
            case PlayerKey::NextOrder:
                playback.StepOrder(1);
                break;
            case PlayerKey::Louder:
                playback.ChangeVolume(volumeStep);
                break;
            case PlayerKey::Quieter:
                playback.ChangeVolume(-volumeStep);
                break;
            case PlayerKey::Loop:
                playback.ToggleLooping();
                break;
            case PlayerKey::NextFile:
                return Outcome::Next;
            case PlayerKey::PreviousFile:
                return Outcome::Previous;
            case PlayerKey::Quit:
                return Outcome::Quit;
            case PlayerKey::None:
                break;
        }
        return std::nullopt;
    }

    void Draw(const LoadedModule& module, const std::string& path, int index) {
        StatusInputs inputs;
        inputs.fileName = std::filesystem::path(path).filename().string();
        inputs.fileNumber = index + 1;
        inputs.fileCount = static_cast<int>(options.files.size());
        inputs.facts = module.facts;
        inputs.playback = playback.Status();
        // The row count follows the order the status reports, so it changes as play moves between
        // orders.
        inputs.rowCount = RowCountAtOrder(*module.song, inputs.playback.position.order);
        // terminal is non-null here, since Draw runs only when drawing is set, and drawing
        // requires a terminal.
        area.Draw(StatusLines(inputs), terminal->Width());
    }

    // One line on err, in place of the status area, which comes back at the next redraw.
    void Report(const std::string& line) {
        // Clearing first puts the message where the status lines were, not below or among them.
        area.Clear();
        console.err << "vorlane-play: " << PrintableText(line) << std::endl;
    }

    const PlayOptions& options;
    const PlayMode mode;
    const PlayerConsole& console;
    Playback& playback;
    const WakePipe& wake;
    const StopSignals& stops;
    const TerminalMode* terminal;
    StatusArea area;
};

}  // namespace

int RunPlayer(std::span<const std::string_view> args, const PlayerConsole& console) {
    const ParsedPlayOptions parsed = ParsePlayOptions(args);
    if (!parsed.error.empty()) {
        console.err << "vorlane-play: " << parsed.error << "\n";
        return 2;
    }
    const PlayOptions& options = parsed.options;
    if (options.help) {
        console.out << playUsage;
        return 0;
    }
    const PlayMode mode = options.asDefined ? PlayMode::AsDefined : PlayMode::Tracker;
    if (options.info) {
        return PrintInfo(options, mode, console);
    }

    platform::RunOptions run;
    run.backend = options.headless ? platform::Backend::Headless : platform::Backend::Sdl2;
    platform::SetRunOptions(run);
    const WakePipe wake;
    // wake is declared before playback, so it outlives playback and the callback that captures it.
    Playback playback(options.rate, mode, [&wake] { wake.Notify(); });
    // The stream pulls frames from playback, which must outlive it; the stream is declared later
    // and also reset explicitly below.
    std::unique_ptr<platform::AudioStream> stream = platform::OpenAudioStream(options.rate, playback);
    if (stream == nullptr) {
        console.err << "vorlane-play: no sound device could be opened (--headless plays without one)\n";
        return 1;
    }
    const StopSignals stops(wake);
    std::optional<TerminalMode> terminal;
    if (console.terminal) {
        // Only a terminal console gets a TerminalMode. Otherwise Session receives null and prints
        // one line per file.
        terminal.emplace(console.inputFd, console.outputFd);
    }
    Session session(options, mode, console, playback, wake, stops, terminal ? &*terminal : nullptr);
    const bool allPlayed = session.Run();
    // Closing the stream first ends the device's calls to Fill while playback still exists.
    stream.reset();
    console.out.flush();
    return allPlayed ? 0 : 1;
}

}  // namespace vorlane
