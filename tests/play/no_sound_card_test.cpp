// vorlane-play where no sound card can be opened: one line that says so and how to play without
// one, exit status 1, and nothing of ALSA's own complaints. SDL is made to use ALSA with an empty
// configuration, in which ALSA finds no device on any machine and says so on stderr unless it is
// silenced.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/play/play_fixture.h"

namespace vorlane {
namespace {

TEST(NoSoundCard, OneLineAndStatusOne) {
    const test::FixtureFile module{"no-card.xm", test::FixtureModule()};
    const test::FixtureFile emptyAlsaConfig{"empty-alsa.conf", {}};
    const std::string command = "SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH='" + emptyAlsaConfig.path + "' '" +
                                VORLANE_PLAY + "' '" + module.path + "' 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string err;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        err.append(buffer, n);
    }
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(err, "vorlane-play: no sound device could be opened (--headless plays without one)\n");
}

}  // namespace
}  // namespace vorlane
