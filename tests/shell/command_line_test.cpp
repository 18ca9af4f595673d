/*
 * Checks how ParseCommandLine turns an argument list into an action, run options, kit folders and
 * an error line. The cases cover the defaults, every run option, how --kit pairs with
 * --export-kit, how --video forces headless mode and the fixed clock, help taking precedence, and
 * a table of refusals, each with its exact message.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlane {
namespace {

using Action = CommandLine::Action;

// The list holds only arguments, with no program name: its first element is parsed as an option,
// which is why "extra" is refused.
CommandLine Parse(std::vector<const char*> arguments) { return ParseCommandLine(arguments); }

// No arguments means the SDL2 backend, full screen, frame limit 0, and no screenshot path.
TEST(CommandLine, NoArgumentsIsTheRealThing) {
    const CommandLine parsed = Parse({});
    EXPECT_EQ(parsed.action, Action::Run);
    EXPECT_EQ(parsed.options.backend, platform::Backend::Sdl2);
    EXPECT_FALSE(parsed.options.windowed);
    EXPECT_EQ(parsed.options.frameLimit, 0);
    EXPECT_TRUE(parsed.options.screenshotPath.empty());
}

TEST(CommandLine, EveryOptionLandsInTheRunOptions) {
    const CommandLine parsed = Parse({"--window", "--headless", "--frames", "50", "--screenshot", "a.png",
                                      "--capture-dir", "frames", "--record-audio", "a.wav"});
    ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
    EXPECT_TRUE(parsed.options.windowed);
    EXPECT_EQ(parsed.options.backend, platform::Backend::Headless);
    EXPECT_EQ(parsed.options.frameLimit, 50);
    EXPECT_EQ(parsed.options.screenshotPath, "a.png");
    EXPECT_EQ(parsed.options.captureDir, "frames");
    EXPECT_EQ(parsed.options.recordAudioPath, "a.wav");
}

// --kit sits beside the run options. --force changes only --export-kit and may come before it.
TEST(CommandLine, KitGoesWithEveryRunOptionAndExportIsAnActionOfItsOwn) {
    const CommandLine run = Parse({"--headless", "--kit", "mine", "--frames", "3"});
    ASSERT_EQ(run.action, Action::Run) << run.error;
    EXPECT_EQ(run.kitDir, "mine");
    EXPECT_EQ(run.options.frameLimit, 3);

    const CommandLine plain = Parse({"--export-kit", "out"});
    EXPECT_EQ(plain.action, Action::ExportKit);
    EXPECT_EQ(plain.exportKitDir, "out");
    EXPECT_FALSE(plain.overwriteKit);
    const CommandLine forced = Parse({"--force", "--export-kit", "out"});
    EXPECT_EQ(forced.action, Action::ExportKit);
    EXPECT_TRUE(forced.overwriteKit);
}

TEST(CommandLine, VideoRunsHeadlessOnTheFixedClockForTheSecondsAsked) {
    struct Case {
        std::vector<const char*> arguments;
        const char* path;
        std::int64_t milliseconds;
    };
    // --video sets headless mode and the fixed clock even with --window. --seconds becomes
    // milliseconds: 2.5 gives 2,500, and 0.0004 s (0.4 ms) comes out as 1 rather than 0, which
    // would mean the first pass. 86,400 s, a full day, is still accepted, and an upper-case .MKV
    // extension passes.
    const Case cases[] = {
        {{"--video", "intro.mp4"}, "intro.mp4", 0},  // 0: the music's first pass
        {{"--seconds", "2.5", "--video", "INTRO.MKV"}, "INTRO.MKV", 2500},
        {{"--window", "--video", "a.mkv", "--seconds", "0.0004"}, "a.mkv", 1},
        {{"--video", "a.mp4", "--seconds", "86400"}, "a.mp4", 86'400'000},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = Parse(c.arguments);
        ASSERT_EQ(parsed.action, Action::Run) << parsed.error;
        EXPECT_EQ(parsed.options.backend, platform::Backend::Headless);
        EXPECT_TRUE(parsed.options.fixedClock);
        EXPECT_EQ(parsed.options.videoPath, c.path);
        EXPECT_EQ(parsed.options.videoMilliseconds, c.milliseconds);
    }
    // --fixed-clock also works without --video, as long as --headless is given.
    const CommandLine fixed = Parse({"--headless", "--fixed-clock"});
    ASSERT_EQ(fixed.action, Action::Run) << fixed.error;
    EXPECT_TRUE(fixed.options.fixedClock);
    EXPECT_TRUE(fixed.options.videoPath.empty());
}

TEST(CommandLine, HelpWinsWherever) {
    EXPECT_EQ(Parse({"--help"}).action, Action::ShowHelp);
    // -h wins even when an unknown option follows it.
    EXPECT_EQ(Parse({"--window", "-h", "--bogus"}).action, Action::ShowHelp);
}

TEST(CommandLine, BadArgumentsAreRefusedWithOneLine) {
    struct Case {
        std::vector<const char*> arguments;
        const char* error;
    };
    // An empty value counts as missing. --frames needs a positive whole number that fits, so
    // 99999999999 is refused. --seconds must be a number above 0 and at most a day, so 1e9, nan
    // and 3s all fail. Some options need a partner (--seconds needs --video, --fixed-clock needs
    // --headless, --force needs --export-kit), and --kit with --export-kit is refused.
    const Case cases[] = {
        {{"--bogus"}, "vorlane: unknown option '--bogus' (try --help)"},
        {{"extra"}, "vorlane: unknown option 'extra' (try --help)"},
        {{"--frames"}, "vorlane: --frames needs a value (try --help)"},
        {{"--screenshot", ""}, "vorlane: --screenshot needs a value (try --help)"},
        {{"--frames", "0"}, "vorlane: --frames needs a whole number above 0, not '0'"},
        {{"--frames", "-3"}, "vorlane: --frames needs a whole number above 0, not '-3'"},
        {{"--frames", "12x"}, "vorlane: --frames needs a whole number above 0, not '12x'"},
        {{"--frames", "99999999999"}, "vorlane: --frames needs a whole number above 0, not '99999999999'"},
        {{"--kit"}, "vorlane: --kit needs a value (try --help)"},
        {{"--export-kit", ""}, "vorlane: --export-kit needs a value (try --help)"},
        {{"--force"}, "vorlane: --force goes with --export-kit"},
        {{"--kit", "a", "--export-kit", "b"}, "vorlane: --export-kit writes the built-in files; leave out --kit"},
        {{"--video", "intro.avi"},
         "vorlane: cannot write 'intro.avi': a video file's name must end in .mp4 (H.264 and AAC) or .mkv "
         "(lossless FFV1 and FLAC)"},
        {{"--video"}, "vorlane: --video needs a value (try --help)"},
        {{"--video", "a.mp4", "--seconds", "0"},
         "vorlane: --seconds needs a number of seconds above 0 and at most a day, not '0'"},
        {{"--video", "a.mp4", "--seconds", "-2"},
         "vorlane: --seconds needs a number of seconds above 0 and at most a day, not '-2'"},
        {{"--video", "a.mp4", "--seconds", "1e9"},
         "vorlane: --seconds needs a number of seconds above 0 and at most a day, not '1e9'"},
        {{"--video", "a.mp4", "--seconds", "nan"},
         "vorlane: --seconds needs a number of seconds above 0 and at most a day, not 'nan'"},
        {{"--video", "a.mp4", "--seconds", "3s"},
         "vorlane: --seconds needs a number of seconds above 0 and at most a day, not '3s'"},
        {{"--seconds", "3"}, "vorlane: --seconds needs --video"},
        {{"--fixed-clock"}, "vorlane: --fixed-clock needs --headless"},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = Parse(c.arguments);
        // The expected message is printed on failure so that it names the case; each message must
        // match exactly, with no trailing newline.
        EXPECT_EQ(parsed.action, Action::Refuse) << c.error;
        EXPECT_EQ(parsed.error, c.error);
    }
}

}  // namespace
}  // namespace vorlane
