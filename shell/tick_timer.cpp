/*
 * Stopwatch over the platform tick count; unsigned subtraction keeps differences right across a
 * wrap.
 */
#include "shell/tick_timer.h"

#include "platform/clock.h"

namespace vorlane {

TickTimer::TickTimer() : startTick(platform::TickCount()) {}

TickTimer::~TickTimer() = default;

std::uint32_t TickTimer::Elapsed() const { return platform::TickCount() - startTick; }

}  // namespace vorlane
