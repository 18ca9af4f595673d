#include "tools/xmrender/xmrender.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "music/engine.h"
#include "music/mixer.h"
#include "music/voice.h"
#include "platform/wav_writer.h"
#include "tests/music/xmrender_misuses.h"
#include "tools/xmrender/offline_render.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;

struct Wav {
    std::uint32_t rate = 0;
    std::vector<std::int16_t> values;  // left, right, ...
    std::size_t Frames() const { return values.size() / 2; }
};

Wav ReadWav(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), {}};
    Wav wav;
    if (b.size() < 44) return wav;
    wav.rate = b[24] | b[25] << 8 | b[26] << 16 | static_cast<std::uint32_t>(b[27]) << 24;
    for (std::size_t at = 44; at + 1 < b.size(); at += 2) {
        wav.values.push_back(static_cast<std::int16_t>(b[at] | b[at + 1] << 8));
    }
    return wav;
}

// One channel playing a looped sample of one constant value at full volume and centre panning.
XmModule ConstantModule(std::int8_t value) {
    XmSample sample = XmSample::Pcm8(std::vector<std::int8_t>(1000, value));
    sample.loop = XmLoop::Forward;
    sample.loopStart = 0;
    sample.loopLength = 1000;
    sample.volume = 64;
    sample.panning = 128;
    XmModule module = XmModule::OneSample(sample);
    module.patterns[0].At(0, 0) = XmCell{49, 1, 0, 0, 0};
    return module;
}

class XmrenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A parameterised test's name holds a slash: one folder, not a folder inside another.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        folder = fs::temp_directory_path() / ("vorlane_xmrender_" + std::to_string(::getpid()) + "_" + name);
        fs::create_directories(folder);
        output = folder / "out.wav";
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path WriteModule(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        const std::vector<std::string_view> views(args.begin(), args.end());
        return RunXmrender(views, out, err);
    }

    fs::path folder;
    fs::path output;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(XmrenderTest, ConstantSampleSettlesAtTheGainsValueAfterTheRamp) {
    const fs::path in = WriteModule("constant.xm", WriteXm(ConstantModule(64)));
    ASSERT_EQ(Run({in.string(), output.string(), "--seconds", "1", "--as-defined"}), 0) << err.str();
    const Wav wav = ReadWav(output);
    EXPECT_EQ(wav.rate, 44000u);
    ASSERT_EQ(wav.Frames(), 44000u);
    // As defined, full volume at centre panning gives both sides a gain byte of 63; the sample value is
    // 64 x 256. The gain ramps from silence over the first 127 frames.
    const float g = 1.0f / 255.0f;
    const float settled = 16384.0f * (63 * g);
    const auto expected = static_cast<std::int16_t>(std::nearbyint(settled));
    EXPECT_EQ(wav.values[0], 0);
    EXPECT_EQ(wav.values[1], 0);
    for (std::size_t f = 1; f < 127; ++f) {
        ASSERT_GE(wav.values[2 * f], wav.values[2 * f - 2]) << "frame " << f;
        ASSERT_LT(wav.values[2 * f], expected) << "frame " << f;
    }
    for (std::size_t f = 127; f < wav.Frames(); ++f) {
        ASSERT_EQ(wav.values[2 * f], expected) << "frame " << f;
        ASSERT_EQ(wav.values[2 * f + 1], expected) << "frame " << f;
    }
}

// A tick handler that breaks the as-defined mixer on purpose: an infinite ramp step makes the first
// gain change of voice 0 (a looped constant sample) infinite from the ramp's second frame on.
std::unique_ptr<Sample> rampedSample;

void BreakTheRamp(Engine& engine) {
    engine.ramp.invRampLength = std::numeric_limits<float>::infinity();
    Voice& voice = engine.voices[0];
    voice.sample = rampedSample.get();
    voice.step = 1;
    voice.direction = DirectionForward;
    voice.leftVolume = voice.rightVolume = 63;
}

