#pragma once
// A millisecond stopwatch over the tick count; readings wrap with it, so take differences.

#include <cstdint>

namespace vorlane {

class TickTimer {
public:
    TickTimer();  // starts the watch
    virtual ~TickTimer();

    // Milliseconds since construction, modulo 2^32.
    std::uint32_t Elapsed() const;

    std::uint32_t startTick;
};

}  // namespace vorlane
