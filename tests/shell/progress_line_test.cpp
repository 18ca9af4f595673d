// The progress line's text: how far, how fast, how long still, from frames and real seconds.

#include "shell/progress_line.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(ProgressLine, TextShowsPercentRateAndTimeLeft) {
    struct Case {
        std::int64_t done;
        std::int64_t total;
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, 5119, 0.0, "intro.mp4: 0%"},
        {1000, 5119, 4.0, "intro.mp4: 19% at 250 fps, 0:16 left"},    // 4,119 frames at 250 fps: 16.5 s
        {2560, 5119, 10.0, "intro.mp4: 50% at 256 fps, 0:10 left"},   // 9.996 s
        {100, 28572, 1.0, "intro.mp4: 0% at 100 fps, 4:45 left"},     // 284.72 s
        {5119, 5119, 20.5, "intro.mp4: 100% at 250 fps, 0:00 left"},  // 249.7 fps
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressText("intro.mp4", c.done, c.total, c.seconds), c.text);
}

}  // namespace
}  // namespace vorlane
