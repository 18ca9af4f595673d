#pragma once
// The signals that ask the player to end (SIGINT, SIGTERM, SIGHUP): while a StopSignals lives they
// only note themselves and wake the loop, which then ends the way q does, terminal put back.

#include "tools/play/wake_pipe.h"

namespace vorlane {

class StopSignals {
public:
    // One at a time; the handlers found before come back at its end.
    explicit StopSignals(const WakePipe& wake);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that asked to end; 0 for none.
    int Received() const;
};

// Ends the process by the stop signal the last StopSignals received, as that signal's default action
// would; returns when there was none. The program's last step, so that its parent sees how it ended.
void EndByStopSignal();

}  // namespace vorlane