TEST_F(XmrenderTest, RenderStopsBeforeWritingAMixThatIsNotFinite) {
    rampedSample = std::make_unique<Sample>();
    rampedSample->length = rampedSample->loopLength = 1000;
    rampedSample->loopMode = LoopForward;
    rampedSample->bits = 16;
    rampedSample->data = std::make_unique<std::int16_t[]>(1000 + sampleDataPadding);
    std::fill_n(rampedSample->data.get(), 1000 + sampleDataPadding, std::int16_t{1000});
    Song song;
    song.tickHandler = BreakTheRamp;
    song.defaultSpeed = 6;
    song.defaultBpm = 125;
    song.channelCount = 1;
    platform::WavWriter wav;
    ASSERT_TRUE(wav.Open(output.string(), 44000));
    const RenderOutcome outcome = RenderSong(song, 44000, 44000, false, wav, PlayMode::AsDefined);
    EXPECT_TRUE(wav.Close());
    EXPECT_EQ(outcome.nonFiniteFrame, 1);
    EXPECT_EQ(outcome.frames, 0);
    EXPECT_EQ(ReadWav(output).Frames(), 0u);
}

struct LoopCase {
    const char* name;
    std::int32_t rate;
    std::size_t frames;
};

class XmrenderLoopTest : public XmrenderTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(XmrenderLoopTest, StopsWhereTheSongFirstComesBack) {
    const LoopCase c = GetParam();
    XmModule module = ConstantModule(20);
    const std::string name = c.name;
    if (name == "jump") {
        // Order 0 then 1; pattern 1 jumps back to order 0 from its fourth row.
        XmPattern& second = module.AddPattern(16);
        second.At(3, 0) = XmCell{0, 0, 0, 0x0B, 0x00};
        module.orders = {0, 1};
    } else if (name == "restart") {
        // Orders 0, 1, 1 and restart position 1: the end goes back to order 1, played before.
        module.AddPattern(8);
        module.orders = {0, 1, 1};
        module.restartPosition = 1;
    }
    const fs::path in = WriteModule("song.xm", WriteXm(module));
    ASSERT_EQ(Run({in.string(), output.string(), "--rate", std::to_string(c.rate)}), 0) << err.str();
    EXPECT_EQ(ReadWav(output).Frames(), c.frames);
    EXPECT_NE(out.str().find("comes back"), std::string::npos) << out.str();
}

// Speed 6 at 125 BPM: 6 ticks of rate x 5 / 250 frames per row.
INSTANTIATE_TEST_SUITE_P(Songs, XmrenderLoopTest,
                         ::testing::Values(LoopCase{"end", 44000, 64 * 6 * 880},
                                           LoopCase{"end", 22050, 64 * 6 * 441},
                                           LoopCase{"jump", 44000, (64 + 4) * 6 * 880},
                                           LoopCase{"restart", 44000, (64 + 8 + 8) * 6 * 880}),
                         [](const auto& info) {
                             return std::string(info.param.name) + "_" + std::to_string(info.param.rate);
                         });

