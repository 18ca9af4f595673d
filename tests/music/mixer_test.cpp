/*
 * Exercises the mixer's voice loop, its PCM16 conversion and its ramp settings, one behaviour per
 * test. The MixerTest fixture owns a voice array and the ramp settings. Play arms voices[0] in
 * 32.32 fixed point, as position and positionFrac plus step and stepFrac, with its current gains
 * already at their targets. Mix then runs MixVoices over a zeroed interleaved stereo buffer, so
 * each test reads the voice's fields and frames after one or more calls. A parameterised suite
 * runs a per-frame reference against both the widest and the baseline passes, and restores the
 * widest passes when it ends.
 */
#include "music/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "music/mix_passes.h"
#include "music/voice.h"

namespace vorlane {
namespace {

// Fractions of a sample in the 2^-32 units of positionFrac and stepFrac: kHalf is 2^31 / 2^32 =
// 0.5 and kQuarter is 0.25.
constexpr std::uint32_t kHalf = 0x80000000u;
constexpr std::uint32_t kQuarter = 0x40000000u;

// Builds the forms the loader produces: an unlooped sample gets loopStart 0 and a loop over its
// whole length. Without a loop, loopStart and loopLength are ignored.
std::unique_ptr<Sample> MakeSample(const std::vector<std::int16_t>& values, std::uint8_t loopMode = LoopNone,
                                   std::uint32_t loopStart = 0, std::uint32_t loopLength = 0) {
    auto sample = std::make_unique<Sample>();
    sample->length = static_cast<std::uint32_t>(values.size());
    sample->loopMode = loopMode;
    sample->loopStart = loopMode == LoopNone ? 0 : loopStart;
    sample->loopLength = loopMode == LoopNone ? sample->length : loopLength;
    sample->bits = 16;
    // make_unique for an array value-initialises it, so the sampleDataPadding entries past the
    // values are 0 unless a test writes a guard there. The s1 read of the last frame lands in this
    // padding.
    sample->data = std::make_unique<std::int16_t[]>(values.size() + sampleDataPadding);
    std::copy(values.begin(), values.end(), sample->data.get());
    return sample;
}

// Entry i holds i × scale, so an interpolated value shows where the voice read. With Ramp(100,
// 100), position 10.5 yields 1050. count × scale must fit in int16_t.
std::vector<std::int16_t> Ramp(int count, int scale) {
    std::vector<std::int16_t> values(count);
    for (int i = 0; i < count; ++i) {
        values[i] = static_cast<std::int16_t>(i * scale);
    }
    return values;
}

class MixerTest : public ::testing::Test {
protected:
    // A voice playing `sample` at full gain on both sides, with no ramp pending.
    Voice& Play(const Sample& sample, std::int32_t position, std::uint32_t fraction, std::int32_t step,
                std::uint32_t stepFrac, std::uint8_t gain = 255) {
        // Only voices[0] is armed. The others keep their value-initialised fields, with a null
        // sample, and so add nothing to the mix.
        Voice& voice = voices[0];
        voice.sample = &sample;
        voice.position = position;
        voice.positionFrac = fraction;
        voice.step = step;
        voice.stepFrac = stepFrac;
        voice.direction = DirectionForward;
        voice.leftVolume = voice.rightVolume = gain;
        // Current gains equal to the targets mean no ramp is pending. A caller that lowers gain
        // here, or raises the volume afterwards, makes the next Mix start a ramp.
        voice.currentLeft = voice.currentRight = gain;
        return voice;
    }

    // Two floats per frame, left then right, all starting at 0. Every value in the result
    // therefore comes from the voices.
    std::vector<float> Mix(int frameCount) {
        std::vector<float> frames(2 * static_cast<std::size_t>(frameCount), 0.0f);
        MixVoices(voices.data(), ramp, frames.data(), frameCount);
        return frames;
    }

