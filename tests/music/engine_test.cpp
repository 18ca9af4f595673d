// The engine as a library: the frames a render gives do not depend on how the calls split them,
// engines share nothing (two at once on two threads, one song in two engines), and the song's end,
// a seek and the position are where the song's rows put them, counted by hand.

#include "music/engine.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <latch>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "music/xm_loader.h"
#include "platform/wav_writer.h"
#include "tools/xmrender/offline_render.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane {
namespace {

// Speed 6 at 125 BPM: a tick is rate x 5 / 250 frames, a row six of them.
constexpr std::int64_t RowFrames(std::int32_t rate) { return 6 * (rate * 5 / 250); }

std::unique_ptr<Song> Load(const XmModule& module) {
    LoadResult loaded = LoadXm(WriteXm(module));
    EXPECT_NE(loaded.song, nullptr) << LoadErrorText(loaded.error);
    return std::move(loaded.song);
}

std::vector<std::int8_t> Saw(int length) {
    std::vector<std::int8_t> values(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        values[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(i * 256 / length - 128);
    }
    return values;
}

// Four channels of a looped saw and a ping-pong 16-bit sample under a volume envelope, with
// vibrato, tone portamento, arpeggio, slides, panning, and tempo and speed changes that move the
// ticks against the blocks.
XmModule EffectsModule() {
    XmSample saw = XmSample::Pcm8(Saw(120));
    saw.loop = XmLoop::Forward;
    saw.loopStart = 20;
    saw.loopLength = 100;
    std::vector<std::int16_t> steps(200);
    for (int i = 0; i < 200; ++i) {
        steps[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((i % 40) * 1500 - 30000);
    }
    XmSample pingPong = XmSample::Pcm16(steps);
    pingPong.loop = XmLoop::PingPong;
    pingPong.loopStart = 50;
    pingPong.loopLength = 150;
    XmInstrument enveloped = XmInstrument::WithSample(pingPong);
    enveloped.volumeEnvelope.points = {{0, 0}, {3, 64}, {12, 30}, {30, 10}};
    enveloped.volumeEnvelope.type = kEnvelopeOn | kEnvelopeSustain;
    enveloped.volumeEnvelope.sustain = 2;
    enveloped.fadeout = 2000;

    XmModule module;
    module.channelCount = 4;
    module.instruments = {XmInstrument::WithSample(saw), enveloped};
    XmPattern& a = module.AddPattern(16);
    a.At(0, 0) = XmCell{49, 1, 0, 0x04, 0x38};
    a.At(0, 1) = XmCell{37, 2, 0, 0x08, 0x30};
    a.At(0, 2) = XmCell{61, 1, 0x30, 0x00, 0x47};
    a.At(2, 3) = XmCell{44, 2, 0, 0x0F, 0x8B};  // 139 BPM
    a.At(4, 0) = XmCell{56, 1, 0, 0x03, 0x08};
    a.At(6, 1) = XmCell{kXmKeyOff, 0, 0, 0, 0};
    a.At(8, 2) = XmCell{0, 0, 0, 0x0A, 0x04};
    a.At(9, 3) = XmCell{0, 0, 0, 0x0F, 0x04};  // speed 4
    a.At(12, 0) = XmCell{0, 0, 0, 0x0A, 0x20};
    XmPattern& b = module.AddPattern(12);
    b.At(0, 0) = XmCell{25, 2, 0x40, 0x0F, 0x61};  // 97 BPM
    b.At(0, 3) = XmCell{73, 1, 0x20, 0x01, 0x06};
    b.At(5, 1) = XmCell{49, 1, 0, 0x0E, 0x92};
    b.At(7, 2) = XmCell{30, 2, 0, 0x0E, 0xC3};
    module.orders = {0, 1, 0};
    return module;
}

// Eight channels of a full-scale square at full volume: their sum goes past 16 bits, so the
// conversion clips.
XmModule LoudModule() {
    std::vector<std::int8_t> square(64);
    for (int i = 0; i < 64; ++i) square[static_cast<std::size_t>(i)] = i < 32 ? 127 : -128;
    XmSample sample = XmSample::Pcm8(square);
    sample.loop = XmLoop::Forward;
    sample.loopLength = 64;
    XmModule module = XmModule::OneSample(sample, 32);
    module.channelCount = 8;
    module.patterns.clear();
    XmPattern& p = module.AddPattern(32);
    for (int channel = 0; channel < 8; ++channel) {
        p.At(0, channel) = XmCell{static_cast<std::uint8_t>(37 + channel), 1, 0, 0, 0};
        p.At(16, channel) = XmCell{static_cast<std::uint8_t>(49 - channel), 1, 0, 0x0A, 0x10};
    }
    module.defaultSpeed = 3;
    module.defaultBpm = 150;
    return module;
}

std::vector<std::int16_t> RenderInOneCall(const Song& song, std::int32_t rate, std::size_t frames) {
    Engine engine(rate);
    engine.Start(song);
    std::vector<std::int16_t> values(frames * 2);
    EXPECT_EQ(engine.Render(values), frames);
    return values;
}

// The 16-bit conversion in a form of its own: nearest integer, halves to even, kept within 16 bits.
std::int16_t ToPcm16(float value) {
    return static_cast<std::int16_t>(std::clamp(std::nearbyint(static_cast<double>(value)), -32768.0, 32767.0));
}

// How a run of calls is split: the lengths of the calls in frames, and which of them ask for floats.
enum class CallLength { Fixed, Block, BlockPlusOne, Random };

struct SplitCase {
    const char* name;
    std::int32_t rate;
    CallLength length;
    std::size_t frames;   // of a Fixed call
    bool alternateFloat;  // every second call renders floats
};

class EngineSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(EngineSplitTest, AnySplitOfCallsGivesTheFramesOfOneCall) {
    const SplitCase c = GetParam();
    const std::unique_ptr<Song> song = Load(EffectsModule());
    ASSERT_NE(song, nullptr);
    const std::size_t total = static_cast<std::size_t>(c.rate) * 4;  // both patterns and into the third order
    const std::vector<std::int16_t> whole = RenderInOneCall(*song, c.rate, total);

    Engine engine(c.rate);
    engine.Start(*song);
    const auto block = static_cast<std::size_t>(BlockLengthFor(c.rate));
    std::mt19937 random(2024);
    std::uniform_int_distribution<std::size_t> anyLength(0, 3 * block);
    std::vector<std::int16_t> split;
    std::vector<float> floats;
    for (int call = 0; split.size() < total * 2; ++call) {
        std::size_t n = c.frames;
        if (c.length == CallLength::Block) n = block;
        if (c.length == CallLength::BlockPlusOne) n = block + 1;
        if (c.length == CallLength::Random) n = anyLength(random);
        n = std::min(n, total - split.size() / 2);
        const std::size_t at = split.size();
        split.resize(at + n * 2);
        if (c.alternateFloat && call % 2 == 1) {
            floats.assign(n * 2, 0.0f);
            ASSERT_EQ(engine.RenderFloat(floats), n);
            std::transform(floats.begin(), floats.end(), split.begin() + static_cast<std::ptrdiff_t>(at), ToPcm16);
        } else {
            ASSERT_EQ(engine.Render(std::span<std::int16_t>(split).subspan(at)), n);
        }
    }
    EXPECT_EQ(engine.FramesRendered(), static_cast<std::int64_t>(total));
    for (std::size_t v = 0; v < whole.size(); ++v) {
        ASSERT_EQ(split[v], whole[v]) << "frame " << v / 2;
    }
}

INSTANTIATE_TEST_SUITE_P(Splits, EngineSplitTest,
                         ::testing::Values(SplitCase{"one_frame", 44100, CallLength::Fixed, 1, false},
                                           SplitCase{"seven_frames", 44100, CallLength::Fixed, 7, false},
                                           SplitCase{"block", 44100, CallLength::Block, 0, false},
                                           SplitCase{"block_plus_1", 44100, CallLength::BlockPlusOne, 0, false},
                                           SplitCase{"random", 44100, CallLength::Random, 0, false},
                                           SplitCase{"random", 48000, CallLength::Random, 0, false},
                                           SplitCase{"random_floats_between", 22050, CallLength::Random, 0, true},
                                           SplitCase{"seven_frames_floats_between", 44100, CallLength::Fixed, 7,
                                                     true}),
                         [](const auto& info) {
                             return std::string(info.param.name) + "_" + std::to_string(info.param.rate);
                         });

TEST(EngineTest, RenderGivesTheFloatRenderConverted) {
    for (const XmModule& module : {EffectsModule(), LoudModule()}) {
        const std::unique_ptr<Song> song = Load(module);
        ASSERT_NE(song, nullptr);
        const std::size_t frames = 44100 * 3;
        const std::vector<std::int16_t> values = RenderInOneCall(*song, 44100, frames);
        Engine engine(44100);
        engine.Start(*song);
        std::vector<float> floats(frames * 2);
        ASSERT_EQ(engine.RenderFloat(floats), frames);
        int clipped = 0;
        for (std::size_t v = 0; v < floats.size(); ++v) {
            ASSERT_EQ(values[v], ToPcm16(floats[v])) << "value " << v << " of " << floats[v];
            clipped += std::abs(floats[v]) > 32767.5f;
        }
        if (module.channelCount == 8) {
            EXPECT_GT(clipped, 0) << "the loud module was meant to clip";
        }
    }
}

TEST(EngineTest, WithoutASongRenderGivesSilenceAndNoFrames) {
    Engine engine(44000);
    std::vector<std::int16_t> values(100, 7);
    EXPECT_EQ(engine.Render(values), 0u);
    EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](std::int16_t v) { return v == 0; }));
    std::vector<float> floats(100, 7.0f);
    EXPECT_EQ(engine.RenderFloat(floats), 0u);
    EXPECT_TRUE(std::all_of(floats.begin(), floats.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(engine.FramesRendered(), 0);
}

// Renders song on an engine of its own in calls of 1,000 frames, once the latch lets it start.
void RenderOnThread(const Song& song, std::int32_t rate, std::latch& start, std::vector<std::int16_t>& values) {
    Engine engine(rate);
    engine.Start(song);
    start.arrive_and_wait();
    for (std::size_t at = 0; at < values.size(); at += 2000) {
        engine.Render(std::span<std::int16_t>(values).subspan(at, std::min<std::size_t>(2000, values.size() - at)));
    }
}

TEST(EngineTest, TwoEnginesOnTwoThreadsEachGiveTheirSingleThreadedRender) {
    const std::unique_ptr<Song> effects = Load(EffectsModule());
    const std::unique_ptr<Song> loud = Load(LoudModule());
    ASSERT_NE(effects, nullptr);
    ASSERT_NE(loud, nullptr);
    const std::size_t frames = 48000 * 3;
    const std::vector<std::int16_t> effectsAlone = RenderInOneCall(*effects, 48000, frames);
    const std::vector<std::int16_t> loudAlone = RenderInOneCall(*loud, 44100, frames);
    ASSERT_NE(effectsAlone, loudAlone);

    std::vector<std::int16_t> effectsValues(frames * 2);
    std::vector<std::int16_t> loudValues(frames * 2);
    std::latch start(2);
    std::thread first(RenderOnThread, std::cref(*effects), 48000, std::ref(start), std::ref(effectsValues));
    std::thread second(RenderOnThread, std::cref(*loud), 44100, std::ref(start), std::ref(loudValues));
    first.join();
    second.join();
    EXPECT_TRUE(effectsValues == effectsAlone);
    EXPECT_TRUE(loudValues == loudAlone);
}

TEST(EngineTest, OneSongInTwoEnginesAtOnceIsLeftAsItWas) {
    const std::unique_ptr<Song> song = Load(EffectsModule());
    const std::unique_ptr<Song> copy = Load(EffectsModule());
    ASSERT_NE(song, nullptr);
    ASSERT_NE(copy, nullptr);
    const std::size_t frames = 44100 * 3;
    const std::vector<std::int16_t> alone = RenderInOneCall(*copy, 44100, frames);

    std::vector<std::int16_t> first(frames * 2);
    std::vector<std::int16_t> second(frames * 2);
    std::latch start(2);
    std::thread a(RenderOnThread, std::cref(*song), 44100, std::ref(start), std::ref(first));
    std::thread b(RenderOnThread, std::cref(*song), 44100, std::ref(start), std::ref(second));
    a.join();
    b.join();
    EXPECT_TRUE(first == second);
    EXPECT_TRUE(first == alone);
    // Played twice, the song still gives what a copy never played gives.
    EXPECT_TRUE(RenderInOneCall(*song, 44100, frames) == alone);
}

// Where a song first comes back: at the end of its last order, at a B jump to an order played
// before, or at a restart position.
struct EndCase {
    const char* name;
    std::int32_t rate;
    std::int64_t rows;  // rows played before the song comes back, all of speed 6 at 125 BPM
};

XmModule LoopModule(const std::string& name) {
    XmSample sample = XmSample::Pcm8(std::vector<std::int8_t>(1000, 20));
    sample.loop = XmLoop::Forward;
    sample.loopLength = 1000;
    XmModule module = XmModule::OneSample(sample);
    module.patterns[0].At(0, 0) = XmCell{49, 1, 0, 0, 0};
    if (name == "jump") {
        // Order 0 then 1; pattern 1 jumps back to order 0 from its fourth row.
        module.AddPattern(16).At(3, 0) = XmCell{0, 0, 0, 0x0B, 0x00};
        module.orders = {0, 1};
    } else if (name == "restart") {
        // Orders 0, 1, 1 and restart position 1: the end goes back to order 1, played before.
        module.AddPattern(8);
        module.orders = {0, 1, 1};
        module.restartPosition = 1;
    }
    return module;
}

class EngineSongEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EngineSongEndTest, SongEndsWhereItsRowsSayAndWhereXmrenderStops) {
    const EndCase c = GetParam();
    const std::unique_ptr<Song> song = Load(LoopModule(c.name));
    ASSERT_NE(song, nullptr);
    const std::int64_t end = c.rows * RowFrames(c.rate);

