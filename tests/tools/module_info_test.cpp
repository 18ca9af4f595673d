// A module's facts: the names as the file stores them, the counts, the duration derived by hand.

#include "tools/module_info/module_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "music/xm_loader.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane {
namespace {

// orders patterns of 4 rows at speed 6 and 125 BPM: 6 ticks of 882 frames a row at 44,100 Hz.
XmModule Module(int orders) {
    XmModule module = XmModule::OneSample(XmSample::Pcm8({0, 50, 100, 50}), 4);
    module.channelCount = 3;
    // Replaced by a pattern of 4 rows across 3 channels, matching channelCount.
    module.patterns[0] = XmPattern(4, 3);
    // Every order plays pattern 0.
    module.orders.assign(static_cast<std::size_t>(orders), 0);
    // A second, identical instrument, so the instrument count reads 2 while the pattern count
    // stays 1.
    module.instruments.push_back(module.instruments[0]);
    return module;
}

ModuleFacts Facts(const XmModule& module) {
    const std::vector<std::uint8_t> bytes = WriteXm(module);
    // Loading the written bytes back means the facts come from the module as the file stores it.
    const std::unique_ptr<Song> song = LoadXm(bytes).song;
    return ReadModuleFacts(bytes, *song, 44100, PlayMode::Tracker);
}

TEST(ModuleFacts, CountsAndDurationOfTheSong) {
    const ModuleFacts facts = Facts(Module(5));
    EXPECT_EQ(facts.channels, 3);
    EXPECT_EQ(facts.patterns, 1);
    EXPECT_EQ(facts.instruments, 2);
    EXPECT_EQ(facts.orders, 5);
    EXPECT_EQ(facts.rate, 44100);
    // 882 frames a tick is 44100 x 2.5 / 125, so 5 x 4 x 6 x 882 = 105,840 frames.
    EXPECT_EQ(facts.durationFrames, 5 * 4 * 6 * 882);  // comes back to order 0 row 0
}

TEST(ModuleFacts, ASongThatNeverComesBackWithinTheHourIsEndless) {
    XmModule module = Module(1);
    module.defaultBpm = 32;
    module.defaultSpeed = 31;
    // 256 rows of 31 ticks of 44100 x 5 / 64 frames: 10.3 minutes an order, 72 minutes in all.
    module.patterns[0] = XmPattern(256, 3);
    module.orders.assign(7, 0);
    // Seven orders of about 10.3 minutes each run past an hour without returning to the start, so
    // no duration is given.
    EXPECT_FALSE(Facts(module).durationFrames.has_value());
}

struct NameCase {
    std::string stored;
    std::string shown;
};

class Names : public testing::TestWithParam<NameCase> {};

TEST_P(Names, AreShownAsPrintableTextUpToTheirEnd) {
    XmModule module = Module(1);
    module.name = GetParam().stored;
    module.trackerName = GetParam().stored;
    const ModuleFacts facts = Facts(module);
    EXPECT_EQ(facts.title, GetParam().shown);
    EXPECT_EQ(facts.tracker, GetParam().shown);
}

// Trailing spaces are dropped, text is cut at the first zero byte, bytes outside printable ASCII
// become '?', and an empty name stays empty.
INSTANTIATE_TEST_SUITE_P(Stored, Names,
                         testing::Values(NameCase{"Plain Title", "Plain Title"},
                                         NameCase{"Padded      ", "Padded"},
                                         NameCase{"twenty characters!!!", "twenty characters!!!"},
                                         NameCase{std::string("cut\0after", 9), "cut"},
                                         NameCase{"esc\x1b[2J\xff", "esc?[2J?"}, NameCase{"", ""}));

TEST(ModuleFacts, PrintedOneFactALine) {
    ModuleFacts facts;
    facts.title = "T";
    facts.tracker = "FT2";
    facts.channels = 4;
    facts.patterns = 3;
    facts.instruments = 2;
    facts.orders = 9;
    facts.rate = 1000;
    // 61,500 frames at 1000 Hz is 61.5 s, printed as 1:01, so the seconds round down.
    facts.durationFrames = 61'500;
    std::ostringstream out;
    WriteModuleFacts(out, facts);
    EXPECT_EQ(out.str(),
              "  title: T\n  tracker: FT2\n  channels: 4\n  patterns: 3\n  instruments: 2\n"
              "  song length: 9 orders\n  duration: 1:01 (61500 frames at 1000 Hz)\n");
}

}  // namespace
}  // namespace vorlane