    // Voices and ramp of the mixer's caller, as an engine holds them.
    std::array<Voice, voiceCount> voices{};
    // Gives rampLength 128, as RampForTest confirms for 44100 Hz.
    RampSettings ramp = RampFor(44100);
};

// leftVolume is 200 while currentLeft stays at its value-initialised 0. The mixer neither starts a
// ramp nor touches rampFramesLeft for a voice without a sample.
TEST_F(MixerTest, VoiceWithoutSampleAddsNothingAndKeepsItsFields) {
    voices[0].position = 7;
    voices[0].leftVolume = 200;
    voices[0].rampFramesLeft = 3;
    std::vector<float> frames(64, 1.5f);
    MixVoices(voices.data(), ramp, frames.data(), 32);
    for (float value : frames) {
        EXPECT_EQ(value, 1.5f);
    }
    EXPECT_EQ(voices[0].position, 7);
    EXPECT_EQ(voices[0].currentLeft, 0);
    EXPECT_EQ(voices[0].rampFramesLeft, 3);
}

// The voice is dropped before any read: sample becomes null and position and fraction return to 0.
TEST_F(MixerTest, EmptySampleStopsAtOnceWithoutReading) {
    Voice& voice = Play(emptySample, 0, 0, 1, 0);
    const std::vector<float> frames = Mix(16);
    EXPECT_EQ(voice.sample, nullptr);
    EXPECT_EQ(voice.position, 0);
    EXPECT_EQ(voice.positionFrac, 0u);
    for (float value : frames) {
        EXPECT_EQ(value, 0.0f);
    }
}

// Counts of 0 and -5 must leave both the single frame and the voice's position as they were.
TEST_F(MixerTest, FrameCountBelowOneDoesNothing) {
    const auto sample = MakeSample(Ramp(8, 100));
    Voice& voice = Play(*sample, 2, 0, 1, 0);
    float frame[2] = {0.0f, 0.0f};
    MixVoices(voices.data(), ramp, frame, 0);
    MixVoices(voices.data(), ramp, frame, -5);
    EXPECT_EQ(frame[0], 0.0f);
    EXPECT_EQ(voice.position, 2);
}

// t = (2^31 >> 1) × 2^-31 = 0.5, so the value is 0 + 0.5 × (1000 - 0) = 500. Gain 255 scales it by
// 255 / 255 on each side.
TEST_F(MixerTest, FullGainInterpolatesHalfWay) {
    const auto sample = MakeSample({0, 1000, 0, 0});
    Play(*sample, 0, kHalf, 0, 0);
    const std::vector<float> frames = Mix(1);
    EXPECT_EQ(frames[0], 500.0f);
    EXPECT_EQ(frames[1], 500.0f);
}

TEST_F(MixerTest, GainsScaleEachSideByItsByte) {
    const auto sample = MakeSample({1000, 1000, 1000, 1000});
    Voice& voice = Play(*sample, 0, 0, 0, 0);
    voice.leftVolume = voice.currentLeft = 51;
    voice.rightVolume = voice.currentRight = 0;
    const std::vector<float> frames = Mix(1);
    // The expression repeats the mixer's float order, byte × (1 / 255), so the comparison can be
    // exact.
    EXPECT_EQ(frames[0], 1000.0f * (51 * (1.0f / 255.0f)));
    EXPECT_EQ(frames[1], 0.0f);
}

TEST_F(MixerTest, LowestFractionBitIsDroppedBeforeEachStep) {
    const auto sample = MakeSample(Ramp(16, 10));
    // The position is 3 + 2^-32. Dropping the lowest fraction bit gives 3.0, and adding a step of
    // 1 then gives exactly 4.0 with fraction 0.
    Voice& voice = Play(*sample, 3, 1, 1, 0);
    Mix(1);
    EXPECT_EQ(voice.position, 4);
    EXPECT_EQ(voice.positionFrac, 0u);
}

TEST_F(MixerTest, LoopBoundaries) {
    struct Case {
        const char* name;
        std::uint8_t loopMode;
        std::int32_t position;
        std::uint32_t fraction;
        std::int32_t direction;
        std::int32_t expectedPosition;
        std::uint32_t expectedFraction;
        std::int32_t expectedDirection;
    };
    const Case cases[] = {
        // 19.75 + 0.5 = 20.25 passes the loop end 20 and wraps by the loop length.
        {"forward wrap", LoopForward, 19, 3 * kQuarter, DirectionForward, 10, kQuarter, DirectionForward},
        // 20.25 reflects at 20 to 19.75 - 2^-32 and turns back.
        {"ping-pong at end", LoopPingPong, 19, 3 * kQuarter, DirectionForward, 19, 3 * kQuarter - 1,
         DirectionBackward},
        // 10.25 - 0.5 = 9.75 reflects at 10 to 10.25 - 2^-32 and turns forward.
        {"ping-pong at start", LoopPingPong, 10, kQuarter, DirectionBackward, 10, kQuarter - 1, DirectionForward},
    };
    const auto forward = MakeSample(Ramp(100, 100), LoopForward, 10, 10);
    const auto pingPong = MakeSample(Ramp(100, 100), LoopPingPong, 10, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With step 0 and stepFrac kHalf the voice moves half a sample per frame. A single mixed
        // frame therefore carries it across the boundary exactly once.
        Voice& voice = Play(c.loopMode == LoopForward ? *forward : *pingPong, c.position, c.fraction, 0, kHalf);
        voice.direction = c.direction;
        Mix(1);
        EXPECT_EQ(voice.position, c.expectedPosition);
        EXPECT_EQ(voice.positionFrac, c.expectedFraction);
        EXPECT_EQ(voice.direction, c.expectedDirection);
    }
}

TEST_F(MixerTest, ForwardLoopGuardMakesTheLastFrameLeanTowardLoopStart) {
    // The loader writes data[loopEnd] = data[loopStart].
    std::vector<std::int16_t> values = Ramp(30, 100);
    auto sample = MakeSample(values, LoopForward, 10, 10);
    sample->data[20] = sample->data[10];
    Play(*sample, 19, kHalf, 1, 0);
    const std::vector<float> frames = Mix(2);
    // Frame 0 at 19.5 blends data[19] = 1900 with the guard data[20] = 1000. Frame 1 at 20.5 - 10
    // = 10.5 blends data[10] = 1000 with data[11] = 1100.
    EXPECT_EQ(frames[0], (1900.0f + 1000.0f) / 2);
    EXPECT_EQ(frames[2], (1000.0f + 1100.0f) / 2);  // 10.5 after the wrap
}

// A segment may end a hair short of the boundary; at a loop starting at 0 the wrap or reflection
// then leaves the position at -1. That once read the entry before data[0], and the forward wrap,
// comparing -1 as unsigned with the loop end, kept subtracting the loop length.
TEST_F(MixerTest, LoopStartingAtZeroNeverReadsBeforeTheData) {
    struct Case {
        const char* name;
        std::uint8_t loopMode;
        std::int32_t position;
        std::uint32_t fraction;
        std::int32_t direction;
    };
    // The forward case sits 100 × 2^-32 short of the loop end 10. The ping-pong case sits 100 ×
    // 2^-32 past the loop start 0, moving back. After the wrap or reflection, frame 0 sits at -1
    // with a fraction near 1 and frame 1 just under position 1. The voice ends just under 2, which
    // is why the expected position is 1.
    const Case cases[] = {
        {"forward wrap", LoopForward, 9, 0xFFFFFFFFu - 99, DirectionForward},
        {"ping-pong reflection at the start", LoopPingPong, 0, 100, DirectionBackward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only data[0] = 500 and data[1] = 900 differ from 100. The first two frames' values
        // therefore show which entries were read.
        const auto sample = MakeSample({500, 900, 100, 100, 100, 100, 100, 100, 100, 100, 100}, c.loopMode, 0, 10);
        Voice& voice = Play(*sample, c.position, c.fraction, 1, 0);
        voice.direction = c.direction;
        const std::vector<float> frames = Mix(2);
        EXPECT_EQ(frames[0], 500.0f);  // data[0] stands in for the entry before it
        EXPECT_GT(frames[2], 890.0f);  // a hair short of position 1
        EXPECT_EQ(voice.position, 1);
        EXPECT_EQ(voice.direction, DirectionForward);
    }
}

// The 8.24 count can let a segment that stops short of the boundary end a hair past it; the next
// call finds the boundary behind it and wraps at once instead of running on past the data.
TEST_F(MixerTest, PositionAHairPastTheLoopEndWrapsAtTheNextCall) {
    const auto sample = MakeSample(Ramp(40, 100), LoopForward, 10, 10);
    // Step 25855 / 2^32 (100 in 8.24), 201 units of 2^-24 short of the loop end: 3 frames to go.
    const std::int64_t start = (std::int64_t{20} << 32) - 256 * 201;
    Voice& voice = Play(*sample, static_cast<std::int32_t>(start >> 32), static_cast<std::uint32_t>(start), 0, 25855);
    // The exact step of 25855 and the dropped lowest bit move the position relative to 20 from
    // -51456, to -25601, to -25602 + 25855 = 253. So after the two frames mixed here the voice
    // already sits 253 × 2^-32 past the loop end.
    Mix(2);
    EXPECT_EQ(voice.position, 20);
    EXPECT_EQ(voice.positionFrac, 253u);
    Mix(1);
    EXPECT_EQ(voice.position, 10);
}

TEST_F(MixerTest, UnloopedSamplePlaysToItsEndThenStops) {
    const auto sample = MakeSample(Ramp(100, 7));
    Voice& voice = Play(*sample, 0, 0, 1, 0);
    // At step 1 from position 0 each frame k has t = 0 and reads data[k] = 7k exactly. Past frame
    // 99 the voice has stopped, so frames 100 to 149 keep their 0.
    const std::vector<float> frames = Mix(150);
    for (int k = 0; k < 100; ++k) {
        ASSERT_EQ(frames[2 * k], k * 7.0f) << "frame " << k;
        ASSERT_EQ(frames[2 * k + 1], k * 7.0f) << "frame " << k;
    }
    for (int k = 100; k < 150; ++k) {
        ASSERT_EQ(frames[2 * k], 0.0f) << "frame " << k;
    }
    EXPECT_EQ(voice.sample, nullptr);
    EXPECT_EQ(voice.position, 0);
    EXPECT_EQ(voice.positionFrac, 0u);
}

TEST_F(MixerTest, VoicesAreAddedToTheFramesInOrder) {
    const auto sample = MakeSample({1000, 1000, 1000, 1000}, LoopForward, 0, 4);
    Play(*sample, 0, 0, 1, 0);
    voices[31] = voices[0];
    voices[32] = voices[0];  // beyond the mixed voices
    // Starting at 0.25 shows the mixer adds into the frames instead of overwriting them. The two
    // mixed copies give 0.25 + 1000 + 1000, so voices[32] contributes nothing.
    std::vector<float> frames(8, 0.25f);
    MixVoices(voices.data(), ramp, frames.data(), 4);
    for (float value : frames) {
        EXPECT_EQ(value, 2000.25f);
    }
}

TEST_F(MixerTest, RampRunsOverRampLengthFramesAcrossCalls) {
    ASSERT_EQ(ramp.rampLength, 128);
    const auto sample = MakeSample(std::vector<std::int16_t>(512, 1000), LoopForward, 0, 512);
    // Gain 0 with leftVolume 255 starts a left ramp. The right side has target and current both 0,
    // so it holds 0.
    Voice& voice = Play(*sample, 0, 0, 1, 0, 0);
    voice.leftVolume = 255;

    std::vector<float> first = Mix(100);
    const float step = voice.rampStepLeft;
    // The step is (target - current) / 255 × 1 / rampLength, here 255 × (1 / 255) × (1 / 128).
    // Each ramp frame adds it to a float gain, which the loop below mirrors by repeated addition.
    EXPECT_EQ(step, 255 * (1.0f / 255.0f) * (1.0f / 128.0f));
    float gain = 0.0f;
    for (int k = 0; k < 100; ++k) {
        ASSERT_EQ(first[2 * k], 1000.0f * gain) << "frame " << k;
        ASSERT_EQ(first[2 * k + 1], 0.0f);
        gain += step;
    }
    EXPECT_EQ(voice.rampFramesLeft, 28);
    // After 100 steps the gain is about 100 / 128 = 0.781. Only the nearest byte, 0.781 × 255 ≈
    // 199, survives the call, and the next call resumes from that byte rather than from the float.
    EXPECT_EQ(voice.currentLeft, static_cast<std::uint8_t>(std::nearbyint(gain * 255.0f)));

    // The next call goes on from the gain byte reached, with the same step, then holds.
    gain = voice.currentLeft * (1.0f / 255.0f);
    const std::vector<float> second = Mix(40);
    for (int k = 0; k < 28; ++k) {
        ASSERT_EQ(second[2 * k], 1000.0f * gain) << "frame " << k;
        gain += step;
    }
    // When the ramp's last frame is done, currentLeft is set to the target. Frames 28 to 39 are
    // then mixed at exactly 1000 × 1.
    EXPECT_EQ(voice.currentLeft, 255);
    EXPECT_EQ(voice.rampFramesLeft, 0);
    for (int k = 28; k < 40; ++k) {
        ASSERT_EQ(second[2 * k], 1000.0f) << "frame " << k;
    }
}

TEST_F(MixerTest, ChangingTheTargetMidRampRestartsFromTheGainReached) {
    const auto sample = MakeSample(std::vector<std::int16_t>(64, 1000), LoopForward, 0, 64);
    Voice& voice = Play(*sample, 0, 0, 1, 0, 0);
    voice.leftVolume = 255;
    Mix(32);
    const std::uint8_t reached = voice.currentLeft;
    // 32 of the 128 steps put the gain near 0.25, and 0.25 × 255 = 63.75 rounds to about 64.
    EXPECT_NEAR(reached, 64, 1);

    voice.leftVolume = 0;
    const std::vector<float> frames = Mix(10);
    EXPECT_EQ(voice.rampTargetLeft, 0);
    // A new target restarts the ramp from the byte reached, over a full rampLength. The step is
    // recomputed with the same operand order the mixer uses.
    EXPECT_EQ(voice.rampStepLeft, (0 - reached) * (1.0f / 255.0f) * ramp.invRampLength);
    EXPECT_EQ(voice.rampFramesLeft, ramp.rampLength - 10);
    EXPECT_EQ(frames[0], 1000.0f * (reached * (1.0f / 255.0f)));
}

TEST_F(MixerTest, RampEndSplitsTheSegmentAndTheRestUsesTheTargetGain) {
    ramp = RampFor(44000);
    // 44000 Hz gives a 127-frame ramp. The run of 200 frames then ends 73 frames after the ramp.
    ASSERT_EQ(ramp.rampLength, 127);
    const auto sample = MakeSample(std::vector<std::int16_t>(300, 1000));
    Voice& voice = Play(*sample, 0, 0, 1, 0, 0);
    voice.rightVolume = 255;
    const std::vector<float> frames = Mix(200);
    EXPECT_EQ(voice.currentRight, 255);
    // Frames from 127 on must be exactly 1000. The remainder of the segment is mixed at the target
    // gain rather than the accumulated float, which could sit slightly off 1.
    for (int k = 127; k < 200; ++k) {
        ASSERT_EQ(frames[2 * k + 1], 1000.0f) << "frame " << k;
    }
    EXPECT_EQ(voice.position, 200);
}

// The mixer works several frames per pass (eight with AVX2, a last pass of fewer; four with the
// baseline passes), with or without a ramp; the values must be those of the plain per-frame rule:
// value = s0 + t (s1 - s0), t = (fraction >> 1) 2^-31, out += value x gain, the gains stepping after
// each ramp frame, then the lowest fraction bit is dropped and the step added (or subtracted moving
// backward). Frames past those given are neither read nor written.
class PackedPassesTest : public MixerTest, public ::testing::WithParamInterface<MixPasses> {
protected:
    // The pass set is a selection shared across the process. TearDown puts the widest passes back
    // so later tests do not inherit the baseline ones.
    void SetUp() override {
        MixerTest::SetUp();
        SelectMixPasses(GetParam());
    }
    void TearDown() override { SelectMixPasses(MixPasses::Widest); }
};

TEST_P(PackedPassesTest, MatchThePerFrameRule) {
    std::mt19937 random(1234);
    std::vector<std::int16_t> values(4000);
    for (auto& value : values) {
        value = static_cast<std::int16_t>(std::uniform_int_distribution<int>(-32768, 32767)(random));
    }
    // One ping-pong loop spans all 4000 entries. Starting at 100 forward or 3900 backward, at most
    // 400 frames of a step under 9 move at most about 3600 samples, so no boundary is met. The
    // same holds for the 278-frame ramps at 96000 Hz. The reference loop below therefore needs no
    // wrap or reflection.
    const auto sample = MakeSample(values, LoopPingPong, 0, 4000);
    constexpr float sentinel = 12345.0f;
    constexpr int beyond = 16;
    // 44100 Hz ramps fit one pass chunk; 96000 Hz ramps (278 frames) span several.
    for (const std::int32_t rate : {44100, 96000}) {
        ramp = RampFor(rate);
        for (int trial = 0; trial < 400; ++trial) {
            const bool backward = trial % 2 == 1;
            const bool ramped = trial % 4 >= 2;
            const auto left = static_cast<std::uint8_t>(random());
            const auto right = static_cast<std::uint8_t>(random());
            const auto stepFrac = static_cast<std::uint32_t>(random());
            const auto step = static_cast<std::int32_t>(random() % 9);
            // A ramp covers every frame; steady runs go on for up to 400 frames.
            const int frameCount = 1 + static_cast<int>(random() % (ramped ? ramp.rampLength : 400));
            Voice& voice =
                Play(*sample, backward ? 3900 : 100, static_cast<std::uint32_t>(random()), step, stepFrac, left);
            voice.rightVolume = voice.currentRight = right;
            if (ramped) {
                voice.currentLeft = static_cast<std::uint8_t>(random());
                voice.currentRight = static_cast<std::uint8_t>(random());
            }
            voice.direction = backward ? DirectionBackward : DirectionForward;

            // Position and step are joined into signed 32.32 values. Moving backward is then a
            // subtraction, and p >> 32 gives the entry index.
            std::int64_t p = (std::int64_t{voice.position} << 32) | voice.positionFrac;
            const std::int64_t s = (std::int64_t{step} << 32) | stepFrac;
            const float g = 1.0f / 255.0f;
            float gL = voice.currentLeft * g;
            float gR = voice.currentRight * g;
            const float inv = ramp.invRampLength;
            // Written in the mixer's operand order so the float gains match bit for bit. Without a
            // ramp the step is 0 and the gain stays at current × 1 / 255.
            const float stepL = ramped ? static_cast<float>(left - voice.currentLeft) * g * inv : 0.0f;
            const float stepR = ramped ? static_cast<float>(right - voice.currentRight) * g * inv : 0.0f;
            // Sentinels fill the 16 frames past the run. An equal compare on the whole vector then
            // also proves those entries were neither written nor cleared.
            std::vector<float> expected(2 * static_cast<std::size_t>(frameCount + beyond), sentinel);
            std::fill_n(expected.begin(), 2 * frameCount, 0.0f);
            for (int k = 0; k < frameCount; ++k) {
                const auto index = static_cast<std::size_t>(p >> 32);
                const float s0 = values[index];
                const float s1 = values[index + 1];
                const float t = static_cast<float>(static_cast<std::uint32_t>(p) >> 1) * 0x1p-31f;
                const float value = s0 + t * (s1 - s0);
                expected[2 * k] += value * gL;
                expected[2 * k + 1] += value * gR;
                gL += stepL;
                gR += stepR;
                p = (p & ~std::int64_t{1}) + (backward ? -s : s);
            }
            std::vector<float> frames(expected.size(), sentinel);
            std::fill_n(frames.begin(), 2 * frameCount, 0.0f);
            MixVoices(voices.data(), ramp, frames.data(), frameCount);
            ASSERT_EQ(frames, expected) << "rate " << rate << " trial " << trial;
            ASSERT_EQ(voice.position, static_cast<std::int32_t>(p >> 32)) << "rate " << rate << " trial " << trial;
            ASSERT_EQ(voice.positionFrac, static_cast<std::uint32_t>(p)) << "rate " << rate << " trial " << trial;
            if (ramped) {
                // The stored gain byte is the accumulated float gain × 255, rounded to nearest.
                const auto byte = [](float gain) { return static_cast<std::uint8_t>(std::nearbyint(gain * 255.0f)); };
                ASSERT_EQ(voice.currentLeft, byte(gL)) << "rate " << rate << " trial " << trial;
                ASSERT_EQ(voice.currentRight, byte(gR)) << "rate " << rate << " trial " << trial;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Passes, PackedPassesTest, ::testing::Values(MixPasses::Widest, MixPasses::Baseline),
                         [](const ::testing::TestParamInfo<MixPasses>& info) {
                             return info.param == MixPasses::Widest ? "Widest" : "Baseline";
                         });

TEST(ConvertToPcm16Test, RoundsHalvesToEvenAndLimits) {
    struct Case {
        float in;
        std::int16_t out;
    };
    // 2.5 and -2.5 go to the even 2 and -2, while 3.5 and -3.5 go to 4 and -4. 32767.5 rounds to
    // the even 32768 and is then limited to 32767. -32768.6 rounds below -32768 and is limited
    // back to -32768. Infinity is limited like any large value.
    const Case cases[] = {
        {32767.5f, 32767}, {-32768.6f, -32768}, {2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-3.5f, -4},
        {0.49f, 0}, {1e9f, 32767}, {-1e9f, -32768}, {std::numeric_limits<float>::infinity(), 32767},
    };
    // Every case at every place of a block, so each runs through both the packed and the single path.
    constexpr int kFrames = 11;
    for (const Case& c : cases) {
        for (int place = 0; place < 2 * kFrames; ++place) {
            // 11 frames make 22 samples, which is not a multiple of a packed block. Moving the
            // case through every place therefore puts it in both full blocks and the tail.
            std::vector<float> source(2 * kFrames, 1.0f);
            source[place] = c.in;
            std::vector<std::int16_t> destination(2 * kFrames, 99);
            ConvertToPcm16(destination.data(), source.data(), kFrames);
            ASSERT_EQ(destination[place], c.out) << c.in << " at " << place;
            // The neighbour, wrapping from the last place to the first, must come out as 1 from
            // its 1.0f. This catches a case spilling into the entry next to it.
            ASSERT_EQ(destination[(place + 1) % (2 * kFrames)], 1);
        }
    }
}

// A count of 0 or below, or a null destination or source, must leave the destination unchanged.
TEST(ConvertToPcm16Test, NothingHappensWithoutFramesOrBuffers) {
    float source[2] = {5.0f, 6.0f};
    std::int16_t destination[2] = {7, 7};
    ConvertToPcm16(destination, source, 0);
    ConvertToPcm16(destination, source, -1);
    ConvertToPcm16(nullptr, source, 1);
    ConvertToPcm16(destination, nullptr, 1);
    EXPECT_EQ(destination[0], 7);
    EXPECT_EQ(destination[1], 7);
}

TEST(RampForTest, RampLengthFollowsTheMixRate) {
    // 48000 Hz must give 139 frames, and 44000 Hz, only about 0.2% below 44100, already gives 127
    // instead of 128.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{44000, 127}, {44100, 128}, {22050, 64}, {48000, 139}};
    for (const auto& [rate, length] : cases) {
        const RampSettings ramp = RampFor(rate);
        EXPECT_EQ(ramp.rampLength, length);
        // invRampLength must equal 1 / length as a float exactly, since the ramp tests compare
        // steps built from it bit for bit.
        EXPECT_EQ(ramp.invRampLength, 1.0f / static_cast<float>(length));
    }
}

}  // namespace
}  // namespace vorlane