    EXPECT_EQ(FramesToSongEnd(*song, c.rate, 20LL * 60 * c.rate), end);
    EXPECT_EQ(FramesToSongEnd(*song, c.rate, end), end);
    EXPECT_EQ(FramesToSongEnd(*song, c.rate, end - 1), std::nullopt);

    // A render notes the end once the block holding that frame is mixed, not before.
    Engine engine(c.rate);
    engine.Start(*song);
    std::vector<std::int16_t> values(static_cast<std::size_t>(end - engine.blockLength) * 2);
    engine.Render(values);
    EXPECT_EQ(engine.SongEndFrame(), std::nullopt);
    values.assign(static_cast<std::size_t>(2 * engine.blockLength) * 2, 0);
    engine.Render(values);
    EXPECT_EQ(engine.SongEndFrame(), end);

    const auto path = std::filesystem::temp_directory_path() /
                      ("vorlane_engine_end_" + std::to_string(::getpid()) + "_" + c.name + ".wav");
    platform::WavWriter wav;
    ASSERT_TRUE(wav.Open(path.string(), c.rate));
    const RenderOutcome outcome = RenderSong(*song, c.rate, 20LL * 60 * c.rate, true, wav);
    EXPECT_TRUE(wav.Close());
    std::filesystem::remove(path);
    EXPECT_TRUE(outcome.loopedBack);
    EXPECT_EQ(outcome.frames, end);
}

INSTANTIATE_TEST_SUITE_P(Songs, EngineSongEndTest,
                         ::testing::Values(EndCase{"end", 44000, 64}, EndCase{"end", 22050, 64},
                                           EndCase{"end", 48000, 64}, EndCase{"jump", 44000, 64 + 4},
                                           EndCase{"jump", 22050, 64 + 4}, EndCase{"restart", 44000, 64 + 8 + 8}),
                         [](const auto& info) {
                             return std::string(info.param.name) + "_" + std::to_string(info.param.rate);
                         });

// Orders 0, 1, 2 of one channel: pattern 0 starts a looped note with vibrato and a volume slide,
// pattern 1 is empty, pattern 2 starts a note at half volume. 16 rows each.
XmModule SeekModule() {
    XmSample sample = XmSample::Pcm8(Saw(100));
    sample.loop = XmLoop::Forward;
    sample.loopLength = 100;
    XmModule module = XmModule::OneSample(sample, 16);
    module.patterns[0].At(0, 0) = XmCell{49, 1, 0, 0x04, 0x46};
    module.patterns[0].At(1, 0) = XmCell{0, 0, 0, 0x0A, 0x01};
    module.AddPattern(16);
    module.AddPattern(16).At(0, 0) = XmCell{61, 1, 0x30, 0, 0};
    module.orders = {0, 1, 2};
    return module;
}

bool Silent(std::span<const std::int16_t> values) {
    return std::all_of(values.begin(), values.end(), [](std::int16_t v) { return v == 0; });
}

TEST(EngineTest, SeekLandsOnTheOrdersFirstRowWithFreshChannels) {
    const std::unique_ptr<Song> song = Load(SeekModule());
    ASSERT_NE(song, nullptr);
    Engine engine(44000);
    engine.Start(*song);
    std::vector<std::int16_t> values(880 * 2 * 12);  // two rows: the note, its vibrato and slide run
    engine.Render(values);
    ASSERT_FALSE(Silent(values));
    const Channel& channel = engine.channels[0];
    ASSERT_NE(channel.volume, 0);
    ASSERT_NE(channel.vibratoDepth, 0);
    ASSERT_NE(channel.volumeSlideMemory, 0);

    ASSERT_TRUE(engine.SeekToOrder(1));
    const SongPosition landed = engine.Position();
    EXPECT_EQ(landed.order, 1);
    EXPECT_EQ(landed.pattern, 1);
    EXPECT_EQ(landed.row, 0);
    EXPECT_EQ(landed.tick, 0);
    EXPECT_EQ(engine.FramesRendered(), 0);
    // The channel is as a start leaves it: nothing of the note, its effects or their memories.
    EXPECT_EQ(channel.note, 0);
    EXPECT_EQ(channel.period, 0);
    EXPECT_EQ(channel.volume, 0);
    EXPECT_EQ(channel.instrument, 0);
    EXPECT_EQ(channel.fadeoutVolume, 0);
    EXPECT_EQ(channel.vibratoSpeed, 0);
    EXPECT_EQ(channel.vibratoDepth, 0);
    EXPECT_EQ(channel.vibratoPosition, 0);
    EXPECT_EQ(channel.volumeSlideMemory, 0);
    EXPECT_EQ(channel.voice, &engine.voices[0]);

    // Order 1 is empty: the note playing before the seek is not heard again.
    std::vector<std::int16_t> empty(static_cast<std::size_t>(16 * RowFrames(44000)) * 2);
    engine.Render(empty);
    EXPECT_TRUE(Silent(empty));
    EXPECT_EQ(engine.Position().order, 1);
    EXPECT_EQ(engine.Position().row, 15);
    // Order 2 follows, and after it the song comes back: two orders from the seek.
    engine.Render(values);
    EXPECT_FALSE(Silent(values));
    EXPECT_EQ(engine.Position().order, 2);
    std::vector<std::int16_t> rest(static_cast<std::size_t>(20 * RowFrames(44000)) * 2);
    engine.Render(rest);
    EXPECT_EQ(engine.SongEndFrame(), 32 * RowFrames(44000));
}

TEST(EngineTest, SeekFromTheStartPlaysLikeTheSongBegunAtThatOrder) {
    const std::unique_ptr<Song> song = Load(SeekModule());
    XmModule fromOrder2 = SeekModule();
    fromOrder2.orders = {2};
    const std::unique_ptr<Song> shortened = Load(fromOrder2);
    ASSERT_NE(song, nullptr);
    ASSERT_NE(shortened, nullptr);
    Engine engine(44000);
    engine.Start(*song);
    ASSERT_TRUE(engine.SeekToOrder(2));
    const std::size_t frames = static_cast<std::size_t>(16 * RowFrames(44000));
    std::vector<std::int16_t> values(frames * 2);
    engine.Render(values);
    EXPECT_FALSE(Silent(values));
    EXPECT_TRUE(values == RenderInOneCall(*shortened, 44000, frames));
}

TEST(EngineTest, SeekOutsideTheSongChangesNothing) {
    const std::unique_ptr<Song> song = Load(SeekModule());
    ASSERT_NE(song, nullptr);
    Engine idle(44000);
    EXPECT_FALSE(idle.SeekToOrder(0));
    EXPECT_EQ(idle.CurrentSong(), nullptr);

    Engine engine(44000);
    engine.Start(*song);
    std::vector<std::int16_t> values(1234 * 2);
    engine.Render(values);
    const SongPosition before = engine.Position();
    for (const std::int32_t order : {-1, 3, 255, 256, 100000}) {
        EXPECT_FALSE(engine.SeekToOrder(order)) << order;
    }
    const SongPosition after = engine.Position();
    EXPECT_EQ(after.order, before.order);
    EXPECT_EQ(after.row, before.row);
    EXPECT_EQ(after.tick, before.tick);
    EXPECT_EQ(engine.FramesRendered(), 1234);
    // The render goes on as if no seek had been asked for.
    std::vector<std::int16_t> more(44000 * 2);
    engine.Render(more);
    const std::vector<std::int16_t> whole = RenderInOneCall(*song, 44000, 1234 + 44000);
    EXPECT_TRUE(std::equal(more.begin(), more.end(), whole.begin() + 1234 * 2));
}

// Orders 0 and 1 name patterns 1 and 0. Pattern 1 has 3 rows and sets speed 3 on its second row;
// pattern 0 has 4 rows. Ticks per row from the start: 6, 3, 3, then 3, 3, 3, 3, and round again at 3.
struct Row {
    std::int32_t order, pattern, row, ticks;
};
constexpr Row kPositionRows[] = {{0, 1, 0, 6}, {0, 1, 1, 3}, {0, 1, 2, 3}, {1, 0, 0, 3},
                                 {1, 0, 1, 3}, {1, 0, 2, 3}, {1, 0, 3, 3}, {0, 1, 0, 3}};

XmModule PositionModule() {
    XmModule module = XmModule::OneSample(XmSample::Pcm8(Saw(50)), 4);
    module.AddPattern(3).At(1, 0) = XmCell{0, 0, 0, 0x0F, 0x03};
    module.orders = {1, 0};
    return module;
}

class EnginePositionTest : public ::testing::TestWithParam<bool> {};

// After each tick, the position names its row and that tick, the row's last tick included. Ticks run
// one at a time, or as Render reaches them: at 44,000 Hz and 125 BPM a tick is exactly one block.
TEST_P(EnginePositionTest, PositionFollowsTheSong) {
    const bool byRender = GetParam();
    const std::unique_ptr<Song> song = Load(PositionModule());
    ASSERT_NE(song, nullptr);
    Engine engine(44000);
    engine.Start(*song);
    ASSERT_EQ(engine.blockLength, 880);
    ASSERT_EQ(engine.samplesPerTick, 880);
    const SongPosition start = engine.Position();
    EXPECT_EQ(start.order, 0);
    EXPECT_EQ(start.pattern, 1);
    EXPECT_EQ(start.row, 0);
    EXPECT_EQ(start.tick, 0);
    std::vector<std::int16_t> tick(880 * 2);
    for (const Row& row : kPositionRows) {
        for (std::int32_t t = 0; t < row.ticks; ++t) {
            if (byRender) {
                engine.Render(tick);
            } else {
                engine.RunTick();
            }
            const SongPosition now = engine.Position();
            SCOPED_TRACE(testing::Message() << "order " << row.order << " row " << row.row << " tick " << t);
            EXPECT_EQ(now.order, row.order);
            EXPECT_EQ(now.pattern, row.pattern);
            EXPECT_EQ(now.row, row.row);
            EXPECT_EQ(now.tick, t);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, EnginePositionTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Render" : "RunTick"; });

}  // namespace
}  // namespace vorlane
