#pragma once
// Ctrl-C (SIGINT) turned into a request the program looks at, so that it can stop cleanly.

namespace vorlane {

class InterruptWatch {
public:
    // Catches SIGINT from now on.
    InterruptWatch();
    // Puts back what SIGINT did before.
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Whether SIGINT has arrived since this watch began.
    bool Interrupted() const;
};

}  // namespace vorlane
