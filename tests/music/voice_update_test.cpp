/*
 * Tests UpdateVoice and StepForFrequency on a one-channel engine. Each test writes channel fields,
 * sets the channel's flags through Update, and reads the voice fields back. The flags choose which
 * voice fields the call rewrites: Volume, Panning, Pitch, Trigger and Stop. The song's flags
 * choose linear (1) or Amiga (0) periods. Tables of cases pair inputs with hand-worked results,
 * including clamped, negative and overflowing values.
 */
#include "music/voice_update.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tests/music/replay_fixture.h"

namespace vorlane {
namespace {

class VoiceUpdateTest : public ::testing::Test {
protected:
    // The channel and global values are written after engine.Start, so every test begins from full
    // envelope, fadeout (65536) and global volume. The panning envelope starts at 32, which the
    // panning cases show leaves the channel's panning as set (128 stays 128).
    void SetUp() override {
        song.channelCount = 1;
        song.flags = 1;
        engine.Start(song);
        engine.globalVolume = 64;
        channel().volumeEnvelopeState.value = 64;
        channel().panningEnvelopeState.value = 32;
        channel().fadeoutVolume = 65536;
    }

    Channel& channel() { return engine.channels[0]; }
    Voice& voice() { return engine.voices[0]; }

    // The flags are replaced, not added to. Tests that do not trigger pass emptySample.
    void Update(std::uint8_t flags, const Sample& sample = emptySample) {
        channel().flags = flags;
        UpdateVoice(channel(), sample, engine);
    }

