// Tracker mode, tick by tick: small writer-built modules, each showing one effect or behaviour that
// tracker mode adds, played through an engine in tracker mode with the trace writer of xmrender
// --trace watching, and the columns that show the behaviour compared with values derived by hand.
//
// Derivations use: linear periods 7680 - 64 x note - 4 x (finetune >> 3) (C-4, cell note 49, is 4608
// at 8363 Hz); a tick of 880 frames (125 BPM at 44,000 Hz), so C-4 moves 8363 / 44000 x 880 = 167.26
// samples a tick; the trace's voice volume floor(v x 127.5 / 64) for a channel volume v at full
// envelope, fadeout and global volume (64 gives 127, 32 gives 63); the trackers' sine table
// 0, 24, 49, 74, 97, 120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253, 255 ... for vibrato
// (offset (table x depth) >> 5, the first half cycle lowering the pitch: the sounding period rises)
// and tremolo (offset (table x depth) >> 6).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "music/engine.h"
#include "music/xm_loader.h"
#include "tools/xmrender/trace_file.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane {
namespace {

constexpr std::int32_t kRate = 44000;
constexpr int kTickFrames = 880;  // 125 BPM
constexpr std::uint8_t kC4 = 49;
constexpr std::uint8_t kD4 = 51;
constexpr std::uint8_t kEffectE = 0x0E;

struct PlacedCell {
    int row;
    XmCell cell;
};

struct TraceCase {
    const char* name;
    std::uint16_t speed;
    std::vector<PlacedCell> cells;  // one channel; C-4 of instrument 1 on row 0 unless a cell sits there
    int ticks;
    std::string columns;   // trace columns compared, separated by spaces
    std::string expected;  // one line per tick, values separated by spaces
    bool amiga = false;
    std::int8_t finetune = 0;
};

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

// The named columns of a TSV trace, one line per row, values separated by single spaces.
std::string SelectColumns(const std::string& tsv, const std::string& columns) {
    const std::vector<std::string> lines = Split(tsv, '\n');
    const std::vector<std::string> header = Split(lines.at(0), '\t');
    std::vector<std::size_t> picked;
    for (const std::string& name : Split(columns, ' ')) {
        const auto at = std::find(header.begin(), header.end(), name);
        EXPECT_NE(at, header.end()) << "no column " << name;
        picked.push_back(static_cast<std::size_t>(at - header.begin()));
    }
    std::string selected;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = Split(lines[i], '\t');
        for (std::size_t k = 0; k < picked.size(); ++k) {
            selected += (k == 0 ? "" : " ") + fields.at(picked[k]);
        }
        selected += "\n";
    }
    return selected;
}

// The expected text with its whitespace made canonical: lines of values separated by single spaces.
std::string Canonical(const std::string& text) {
    std::string result;
    for (const std::string& line : Split(text, '\n')) {
        std::istringstream words(line);
        std::string word;
        std::string joined;
        while (words >> word) {
            joined += (joined.empty() ? "" : " ") + word;
        }
        if (!joined.empty()) {
            result += joined + "\n";
        }
    }
    return result;
}

XmModule CaseModule(const TraceCase& c) {
    XmSample sample = XmSample::Pcm8(std::vector<std::int8_t>(1000, 40));
    sample.loop = XmLoop::Forward;
    sample.loopStart = 0;
    sample.loopLength = 1000;
    sample.finetune = c.finetune;
    XmModule module = XmModule::OneSample(sample, 16);
    module.flags = c.amiga ? 0 : 1;
    module.defaultSpeed = c.speed;
    module.patterns[0].At(0, 0) = XmCell{kC4, 1, 0, 0, 0};
    for (const PlacedCell& placed : c.cells) {
        module.patterns[0].At(placed.row, 0) = placed.cell;
    }
    return module;
}

