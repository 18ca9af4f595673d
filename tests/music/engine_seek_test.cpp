// Seeking to an order plays on exactly as restarting the engine on a song whose order list begins
// there would: channels, effect memories, speed, tempo and global volume as at a start, every voice
// stopped. (A restart keeps the voices' current gains, from which the next notes ramp.)

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "music/engine.h"
#include "music/xm_loader.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane {
namespace {

constexpr std::int32_t rate = 44100;
// The third pattern whole: 16 rows of 6 ticks of 882 frames (speed 6, 125 BPM, 44,100 Hz). After it
// the two songs part: one goes back to its first pattern, the other plays its only one again.
constexpr std::size_t framesCompared = 16 * 6 * 882;

// Three patterns; the first leaves everything a seek must forget: a note sounding on channel 1 that
// the later patterns never stop, speed 3, tempo 150, global volume 32 and a volume slide memory of
// 0x0F on channel 0, which the last pattern's A00 would use.
XmModule ThreePatterns() {
    std::vector<std::int8_t> wave(64);
    for (std::size_t i = 0; i < wave.size(); ++i) {
        wave[i] = static_cast<std::int8_t>(i < 32 ? 90 : -90);
    }
    XmSample sample = XmSample::Pcm8(wave);
    sample.loop = XmLoop::Forward;
    sample.loopLength = 64;
    XmModule module;
    module.name = "seek";
    module.channelCount = 2;
    module.instruments.push_back(XmInstrument::WithSample(sample));
    XmPattern& first = module.AddPattern(16);
    first.At(0, 0) = XmCell{49, 1, 0, 0x0F, 3};
    first.At(0, 1) = XmCell{37, 1, 0, 0x10, 32};
    first.At(1, 0) = XmCell{0, 0, 0, 0x0F, 150};
    first.At(2, 0) = XmCell{0, 0, 0, 0x0A, 0x0F};
    XmPattern& second = module.AddPattern(16);
    second.At(0, 0) = XmCell{52, 1, 0, 0, 0};
    XmPattern& third = module.AddPattern(16);
    third.At(0, 0) = XmCell{56, 1, 0, 0, 0};
    third.At(1, 0) = XmCell{0, 0, 0, 0x0A, 0x00};
    module.orders = {0, 1, 2};
    return module;
}

std::vector<std::int16_t> Render(Engine& engine, std::size_t frames) {
    std::vector<std::int16_t> values(frames * 2);
    engine.Render(values);
    return values;
}

TEST(EngineSeek, PlaysOnAsASongThatBeginsAtTheOrder) {
    const XmModule module = ThreePatterns();
    const std::unique_ptr<Song> song = LoadXm(WriteXm(module)).song;
    XmModule fromThird = module;
    fromThird.orders = {2};
    const std::unique_ptr<Song> cut = LoadXm(WriteXm(fromThird)).song;

    for (const PlayMode mode : {PlayMode::AsDefined, PlayMode::Tracker}) {
        Engine engine(rate, mode);
        Engine reference(rate, mode);
        engine.Start(*song);
        reference.Start(*song);
        Render(engine, 30'000);  // into the third row of the first pattern
        Render(reference, 30'000);
        ASSERT_TRUE(engine.SeekToOrder(2));
        reference.Stop();
        reference.Start(*cut);

        const SongPosition position = engine.Position();
        EXPECT_EQ(position.order, 2);
        EXPECT_EQ(position.pattern, 2);
        EXPECT_EQ(position.row, 0);
        EXPECT_EQ(position.tick, 0);
        EXPECT_EQ(engine.FramesRendered(), 0);
        EXPECT_EQ(engine.speed, module.defaultSpeed);
        EXPECT_EQ(engine.bpm, module.defaultBpm);
        EXPECT_EQ(engine.globalVolume, 64);
        for (const Voice& voice : engine.voices) {
            EXPECT_EQ(voice.sample, nullptr);
        }

        EXPECT_EQ(Render(engine, framesCompared), Render(reference, framesCompared));
    }
}

TEST(EngineSeek, AnOrderOutsideTheSongChangesNothing) {
    const std::unique_ptr<Song> song = LoadXm(WriteXm(ThreePatterns())).song;
    Engine engine(rate);
    Engine untouched(rate);
    engine.Start(*song);
    untouched.Start(*song);
    EXPECT_EQ(Render(engine, 30'000), Render(untouched, 30'000));

    EXPECT_FALSE(engine.SeekToOrder(3));
    EXPECT_FALSE(engine.SeekToOrder(-1));
    EXPECT_EQ(engine.Position().order, 0);
    EXPECT_EQ(Render(engine, framesCompared), Render(untouched, framesCompared));

    Engine idle(rate);
    EXPECT_FALSE(idle.SeekToOrder(0));
}

}  // namespace
}  // namespace vorlane
