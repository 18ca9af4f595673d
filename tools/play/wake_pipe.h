#pragma once
// A pipe the player's loop sleeps on: a signal handler or the sound thread writes a byte to it, so
// that the loop wakes at once without polling.

namespace vorlane {

class WakePipe {
public:
    WakePipe();
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    // The end to poll for reading; -1 when the pipe could not be made (the loop then wakes by time).
    int ReadEnd() const { return readEnd; }
    // Wakes the loop; safe in a signal handler and on any thread, never blocks.
    void Notify() const;
    // Empties the pipe after a wake.
    void Drain() const;

private:
    int readEnd = -1;
    int writeEnd = -1;
};

}  // namespace vorlane
