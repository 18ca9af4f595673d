/*
 * Wraps a nonblocking, close-on-exec pipe. Notify writes one byte, the loop polls the read end,
 * and Drain reads until the pipe is empty, so many wakes collapse into one.
 */
#include "tools/play/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

namespace vorlane {

WakePipe::WakePipe() {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
        readEnd = ends[0];
        writeEnd = ends[1];
    }
}

WakePipe::~WakePipe() {
    if (readEnd >= 0) {
        close(readEnd);
        close(writeEnd);
    }
}

void WakePipe::Notify() const {
    if (writeEnd >= 0) {
        const char byte = 1;
        // A full pipe already holds a wake.
        [[maybe_unused]] const ssize_t written = write(writeEnd, &byte, 1);
    }
}

void WakePipe::Drain() const {
    char bytes[64];
    while (readEnd >= 0 && read(readEnd, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace vorlane
