// vorlane-play without a terminal: one line per file, a line for each file it cannot play, and the
// exit status; usage errors; --info. The headless device plays by a clock that moves on whenever it
// is slept on, so the songs play as fast as the machine renders them.

#include "tools/play/player.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "music/xm_loader.h"
#include "platform/manual_clock.h"
#include "tests/play/play_fixture.h"

namespace vorlane {
namespace {

// Holds one run of the player: status stays -1 unless RunPlayer returns, and out and err hold what
// it wrote to each stream, split into lines.
struct PlayerRun {
    int status = -1;
    std::vector<std::string> out;
    std::vector<std::string> err;
};

// Splits at each newline with getline, so a closing newline adds no empty line: "a\nb\n" gives
// {"a", "b"}, and empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Runs the player as a command line would, but with string streams as its console so every line it
// writes can be compared.
PlayerRun Play(std::vector<std::string_view> args) {
    platform::ManualClock clock;
    // The manual clock is in place for as long as useClock lives, which covers the whole of
    // RunPlayer, so headless playback never waits on real time.
    const platform::ScopedClockSource useClock(clock);
    std::ostringstream out;
    std::ostringstream err;
    const PlayerConsole console{out, err, -1, -1, false};
    PlayerRun run;
    run.status = RunPlayer(args, console);
    run.out = Lines(out.str());
    run.err = Lines(err.str());
    return run;
}

// The fixture with an instrument that holds no sample.
std::vector<std::uint8_t> SilentModule() {
    // The patterns still play notes on instrument 1; only the sample data is gone, which the
    // player must report as a file it cannot play.
    XmModule module = test::FixtureXm();
    module.instruments[0].samples.clear();
    return WriteXm(module);
}

class PlayRun : public testing::Test {
protected:
    // first has 2 orders and second has 3, each of 4 rows; notXm is 400 bytes of 'x'; missing
    // names a file that is never written.
    test::FixtureFile first{"first.xm", test::FixtureModule({.title = "First Song"})};
    test::FixtureFile second{"second.xm", test::FixtureModule({.title = "Second Song", .orders = 3})};
    test::FixtureFile notXm{"not-xm.xm", std::vector<std::uint8_t>(400, 'x')};
    test::FixtureFile silent{"silent.xm", SilentModule()};
    std::string missing = first.path + ".missing";
};

// Durations are whole seconds, cut down rather than rounded: a row lasts 6 ticks of 5/250 s, or
// 0.12 s, so first's 8 rows are 0.96 s and print 0:00, and second's 12 rows are 1.44 s and print
// 0:01.
TEST_F(PlayRun, PlaysEachFileOnceWithOneLineEach) {
    const PlayerRun run = Play({"--headless", first.path, second.path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, (std::vector<std::string>{
                           first.path + ": \"First Song\" (Fixture Tracker), 2 channels, 0:00",
                           second.path + ": \"Second Song\" (Fixture Tracker), 2 channels, 0:01",
                       }));
    EXPECT_TRUE(run.err.empty());
}

// One file that fails makes the status 1, yet the files after it still play; each failure gets its
// own err line, in the order the files were given.
TEST_F(PlayRun, AFileThatCannotBePlayedGetsItsLineAndTheOthersPlay) {
    const PlayerRun run = Play({"--headless", first.path, missing, notXm.path, silent.path, second.path});
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.out.size(), 2u);
    // rfind with a start of 0 returns 0 only when the line begins with the prefix, so only the
    // start of each line is checked, not its duration.
    EXPECT_EQ(run.out[0].rfind(first.path + ": ", 0), 0u);
    EXPECT_EQ(run.out[1].rfind(second.path + ": ", 0), 0u);
    EXPECT_EQ(run.err, (std::vector<std::string>{
                           "vorlane-play: " + missing + ": no such file",
                           "vorlane-play: " + notXm.path + ": " + LoadErrorText(LoadError::NotXm),
                           "vorlane-play: " + silent.path + ": nothing to play: no instrument holds sample data",
                       }));
}

// --quiet holds back the per-file lines even over two passes, but the missing file's error still
// reaches err and still sets status 1.
TEST_F(PlayRun, QuietPrintsNothingButWhatFails) {
    const PlayerRun run = Play({"--headless", "--quiet", "--loop", "2", first.path, missing});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(run.err.size(), 1u);
}

// 1000 Hz is the lowest rate --rate accepts, and --info still reports the missing file on err with
// status 1 while printing the other file's facts.
TEST_F(PlayRun, InfoPrintsEachFilesFactsWithoutPlaying) {
    const PlayerRun run = Play({"--info", "--rate", "1000", second.path, missing});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, (std::vector<std::string>{
                           second.path,
                           "  title: Second Song",
                           "  tracker: Fixture Tracker",
                           "  channels: 2",
                           "  patterns: 3",
                           "  instruments: 1",
                           "  song length: 3 orders",
                           // 12 rows of 6 ticks of 1000 x 5 / 250 frames
                           "  duration: 0:01 (1440 frames at 1000 Hz)",
                       }));
    EXPECT_EQ(run.err, std::vector<std::string>{"vorlane-play: " + missing + ": no such file"});
}

// error is the text that follows "vorlane-play: " on the single err line.
struct UsageCase {
    std::vector<std::string_view> args;
    std::string error;
};

class Usage : public testing::TestWithParam<UsageCase> {};

// Any usage error gives status 2, nothing on out and exactly one err line; since no "no such file"
// line appears, a.xm is never opened.
TEST_P(Usage, ErrorsGetOneLineAndStatusTwo) {
    const PlayerRun run = Play(GetParam().args);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(run.err, std::vector<std::string>{"vorlane-play: " + GetParam().error});
}

// An option after the file is still read as an option; 999 falls below the 1000 floor, "44.1k" is
// no whole number, and -1 is below --loop's 0.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, Usage,
    testing::Values(UsageCase{{}, "no module to play (see --help)"},
                    UsageCase{{"--headless"}, "no module to play (see --help)"},
                    UsageCase{{"--bogus", "a.xm"}, "unknown option '--bogus' (see --help)"},
                    UsageCase{{"a.xm", "--rate"}, "--rate needs a value"},
                    UsageCase{{"--rate", "999", "a.xm"}, "--rate needs a whole number from 1000 to 192000, not '999'"},
                    UsageCase{{"--rate", "44.1k", "a.xm"},
                              "--rate needs a whole number from 1000 to 192000, not '44.1k'"},
                    UsageCase{{"--loop", "-1", "a.xm"},
                              "--loop needs a whole number from 0 (for ever) to 1000000, not '-1'"}));

// --help needs no module, unlike the empty command line, which is a usage error with status 2.
TEST(PlayHelp, PrintsTheUsageAndSucceeds) {
    const PlayerRun run = Play({"--help"});
    EXPECT_EQ(run.status, 0);
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out[0], "usage: vorlane-play [options] FILE...");
}

}  // namespace
}  // namespace vorlane