    // The engine reads the song's frequency mode, so changes to song.flags reach it.
    Song song{};
    Engine engine{test::kTestRate};
};

// The channel volume plus its delta is scaled by envelope, fadeout and global volume to 0..127.
// For example, 40 + 24 = 64 gives 127, and fadeout 32768 halves that to 63. The left and right
// bytes then split the voice volume by panning: at 128 each side gets 63, at 0 all of it goes
// left.
TEST_F(VoiceUpdateTest, VolumeBytesFollowVolumeEnvelopeFadeoutGlobalVolumeAndPanning) {
    struct Case {
        std::int32_t volume, delta, envelope, fadeout, global, panning;
        std::int32_t voiceVolume;
        std::uint8_t left, right;
    };
    const Case cases[] = {
        {64, 0, 64, 65536, 64, 128, 127, 63, 63},
        {64, 0, 64, 65536, 64, 0, 127, 127, 0},
        {64, 0, 64, 65536, 64, 255, 127, 0, 127},
        {32, 0, 64, 65536, 64, 128, 63, 31, 31},
        {64, 0, 64, 65536, 1, 128, 1, 0, 0},
        {40, 24, 64, 65536, 64, 0, 127, 127, 0},
        {64, 0, 32, 65536, 64, 0, 63, 63, 0},
        {64, 0, 64, 32768, 64, 0, 63, 63, 0},
        {64, -64, 64, 65536, 64, 0, 0, 0, 0},
        {255, 0, 64, 65536, 64, 0, 127, 127, 0},  // a sample volume past 64 stays at full scale
        {64, 0, 65535, 65536, 64, 0, 127, 127, 0},
        {64, 0, -5, 65536, 64, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        channel().volume = c.volume;
        channel().volumeDelta = c.delta;
        channel().volumeEnvelopeState.value = c.envelope;
        channel().fadeoutVolume = c.fadeout;
        engine.globalVolume = c.global;
        voice().panning = c.panning;
        Update(Channel::Volume);
        EXPECT_EQ(voice().volume, c.voiceVolume) << "volume " << c.volume << " envelope " << c.envelope;
        EXPECT_EQ(voice().leftVolume, c.left) << "volume " << c.volume << " panning " << c.panning;
        EXPECT_EQ(voice().rightVolume, c.right) << "volume " << c.volume << " panning " << c.panning;
    }
}

// Envelope 32 keeps the channel panning, 64 widens it towards 255 and 0 towards 0. For example,
// 200 becomes 232 or 168. Panning 232 then gives left floor(127 x 23 / 255) = 11 and right
// floor(127 x 232 / 255) = 115. Results outside 0..255 clamp, even from -2000000000.
TEST_F(VoiceUpdateTest, PanningWidensTowardsTheCentreAndIsClamped) {
    struct Case {
        std::int32_t panning, envelope, voicePanning;
        std::uint8_t left, right;
    };
    const Case cases[] = {
        {128, 32, 128, 63, 63}, {128, 64, 255, 0, 127}, {128, 0, 0, 127, 0},
        {200, 64, 232, 11, 115}, {200, 0, 168, 43, 83}, {20, 64, 20, 117, 9},
        {-40, 64, 0, 127, 0},     {300, 0, 255, 0, 127}, {-2000000000, 0, 0, 127, 0},
    };
    voice().volume = 127;
    for (const Case& c : cases) {
        channel().panning = c.panning;
        channel().panningEnvelopeState.value = c.envelope;
        Update(Channel::Panning);
        EXPECT_EQ(voice().panning, c.voicePanning) << "panning " << c.panning << " envelope " << c.envelope;
        EXPECT_EQ(voice().leftVolume, c.left) << "panning " << c.panning << " envelope " << c.envelope;
        EXPECT_EQ(voice().rightVolume, c.right) << "panning " << c.panning << " envelope " << c.envelope;
    }
}

// The left and right bytes must use the panning written in the same call (0), not the voice's
// earlier 255.
TEST_F(VoiceUpdateTest, VolumeAndPanningTogetherEndWithTheNewPanning) {
    channel().volume = 64;
    channel().panning = 0;
    voice().panning = 255;
    Update(Channel::Volume | Channel::Panning);
    EXPECT_EQ(voice().leftVolume, 127);
    EXPECT_EQ(voice().rightVolume, 0);
}

// In linear mode 768 period units are an octave: 3840 doubles 4608's 8363 Hz and 5376 halves it.
// Amiga frequencies divide 14317056 by the period: 14317056 / 1712 = 8362. The delta moves the
// period: 4608 with delta 64 sounds as 4544, and 1712 with delta -96 as 1616.
TEST_F(VoiceUpdateTest, FrequencyInBothModes) {
    struct Case {
        bool linear;
        std::int32_t period, delta, frequency;
    };
    const Case cases[] = {
        {true, 4608, 0, 8363},   {true, 3840, 0, 16726}, {true, 5376, 0, 4181},
        {true, 4544, 0, 8860},   {true, 4608, 64, 8860}, {false, 1712, 0, 8362},
        {false, 1616, 0, 8859},  {false, 1712, -96, 8859}, {false, -1712, 0, -8362},
    };
    for (const Case& c : cases) {
        song.flags = c.linear ? 1 : 0;
        channel().period = c.period;
        channel().periodDelta = c.delta;
        Update(Channel::Pitch);
        EXPECT_EQ(voice().frequency, c.frequency) << (c.linear ? "linear " : "amiga ") << c.period << " + " << c.delta;
    }
}

// whole is the integer part of frequency / rate, and fraction is the remainder scaled by 2^32. For
// example, 255.5 samples a frame gives 255 and 2^31. Frequencies of 50 Hz and -8362 Hz both give
// the step of 100 Hz (100 / 44000 x 2^32 = 9761289).
TEST(StepForFrequency, IsThe32Point32RatioOfFrequencyAndRate) {
    struct Case {
        std::int32_t frequency, rate, whole;
        std::uint32_t fraction;
    };
    const Case cases[] = {
        {8363, 44000, 0, 816336624u},
        {88000, 44000, 2, 0u},
        {50, 44000, 0, 9761289u},  // stepped as 100 Hz
        {-8362, 44000, 0, 9761289u},
        {44000 * 255 + 22000, 44000, 255, 2147483648u},
        // At 256 x rate and beyond the step stops just below 256 samples per frame.
        {44000 * 256, 44000, 255, 4294869683u},
        {std::numeric_limits<std::int32_t>::max(), 44000, 255, 4294869683u},
    };
    for (const Case& c : cases) {
        const VoiceStep step = StepForFrequency(c.frequency, c.rate);
        EXPECT_EQ(step.whole, c.whole) << c.frequency << " Hz at " << c.rate;
        EXPECT_EQ(step.fraction, c.fraction) << c.frequency << " Hz at " << c.rate;
    }
}

// voice.frequency keeps 50 while the step is that of 100 Hz.
TEST_F(VoiceUpdateTest, PitchSetsFrequencyAndStepButKeepsTheUnboundedFrequency) {
    song.flags = 0;
    channel().period = 286341;  // 14317056 / 286341 = 50 Hz
    Update(Channel::Pitch);
    EXPECT_EQ(voice().frequency, 50);
    EXPECT_EQ(voice().step, 0);
    EXPECT_EQ(voice().stepFrac, 9761289u);
}

// Whatever the period, whole stays below 256, so the step also fits 32 bits as 8.24 fixed point.
TEST_F(VoiceUpdateTest, ExtremePeriodsGiveAStepTheMixerCanCount) {
    struct Case {
        bool linear;
        std::int32_t period, delta;
    };
    const Case cases[] = {
        {true, 7680 - 64 * 255, 960},  // a wrapped realNote plus an arpeggio
        {true, std::numeric_limits<std::int32_t>::min(), 0},
        {false, 1, 0},
        {false, std::numeric_limits<std::int32_t>::max(), 5},
    };
    for (const Case& c : cases) {
        song.flags = c.linear ? 1 : 0;
        channel().period = c.period;
        channel().periodDelta = c.delta;
        Update(Channel::Pitch);
        EXPECT_GE(voice().step, 0);
        EXPECT_LT(voice().step, 256) << c.period;
        // Eight whole bits above the fraction's upper 24 bits.
        const std::uint64_t count824 = (std::uint64_t(voice().step) << 24) + (voice().stepFrac >> 8);
        EXPECT_LT(count824, std::uint64_t{1} << 32);
    }
}

// The second period sums to 0 (100 - 100). The voice keeps the 1712 frequency and step, and the
// Pitch flag is cleared from the channel.
TEST_F(VoiceUpdateTest, AZeroPeriodLeavesFrequencyAndStepAlone) {
    song.flags = 0;
    channel().period = 1712;
    Update(Channel::Pitch);
    const Voice before = voice();
    channel().period = 100;
    channel().periodDelta = -100;
    Update(Channel::Pitch);
    EXPECT_EQ(voice().frequency, before.frequency);
    EXPECT_EQ(voice().step, before.step);
    EXPECT_EQ(voice().stepFrac, before.stepFrac);
    EXPECT_EQ(channel().flags & Channel::Pitch, 0);
}

// The loop ends at 100 + 200 = 300. An offset from 0 to 299 becomes the start position, while 300,
// anything past it and -1 start at 0. Each trigger also clears the fraction, turns the direction
// forwards and uses up the pending offset.
TEST_F(VoiceUpdateTest, TriggerStartsAtAPendingOffsetBelowTheLoopEndOnly) {
    std::unique_ptr<Sample> sample{test::NewSample({.length = 1000, .loopMode = LoopForward,
                                                    .loopStart = 100, .loopLength = 200})};
    struct Case {
        std::int32_t offset, position;
    };
    const Case cases[] = {{0, 0}, {256, 256}, {299, 299}, {300, 0}, {768, 0}, {-1, 0}};
    for (const Case& c : cases) {
        voice().position = 77;
        voice().positionFrac = 5;
        voice().direction = DirectionBackward;
        voice().sampleOffset = c.offset;
        Update(Channel::Trigger, *sample);
        EXPECT_EQ(voice().sample, sample.get());
        EXPECT_EQ(voice().position, c.position) << "offset " << c.offset;
        EXPECT_EQ(voice().positionFrac, 0u);
        EXPECT_EQ(voice().sampleOffset, 0);
        EXPECT_EQ(voice().direction, DirectionForward);
    }
}

// Stop drops the sample and clears position, fraction and pending offset; the next Trigger
// attaches the sample again.
TEST_F(VoiceUpdateTest, StopSilencesTheVoiceUntilTheNextTrigger) {
    std::unique_ptr<Sample> sample{test::NewSample({})};
    voice().sampleOffset = 256;
    Update(Channel::Trigger, *sample);
    voice().position = 400;
    voice().sampleOffset = 512;
    Update(Channel::Stop, *sample);
    EXPECT_EQ(voice().sample, nullptr);
    EXPECT_EQ(voice().position, 0);
    EXPECT_EQ(voice().positionFrac, 0u);
    EXPECT_EQ(voice().sampleOffset, 0);
    Update(Channel::Trigger, *sample);
    EXPECT_EQ(voice().sample, sample.get());
}

// With no flag set, none of the channel's values reach the voice: volume, frequency and panning
// stay 0, the step stays 1, and no sample is attached.
TEST_F(VoiceUpdateTest, FieldsWhoseFlagIsClearStayUntouched) {
    channel().volume = 64;
    channel().period = 4608;
    channel().panning = 0;
    Update(0);
    EXPECT_EQ(voice().volume, 0);
    EXPECT_EQ(voice().frequency, 0);
    EXPECT_EQ(voice().panning, 0);
    EXPECT_EQ(voice().step, 1);
    EXPECT_EQ(voice().sample, nullptr);
}

}  // namespace
}  // namespace vorlane
