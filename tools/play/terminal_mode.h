#pragma once
// The terminal in the player's mode: keys arrive one by one and unechoed, the cursor is hidden. It
// is put back as it was however the program ends: this object's end (q, the end of the list, a stop
// signal), a crash signal (the handler puts it back, then the signal takes its course), and for the
// time the program is stopped by Ctrl-Z.

namespace vorlane {

class TerminalMode {
public:
    // One at a time. Does nothing when input is not a terminal.
    TerminalMode(int inputFd, int outputFd);
    ~TerminalMode();
    TerminalMode(const TerminalMode&) = delete;
    TerminalMode& operator=(const TerminalMode&) = delete;

    // Columns of the output terminal; 80 when it does not say.
    int Width() const;
};

}  // namespace vorlane
