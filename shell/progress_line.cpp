/*
 * Formats and redraws one progress line on stderr, only when stderr is a terminal, at most once
 * every 250 ms except when the job reaches its total.
 */
#include "shell/progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace vorlane {
namespace {

constexpr auto redrawInterval = std::chrono::milliseconds(250);

}  // namespace

std::string ProgressText(const std::string& label, std::int64_t framesDone, std::int64_t totalFrames,
                         double seconds) {
    // A total of zero or less counts as finished and shows 100%.
    const std::int64_t percent = totalFrames > 0 ? framesDone * 100 / totalFrames : 100;
    const double rate = seconds > 0 ? static_cast<double>(framesDone) / seconds : 0.0;
    char text[160];
    // With no time passed or no frame done the rate is unknown, so only the percentage is printed.
    if (rate <= 0) {
        std::snprintf(text, sizeof text, "%s: %lld%%", label.c_str(), static_cast<long long>(percent));
        return text;
    }
    // Example: 1000 frames left at 231 fps is 4.33 s; adding 0.5 and truncating gives 4, printed
    // as 0:04.
    const auto secondsLeft = static_cast<long long>(static_cast<double>(totalFrames - framesDone) / rate + 0.5);
    std::snprintf(text, sizeof text, "%s: %lld%% at %.0f fps, %lld:%02lld left", label.c_str(),
                  static_cast<long long>(percent), rate, secondsLeft / 60, secondsLeft % 60);
    return text;
}

ProgressLine::ProgressLine(std::string label, std::int64_t totalFrames)
    : shown(isatty(STDERR_FILENO) == 1), label(std::move(label)), totalFrames(totalFrames) {}

ProgressLine::~ProgressLine() {
    // A carriage return goes back to the line's start and ESC [K erases it to the end.
    if (shown) std::fputs("\r\033[K", stderr);
}

void ProgressLine::Update(std::int64_t framesDone) {
    if (!shown) return;
    const Clock::time_point now = Clock::now();
    // Reaching the total draws regardless of the interval, so the line always ends showing the
    // finished state.
    if (now - lastDrawn < redrawInterval && framesDone < totalFrames) return;
    lastDrawn = now;
    const double seconds = std::chrono::duration<double>(now - start).count();
    std::fprintf(stderr, "\r\033[K%s", ProgressText(label, framesDone, totalFrames, seconds).c_str());
    std::fflush(stderr);
}

}  // namespace vorlane