std::string TrackerTrace(const XmModule& module, int ticks) {
    const LoadResult loaded = LoadXm(WriteXm(module));
    EXPECT_NE(loaded.song, nullptr);
    if (loaded.song == nullptr) {
        return {};
    }
    std::ostringstream tsv;
    TraceWriter writer(tsv);
    Engine engine(kRate, PlayMode::Tracker);
    engine.SetTickObserver(&writer);
    engine.Start(*loaded.song);
    // Mixed, so that the voices move: each tick of 880 frames runs at the start of its own.
    std::vector<std::int16_t> frames(static_cast<std::size_t>(ticks) * kTickFrames * 2);
    engine.Render(frames);
    return tsv.str();
}

XmCell E(std::uint8_t subCommand, std::uint8_t x, std::uint8_t note = 0, std::uint8_t instrument = 0) {
    return XmCell{note, instrument, 0, kEffectE, static_cast<std::uint8_t>(subCommand << 4 | x)};
}

const TraceCase kCases[] = {
    // E1x: 4 x x off the period on tick 0 only; E10 repeats the last amount.
    {"FinePortamentoUp", 3, {{0, E(0x1, 2, kC4, 1)}, {1, E(0x1, 0)}}, 6, "row tick period",
     "0 0 4600\n 0 1 4600\n 0 2 4600\n 1 0 4592\n 1 1 4592\n 1 2 4592"},
    // E2x: the same downwards, with a memory of its own.
    {"FinePortamentoDown", 3, {{0, E(0x2, 3, kC4, 1)}, {1, E(0x2, 0)}}, 4, "row tick period",
     "0 0 4620\n 0 1 4620\n 0 2 4620\n 1 0 4632"},
    // E31 then a tone portamento towards D-4 (4480) at 4 x 5 = 20 a tick: the period slides
    // 4588, 4568, 4548, 4528, 4508 and sounds at the nearest semitone: 4608, 4544, 4544, 4544, 4480.
    {"Glissando", 6, {{1, E(0x3, 1)}, {2, XmCell{kD4, 0, 0, 0x03, 0x05}}}, 18, "row tick period",
     "0 0 4608\n 0 1 4608\n 0 2 4608\n 0 3 4608\n 0 4 4608\n 0 5 4608\n"
     "1 0 4608\n 1 1 4608\n 1 2 4608\n 1 3 4608\n 1 4 4608\n 1 5 4608\n"
     "2 0 4608\n 2 1 4608\n 2 2 4544\n 2 3 4544\n 2 4 4544\n 2 5 4480"},
    // E42, square vibrato: (255 x 4) >> 5 = 31 every tick; speed 15 moves the phase 0, 15, 30, 45
    // (-19): the first row sounds 4608 + 31, the second, in the negative half, 4608 - 31.
    {"VibratoWaveformSquare", 4,
     {{0, E(0x4, 2, kC4, 1)}, {1, XmCell{0, 0, 0, 0x04, 0xF4}}, {2, XmCell{0, 0, 0, 0x04, 0x00}}}, 9,
     "row tick period",
     "0 0 4608\n 0 1 4608\n 0 2 4608\n 0 3 4608\n"
     "1 0 4639\n 1 1 4639\n 1 2 4639\n 1 3 4639\n 2 0 4577"},
    // E44 keeps the phase when an instrument comes: at row 2 the vibrato goes on from phase -19
    // (table 244, depth 8: 61, negative half: 4608 - 61) instead of starting again from 0.
    {"VibratoPhaseKept", 4,
     {{0, E(0x4, 4, kC4, 1)}, {1, XmCell{0, 0, 0, 0x04, 0xF8}}, {2, XmCell{kC4, 1, 0, 0x04, 0x00}}}, 9,
     "row tick period",
     "0 0 4608\n 0 1 4608\n 0 2 4608\n 0 3 4608\n"
     "1 0 4608\n 1 1 4608\n 1 2 4671\n 1 3 4620\n 2 0 4547"},
    // Without the keep bit the same row starts the phase again: 4608.
    {"VibratoPhaseReset", 4,
     {{0, E(0x4, 0, kC4, 1)}, {1, XmCell{0, 0, 0, 0x04, 0xF8}}, {2, XmCell{kC4, 1, 0, 0x04, 0x00}}}, 9,
     "row tick period",
     "0 0 4608\n 0 1 4608\n 0 2 4608\n 0 3 4608\n"
     "1 0 4608\n 1 1 4608\n 1 2 4671\n 1 3 4620\n 2 0 4608"},
    // E5F: finetune 15 x 16 - 128 = 112 for the row's note: 4608 - 4 x 14 = 4552.
    {"SetFinetune", 2, {{0, E(0x5, 0xF, kC4, 1)}, {1, XmCell{kC4, 0, 0, 0, 0}}}, 3, "row tick period",
     "0 0 4552\n 0 1 4552\n 1 0 4608"},
    // E60 on row 1, E62 on row 2: rows 1 and 2 play three times, then row 3.
    {"PatternLoop", 1, {{1, E(0x6, 0)}, {2, E(0x6, 2)}}, 9, "order row tick",
     "0 0 0\n 0 1 0\n 0 2 0\n 0 1 0\n 0 2 0\n 0 1 0\n 0 2 0\n 0 3 0\n 0 4 0"},
    // E72, square tremolo at depth 4: (255 x 4) >> 6 = 15 on volume 32 from tick 0 on; speed 8 moves
    // the phase 0, 0, 8, 16 over row 1 and 24, 24, -32, -24 over row 2: 47 until the negative half,
    // then 17, that is voice volumes 93 and 33.
    {"TremoloWaveformSquare", 4,
     {{0, E(0x7, 2, kC4, 1)}, {1, XmCell{0, 0, 0x30, 0x07, 0x84}}, {2, XmCell{0, 0, 0, 0x07, 0x00}}}, 12,
     "row tick volume",
     "0 0 127\n 0 1 127\n 0 2 127\n 0 3 127\n 1 0 93\n 1 1 93\n 1 2 93\n 1 3 93\n"
     "2 0 93\n 2 1 93\n 2 2 33\n 2 3 33"},
    // A sine tremolo does not leave its offset behind: speed 8, depth 15 on volume 32 gives phases
    // 0, 0, 8, 16 (offsets 0, 0, 42 held to 32, 63 held to 32): 63, 63, 127, 127; the next row without
    // tremolo is back at 32.
    {"TremoloLeavesNoOffset", 4, {{0, XmCell{kC4, 1, 0x30, 0x07, 0x8F}}, {1, XmCell{0, 0, 0, 0, 0}}}, 5,
     "row tick volume", "0 0 63\n 0 1 63\n 0 2 127\n 0 3 127\n 1 0 63"},
    // E93 at speed 6: the note starts again on tick 3 (167 samples a tick).
    {"Retrigger", 6, {{0, E(0x9, 3, kC4, 1)}}, 6, "tick position", "0 0\n 1 167\n 2 334\n 3 0\n 4 167\n 5 334"},
    // EA4 from volume 32: 36 (voice 71) on tick 0; EA0 adds 4 again on the next row: 40 (79).
    {"FineVolumeSlideUp", 2, {{0, XmCell{kC4, 1, 0x30, kEffectE, 0xA4}}, {1, E(0xA, 0)}}, 4, "row tick volume",
     "0 0 71\n 0 1 71\n 1 0 79\n 1 1 79"},
    // EB8 from 64: 56 (111), then EB0: 48 (95).
    {"FineVolumeSlideDown", 2, {{0, E(0xB, 8, kC4, 1)}, {1, E(0xB, 0)}}, 4, "row tick volume",
     "0 0 111\n 0 1 111\n 1 0 95\n 1 1 95"},
    // EC2: volume 0 from tick 2.
    {"NoteCut", 4, {{0, E(0xC, 2, kC4, 1)}}, 4, "tick volume", "0 127\n 1 127\n 2 0\n 3 0"},
    // ED2: D-4 (4480, 8363 x 2^(1/6) = 9387.15 Hz: 187.74 samples a tick) plays on until tick 2 of
    // row 1, where C-4 starts from position 0.
    {"NoteDelay", 4, {{0, XmCell{kD4, 1, 0, 0, 0}}, {1, E(0xD, 2, kC4, 1)}}, 8, "row tick period position",
     "0 0 4480 0\n 0 1 4480 187\n 0 2 4480 375\n 0 3 4480 563\n"
     "1 0 4480 750\n 1 1 4480 938\n 1 2 4608 0\n 1 3 4608 167"},
    // EE1 at speed 2: row 0 lasts two rows' ticks.
    {"PatternDelay", 2, {{0, E(0xE, 1, kC4, 1)}}, 5, "row tick", "0 0\n 0 1\n 0 2\n 0 3\n 1 0"},
    // K02 without a volume envelope: released, and silent, on tick 2.
    {"KeyOffAtItsTick", 4, {{0, XmCell{kC4, 1, 0, 0x14, 0x02}}}, 4, "tick volenv volume",
     "0 64 127\n 1 64 127\n 2 0 0\n 3 0 0"},
    // Arpeggio 47 at speed 6 plays the row's note, then +7, +4 semitones (the ticks left in the row
    // count 5, 4, ...: 5 mod 3 = 2 takes the low nibble).
    {"ArpeggioOrder", 6, {{0, XmCell{kC4, 1, 0, 0x00, 0x47}}}, 6, "tick period",
     "0 4608\n 1 4160\n 2 4352\n 3 4608\n 4 4160\n 5 4352"},
    // Amiga periods from the format's period table, finetune in sixteenths of a semitone: finetune -1
    // lies halfway between the entries 862 and 856: 1718 at C-4.
    {"AmigaPeriodTable", 2, {}, 1, "period", "1718", true, -1},
};

