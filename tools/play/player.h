#pragma once
// The vorlane-play command: plays module files in turn through the sound device, with a status area
// and keys on a terminal, one line per file elsewhere.

#include <ostream>
#include <span>
#include <string_view>

namespace vorlane {

struct PlayerConsole {
    std::ostream& out;
    std::ostream& err;
    int inputFd = 0;        // where keys come from, on a terminal
    int outputFd = 1;       // the terminal out writes to
    bool terminal = false;  // both are a terminal: status area and keys
};

// Runs `vorlane-play [options] FILE...` (arguments without the program's name). Returns the exit
// status: 0; 1 when a file could not be played or there is no sound device; 2 for a command line
// it cannot use. After a stop signal it returns as after q; EndByStopSignal then ends the process.
int RunPlayer(std::span<const std::string_view> args, const PlayerConsole& console);

}  // namespace vorlane
