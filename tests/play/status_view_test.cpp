// The status area's text.

#include "tools/play/status_view.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlane {
namespace {

// One row of the table: a sample peak and the exact 24-character bar it must draw.
struct MeterCase {
    std::int32_t peak;
    std::string bar;
};

class Meter : public testing::TestWithParam<MeterCase> {};

// 48 dB over 24 characters: 2 dB a character; 32768 x 10^(-dB/20) gives the peaks.
TEST_P(Meter, ShowsThePeakOnADecibelScale) { EXPECT_EQ(PeakMeter(GetParam().peak, 24), GetParam().bar); }

// Worked against the scale: 2072 sits near 32768 × 10^(-1.2), so -24 dB leaves 24 dB above the -48
// dB floor, which lights 12 characters. 16422 is near -6 dB, which gives 42 dB and 21 characters.
// 130 sits at the floor and lights none, and so do 1 and 0. 32767 fills the bar just as full scale
// does.
INSTANTIATE_TEST_SUITE_P(Peaks, Meter,
                         testing::Values(MeterCase{0, std::string(24, '.')}, MeterCase{32768, std::string(24, '#')},
                                         MeterCase{32767, std::string(24, '#')},
                                         MeterCase{2072, std::string(12, '#') + std::string(12, '.')},   // -24 dB
                                         MeterCase{130, std::string(0, '#') + std::string(24, '.')},     // -48 dB
                                         MeterCase{16422, std::string(21, '#') + std::string(3, '.')},   // -6 dB
                                         MeterCase{1, std::string(24, '.')}));

// Seconds are cut off, not rounded: 44,099 frames at 44,100 Hz is under one second and stays 0:00.
// Hours appear only from 3,600 s on, so 3,662 s reads 1:01:02 while 3,599 s reads 59:59.
TEST(Duration, IsMinutesAndSecondsThenHours) {
    EXPECT_EQ(FormatDuration(0, 44100), "0:00");
    EXPECT_EQ(FormatDuration(44099, 44100), "0:00");
    EXPECT_EQ(FormatDuration(61 * 44100, 44100), "1:01");
    EXPECT_EQ(FormatDuration(3599 * 48000, 48000), "59:59");
    EXPECT_EQ(FormatDuration((3600 + 62) * 8000, 8000), "1:01:02");
}

TEST(PrintableText, ShowsControlAndHighBytesAsQuestionMarks) {
    // Escape (0x1b), DEL (0x7f) and the byte 0xe9 each become one '?'. The printable text after
    // the escape, "[2J", is kept, so the terminal sees it as plain characters.
    EXPECT_EQ(PrintableText("a\x1b[2Jb\x7f\xe9 c"), "a?[2Jb?? c");
}

TEST(StatusLines, SayWhatPlaysWhereItIsAndTheKeys) {
    StatusInputs inputs;
    inputs.fileName = "song.xm";
    inputs.fileNumber = 2;
    inputs.fileCount = 3;
    inputs.facts.title = "A Title";
    inputs.facts.tracker = "A Tracker";
    inputs.facts.channels = 8;
    inputs.facts.orders = 12;
    inputs.facts.rate = 1000;
    inputs.facts.durationFrames = 125'000;
    // Order 3, pattern 7 and row 21 show in the third line; the row's total comes from rowCount,
    // not from the position.
    inputs.playback.position = SongPosition{3, 7, 21, 2};
    inputs.playback.songFrame = 65'000;
    inputs.playback.pass = 1;
    inputs.playback.passes = 2;
    inputs.playback.paused = true;
    inputs.playback.volume = 85;
    inputs.rowCount = 64;
    const std::vector<std::string> lines = StatusLines(inputs);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "[2/3] song.xm");
    EXPECT_EQ(lines[1], "title: A Title   tracker: A Tracker   channels: 8");
    // The times come from frames over the rate: songFrame 65,000 at 1,000 Hz is 65 s, shown as
    // 1:05, and 125,000 frames is 2:05.
    EXPECT_EQ(lines[2], "order 3/12   pattern 7   row 21/64   1:05 / 2:05   pass 1 of 2   PAUSED");
    EXPECT_EQ(lines[3], "L " + std::string(24, '.') + "  R " + std::string(24, '.') + "   volume 85%");
    EXPECT_EQ(lines[4], "space pause  left/right order  n/p file  +/- volume  l loop  q quit");

    inputs.playback.looping = true;
    inputs.playback.paused = false;
    inputs.facts.durationFrames.reset();
    // With no known duration the total reads --:--. Looping shows "(looping)" in place of "of 2",
    // and PAUSED goes away once paused is false.
    EXPECT_EQ(StatusLines(inputs)[2], "order 3/12   pattern 7   row 21/64   1:05 / --:--   pass 1 (looping)");
}

}  // namespace
}  // namespace vorlane