void PrintTo(const TraceCase& c, std::ostream* out) { *out << c.name; }

class TrackerModeTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TrackerModeTest, TraceMatchesTheHandDerivedOne) {
    const TraceCase& c = GetParam();
    const std::string trace = TrackerTrace(CaseModule(c), c.ticks);
    EXPECT_EQ(SelectColumns(trace, c.columns), Canonical(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Effects, TrackerModeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TraceCase>& info) { return std::string(info.param.name); });

// A full-scale square wave (32 samples at +32767, 32 at -32767, looped) panned hard left at C-3
// (4181.5 Hz: 0.095 samples a frame, so that its own edges move the output by at most 32767 x 0.095 a
// frame), started again by a new note two ticks in, where the wave stands in its negative half.
XmModule RetriggeredSquare() {
    std::vector<std::int16_t> square(64, 32767);
    std::fill(square.begin() + 32, square.end(), std::int16_t{-32767});
    XmSample sample = XmSample::Pcm16(square);
    sample.loop = XmLoop::Forward;
    sample.loopStart = 0;
    sample.loopLength = 64;
    sample.panning = 0;
    XmModule module = XmModule::OneSample(sample, 4);
    module.defaultSpeed = 2;
    module.patterns[0].At(0, 0) = XmCell{37, 1, 0, 0, 0};
    module.patterns[0].At(1, 0) = XmCell{37, 1, 0, 0, 0};
    return module;
}

// The largest change between two consecutive left values of the first four ticks.
int LargestLeftStep(const Song& song, PlayMode mode) {
    Engine engine(kRate, mode);
    engine.Start(song);
    std::vector<std::int16_t> frames(4 * kTickFrames * 2);
    engine.Render(frames);
    int largest = 0;
    for (std::size_t i = 2; i < frames.size(); i += 2) {
        largest = std::max(largest, std::abs(frames[i] - frames[i - 2]));
    }
    return largest;
}

TEST(TrackerFadeOut, ANewNoteFadesTheOldSoundOutInsteadOfJumping) {
    const LoadResult loaded = LoadXm(WriteXm(RetriggeredSquare()));
    ASSERT_NE(loaded.song, nullptr);
    const int tracker = LargestLeftStep(*loaded.song, PlayMode::Tracker);
    const int asDefined = LargestLeftStep(*loaded.song, PlayMode::AsDefined);
    RecordProperty("tracker_largest_step", tracker);
    RecordProperty("as_defined_largest_step", asDefined);
    EXPECT_LE(tracker, 32767 / 8);
    // As defined the voice jumps from the old wave's trough to the new note's crest at once.
    EXPECT_GT(asDefined, 32767 / 2);
}

}  // namespace
}  // namespace vorlane
