#pragma once
// One line on stderr that a long job keeps rewriting: how far it is, how fast it goes in frames
// per second, and the time left. Shown only when stderr is a terminal; otherwise it says nothing.

#include <chrono>
#include <cstdint>
#include <string>

namespace vorlane {

class ProgressLine {
public:
    // totalFrames is the length of the job; label starts the line.
    ProgressLine(std::string label, std::int64_t totalFrames);
    // Wipes the line, so that whatever follows starts on a clean one.
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // framesDone of the total are done; the line is redrawn at most a few times a second.
    void Update(std::int64_t framesDone);

private:
    using Clock = std::chrono::steady_clock;

    bool shown;
    std::string label;
    std::int64_t totalFrames;
    Clock::time_point start = Clock::now();
    Clock::time_point lastDrawn{};
};

// The line for framesDone of totalFrames after seconds of real time, e.g.
// "intro.mp4: 42% at 231 fps, 0:35 left".
std::string ProgressText(const std::string& label, std::int64_t framesDone, std::int64_t totalFrames,
                         double seconds);

}  // namespace vorlane