// A file cut inside its last sample still plays, the missing bytes read as zeros; the one line on
// stderr says how many bytes are missing and from where.
TEST_F(XmrenderTest, FileCutInsideItsLastSampleRendersAndSaysWhatIsMissing) {
    const std::vector<std::uint8_t> good = WriteXm(ConstantModule(10));
    // The module header (336 bytes), the pattern (9 + 66), the instrument (263) and its sample
    // header (40) come first; the 1000 bytes of sample data end the file.
    ASSERT_EQ(good.size(), 336u + 9 + 66 + 263 + 40 + 1000);
    const std::size_t kept = good.size() / 2;
    const fs::path in = WriteModule("cut.xm", std::vector<std::uint8_t>(good.begin(), good.begin() + kept));
    ASSERT_EQ(Run({in.string(), output.string()}), 0) << err.str();
    const std::string message = err.str();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_EQ(message.rfind("xmrender: " + in.string() + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(std::to_string(good.size() - kept) + " bytes missing"), std::string::npos) << message;
    EXPECT_NE(message.find("sample 1 of instrument 1"), std::string::npos) << message;
    // The whole song up to where it comes back: 64 rows of speed 6 at 125 BPM.
    const Wav wav = ReadWav(output);
    EXPECT_EQ(wav.Frames(), 64u * 6 * 880);
    // The sample's first bytes are there: the note sounds.
    EXPECT_TRUE(std::any_of(wav.values.begin(), wav.values.end(), [](std::int16_t value) { return value != 0; }));
}

// A file that ends before its last instrument plays the instruments it has; one line says which
// are missing and what the song leaves out.
TEST_F(XmrenderTest, FileEndingBeforeAnInstrumentRendersAndSaysWhatIsMissingInOneLine) {
    XmModule module = ConstantModule(10);
    module.channelCount = 34;
    module.patterns[0] = XmPattern(64, 34);
    module.patterns[0].At(0, 0) = XmCell{49, 1, 0, 0, 0};
    const std::vector<std::uint8_t> whole = WriteXm(module);
    module.instruments.push_back(XmInstrument::WithSample(XmSample::Pcm8({1, 2, 3})));
    const fs::path in = WriteModule("cut.xm", [&] {
        std::vector<std::uint8_t> bytes = WriteXm(module);
        bytes.resize(whole.size());
        return bytes;
    }());
    for (const bool asDefined : {false, true}) {
        std::vector<std::string> args{in.string(), output.string(), "--seconds", "1"};
        if (asDefined) args.push_back("--as-defined");
        ASSERT_EQ(Run(args), 0) << err.str();
        EXPECT_EQ(err.str(), "xmrender: " + in.string() +
                                 ": the file ends early: instrument 2 of 2 missing; left out: channels 33 to 34\n");
        const Wav wav = ReadWav(output);
        EXPECT_EQ(wav.Frames(), 44000u);
        EXPECT_TRUE(std::any_of(wav.values.begin(), wav.values.end(), [](std::int16_t value) { return value != 0; }));
    }
}

// A module of version 1.03 renders as a tracker plays it: exactly as its twin written as 1.04.
TEST_F(XmrenderTest, OlderVersionRendersAsItsTwin) {
    XmModule module = ConstantModule(40);
    module.patterns[0].At(16, 0) = XmCell{61, 1, 0x30, 0, 0};
    const fs::path twin = WriteModule("twin.xm", WriteXm(module));
    module.version = 0x0103;
    const fs::path older = WriteModule("older.xm", WriteXm(module));
    ASSERT_EQ(Run({twin.string(), output.string()}), 0) << err.str();
    const Wav expected = ReadWav(output);
    ASSERT_EQ(Run({older.string(), output.string()}), 0) << err.str();
    EXPECT_EQ(ReadWav(output).values, expected.values);
    EXPECT_EQ(err.str(), "");
    // The intro's reading knows only the current layout: it finds no sample in the older file.
    fs::remove(output);
    EXPECT_EQ(Run({older.string(), output.string(), "--as-defined"}), 1);
    EXPECT_EQ(err.str(), "xmrender: " + older.string() +
                             " has nothing to play as the intro reads it; without --as-defined it is read as the "
                             "trackers read it\n");
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(XmrenderTest, InfoPrintsTheModulesFactsWithoutRendering) {
    XmModule module = ConstantModule(10);
    module.name = "Constant";
    module.trackerName = "FastTracker v2.00";
    module.orders = {0, 0};
    const fs::path in = WriteModule("info.xm", WriteXm(module));
    ASSERT_EQ(Run({"--info", in.string()}), 0) << err.str();
    // Two orders of 64 rows, 6 ticks of 880 frames at 44,000 Hz: 675,840 frames, 15.36 s.
    EXPECT_EQ(out.str(),
              "  title: Constant\n  tracker: FastTracker v2.00\n  channels: 1\n  patterns: 1\n  instruments: 1\n"
              "  song length: 2 orders\n  duration: 0:15 (675840 frames at 44000 Hz)\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);  // the module alone
    EXPECT_EQ(Run({"--info", in.string(), output.string()}), 1);
    EXPECT_NE(err.str().find("--info expects one input module"), std::string::npos) << err.str();
}

TEST_F(XmrenderTest, SecondsAndRateSetTheLength) {
    const fs::path in = WriteModule("constant.xm", WriteXm(ConstantModule(10)));
    ASSERT_EQ(Run({"--rate", "22050", in.string(), "--seconds", "0.5", output.string()}), 0);
    const Wav wav = ReadWav(output);
    EXPECT_EQ(wav.rate, 22050u);
    EXPECT_EQ(wav.Frames(), 11025u);
}

TEST_F(XmrenderTest, TraceHasALineForEveryTickOfEveryChannel) {
    XmModule module = ConstantModule(64);
    module.channelCount = 2;
    module.patterns[0] = XmPattern(64, 2);
    module.patterns[0].At(0, 0) = XmCell{49, 1, 0, 0, 0};
    module.patterns[0].At(0, 1) = XmCell{49, 1, 0, 0, 0};
    const fs::path in = WriteModule("two.xm", WriteXm(module));
    const fs::path trace = folder / "trace.tsv";
    // 0.1 s at 44,000 Hz: five ticks of 880 frames.
    ASSERT_EQ(Run({in.string(), output.string(), "--seconds", "0.1", "--trace", trace.string()}), 0) << err.str();
    std::ifstream file(trace);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 1u + 5 * 2);
    EXPECT_EQ(lines[0].rfind("order\tpattern\trow\ttick\tchannel\tnote\tinstrument\t", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("0\t0\t0\t0\t0\t49\t1\t00\t00\t00\t4608\t8363\t", 0), 0u) << lines[1];
    EXPECT_EQ(lines[10].rfind("0\t0\t0\t4\t1\t49\t1\t", 0), 0u) << lines[10];
}

TEST_F(XmrenderTest, TrackerIsTheDefaultAndAsDefinedSelectsTheIntrosEngine) {
    XmModule module = ConstantModule(64);
    module.patterns[0].At(0, 0) = XmCell{49, 1, 0, 0x0E, 0xC1};  // note cut on tick 1: tracker mode only
    const fs::path in = WriteModule("cut.xm", WriteXm(module));
    ASSERT_EQ(Run({in.string(), output.string(), "--seconds", "0.1"}), 0) << err.str();
    const Wav tracker = ReadWav(output);
    ASSERT_EQ(Run({in.string(), output.string(), "--seconds", "0.1", "--as-defined"}), 0) << err.str();
    const Wav asDefined = ReadWav(output);
    ASSERT_EQ(tracker.Frames(), 4400u);
    ASSERT_EQ(asDefined.Frames(), 4400u);
    EXPECT_EQ(tracker.values[2 * 3000], 0);
    EXPECT_NE(asDefined.values[2 * 3000], 0);
}

TEST_F(XmrenderTest, HelpDescribesTheCommand) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out.str().find("xmrender IN.xm OUT.wav"), std::string::npos);
    EXPECT_TRUE(err.str().empty());
}

class XmrenderMisuseTest : public XmrenderTest, public ::testing::WithParamInterface<test::XmrenderMisuse> {};

TEST_P(XmrenderMisuseTest, FailsWithOneLineAndNoOutput) {
    const test::MisuseRun run = GetParam().prepare(folder);
    EXPECT_EQ(Run(run.args), 1);
    const std::string message = err.str();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_EQ(message.rfind("xmrender: ", 0), 0u) << message;
    EXPECT_NE(message.find(GetParam().expected), std::string::npos) << message;
    EXPECT_EQ(out.str(), "");
    if (fs::is_directory(run.output)) {
        EXPECT_TRUE(fs::is_empty(run.output));  // left as it was
    } else {
        EXPECT_FALSE(fs::exists(run.output));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, XmrenderMisuseTest, ::testing::ValuesIn(test::xmrenderMisuses),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlane
