/*
 * Unit tests for the per-tick effect routines: vibrato, tremolo, tremor, tone portamento, the
 * slides, auto-vibrato, envelopes, fadeout, multi-retrig and arpeggio. Each test builds a bare
 * Channel, Engine or Instrument, calls one step, and checks the fields and Channel flags it
 * changed. AsDefined supplies one shared, read-only Engine at the test rate. EnvelopeSequence owns
 * an Instrument and Channel pair and calls StepEnvelopes once per tick. It collects the volume
 * envelope value after each call, so a test can compare a whole run against a list.
 */
#include "music/modulators.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "music/instrument_modulators.h"
#include "tests/music/replay_fixture.h"

namespace vorlane {
namespace {

// Vibrato and tremolo as defined (tracker mode's forms are pinned in tracker_mode_test).
const Engine& AsDefined() {
    // Built on first use and shared by every test that calls AsDefined; being const, no test can
    // change what the others see.
    static const Engine engine(test::kTestRate);
    return engine;
}

TEST(SineMagnitude, MatchesTheVibratoTableOverAllPhases) {
    // A half cycle of 32 magnitudes, so phase 16 gives the peak 255. The loop maps phases -32..31
    // onto it with (phase + 32) % 32, so phase -1 reads index 31 (25) and both -32 and 0 read
    // index 0.
    const std::int32_t half[32] = {0,   25,  49,  74,  97,  120, 142, 162, 181, 197, 212,
                                   225, 236, 244, 251, 254, 255, 254, 251, 244, 236, 225,
                                   212, 197, 181, 162, 142, 120, 97,  74,  49,  25};
    for (int phase = -32; phase < 32; ++phase) {
        EXPECT_EQ(SineMagnitude(static_cast<std::int8_t>(phase)), half[(phase + 32) % 32]) << "phase " << phase;
    }
}

TEST(VibratoStep, OffsetIsSignedByPhaseAndRoundedToFourPeriodUnits) {
    struct Case {
        std::int8_t phase;
        std::uint8_t depth;
        std::int32_t delta;
    };
    // The expected values fit magnitude × depth / 128, truncated, then times four, negated for a
    // positive phase. For example, phase 16 and depth 15 give 255 × 15 / 128 = 29, then 116, then
    // -116. Phase 8 and depth 8 give 181 × 8 / 128 = 11, then -44.
    const Case cases[] = {{16, 15, -116}, {-16, 15, 116}, {16, 1, -4}, {0, 15, 0}, {8, 8, -44}, {-8, 8, 44}};
    for (const Case& c : cases) {
        Channel channel;
        channel.vibratoPosition = c.phase;
        channel.vibratoDepth = c.depth;
        // Preset to a junk value so the check shows the offset replaces periodDelta rather than
        // adding to it.
        channel.periodDelta = 999;
        VibratoStep(AsDefined(), channel);
        EXPECT_EQ(channel.periodDelta, c.delta) << "phase " << int{c.phase} << " depth " << int{c.depth};
        // VibratoStep leaves the phase alone, unlike TremoloStep, which advances it.
        EXPECT_EQ(channel.vibratoPosition, c.phase);
        EXPECT_EQ(channel.flags, Channel::Pitch);
    }
}

TEST(AdvanceVibrato, WrapsThePhaseIntoMinus32To31) {
    Channel channel;
    channel.vibratoSpeed = 15;
    std::vector<int> phases;
    for (int i = 0; i < 5; ++i) {
        AdvanceVibrato(channel);
        phases.push_back(channel.vibratoPosition);
    }
    // At speed 15 the third step reaches 45, which is past 31, so 64 is taken off to give -19.
    // Then -4 and 11 follow.
    EXPECT_EQ(phases, (std::vector<int>{15, 30, -19, -4, 11}));
}

TEST(TremoloStep, KeepsTheAudibleVolumeInsideZeroTo64) {
    struct Case {
        std::int8_t phase;
        std::uint8_t depth;
        std::int32_t volume, delta;
    };
    // The raw offset fits magnitude × depth / 64, positive for a positive phase, so 255 × 15 / 64
    // = 59. It is then cut so volume + delta stays in 0..64. Volume 60 gets only +4, and volume 40
    // with a negative phase gets -40.
    const Case cases[] = {
        {16, 15, 60, 4}, {-16, 15, 0, 0}, {-16, 15, 40, -40}, {16, 15, 0, 59}, {8, 4, 32, 11}, {-8, 4, 32, -11},
    };
    for (const Case& c : cases) {
        Channel channel;
        channel.tremoloPosition = c.phase;
        channel.tremoloDepth = c.depth;
        channel.volume = c.volume;
        TremoloStep(AsDefined(), channel);
        EXPECT_EQ(channel.volumeDelta, c.delta) << "phase " << int{c.phase} << " volume " << c.volume;
        EXPECT_EQ(channel.flags, Channel::Volume);
    }
}

TEST(TremoloStep, AdvancesThePhaseEveryTick) {
    Channel channel;
    channel.tremoloSpeed = 8;
    channel.tremoloPosition = 28;
    TremoloStep(AsDefined(), channel);
    // Speed 8 from 28 reaches 36, which wraps by 64 to -28.
    EXPECT_EQ(channel.tremoloPosition, -28);
}

TEST(TremorStep, CyclesAudibleAndMutedTicks) {
    struct Case {
        std::uint8_t on, off;
        std::vector<bool> muted;
    };
    // Each case lists on-ticks audible ticks, then off-ticks muted ones, repeating. With both
    // counts zero, every tick is muted.
    const Case cases[] = {
        {3, 2, {false, false, false, true, true, false, false, false, true, true}},  // T21
        {2, 1, {false, false, true, false, false, true}},                            // T10
        {0, 0, {true, true, true, true}},  // T00 on a channel that never had a parameter
    };
    for (const Case& c : cases) {
        Channel channel;
        channel.volume = 50;
        channel.tremorOnTicks = c.on;
        channel.tremorOffTicks = c.off;
        for (std::size_t tick = 0; tick < c.muted.size(); ++tick) {
            // Cleared each tick because a muted tick shows up only as volumeDelta set to minus the
            // volume (-50 here). An audible tick must leave it at 0.
            channel.volumeDelta = 0;
            TremorStep(channel);
            EXPECT_EQ(channel.volumeDelta == -50, c.muted[tick]) << "on " << int{c.on} << " off " << int{c.off} << " tick " << tick;
        }
    }
}

TEST(TonePortamentoStep, MovesByFourTimesTheSpeedAndStopsExactlyOnTheTarget) {
    struct Case {
        std::int32_t from, target;
        std::uint8_t speed;
        std::vector<std::int32_t> periods;
    };
    // Speed 0x10 moves 64 period units per tick. 4032 - 64 would pass 4000, so the tenth call
    // lands exactly on the target and stays there. Going upward, 4064 + 64 is cut to 4100. A
    // channel already on its target still gets the Pitch flag.
    const Case cases[] = {
        {4608, 4000, 0x10, {4544, 4480, 4416, 4352, 4288, 4224, 4160, 4096, 4032, 4000, 4000}},
        {4000, 4100, 0x10, {4064, 4100, 4100}},
        {4000, 4000, 0x10, {4000}},
    };
    for (const Case& c : cases) {
        Channel channel;
        channel.period = c.from;
        channel.targetPeriod = c.target;
        channel.tonePortaSpeed = c.speed;
        for (std::int32_t expected : c.periods) {
            // Reset so each call's Pitch flag is checked on its own, not left over from the call
            // before.
            channel.flags = 0;
            TonePortamentoStep(channel);
            EXPECT_EQ(channel.period, expected) << "from " << c.from << " to " << c.target;
            EXPECT_EQ(channel.flags, Channel::Pitch);
        }
    }
}

TEST(Slides, VolumePanningAndGlobalVolumeFollowTheirMemory) {
    struct Case {
        std::uint8_t memory;
        std::int32_t from, volume, panning, global;
    };
    // The high nibble slides up and the low nibble slides down. Volume and global volume are cut
    // to 0..64 and panning to 0..255. So 0xF0 from 60 gives 64, 75 and 64, and 0x80 from 250 gives
    // 64, 255 and 64.
    const Case cases[] = {
        {0x0F, 40, 25, 25, 25}, {0xF0, 40, 55, 55, 55}, {0x11, 40, 41, 41, 41},  // both nibbles: up only
        {0x0F, 5, 0, 0, 0},     {0xF0, 60, 64, 75, 64}, {0x00, 40, 40, 40, 40},
        {0x80, 250, 64, 255, 64},
    };
    for (const Case& c : cases) {
        Channel channel;
        channel.volume = c.from;
        channel.panning = c.from;
        channel.volumeSlideMemory = c.memory;
        channel.panningSlideMemory = c.memory;
        VolumeSlide(channel);
        PanningSlide(channel);
        EXPECT_EQ(channel.volume, c.volume) << std::hex << int{c.memory} << " from " << std::dec << c.from;
        EXPECT_EQ(channel.panning, c.panning) << std::hex << int{c.memory} << " from " << std::dec << c.from;
        // Both flags are expected even for memory 0x00, where nothing moves.
        EXPECT_EQ(channel.flags, Channel::Volume | Channel::Panning);

        // A fresh Engine per case, so the global volume starts from the case's value and not the
        // one before it.
        Engine engine(test::kTestRate);
        engine.globalVolume = c.from;
        engine.globalVolumeSlideMemory = c.memory;
        GlobalVolumeSlide(engine);
        EXPECT_EQ(engine.globalVolume, c.global) << std::hex << int{c.memory} << " from " << std::dec << c.from;
    }
}

TEST(PanningSlide, StartsFromWhereverTheVolumeColumnLeftThePanning) {
    struct Case {
        std::uint8_t memory;
        std::int32_t from, panning;
    };
    // Only the limit in the direction of the slide is applied. An upward slide caps at 255 and a
    // downward one floors at 0, so 300 sliding down gives 285 and -40 sliding up gives -25. Starts
    // at the 32-bit extremes must not wrap.
    const Case cases[] = {
        {0xF0, 2147483647, 255},  {0x0F, -2147483647 - 1, 0}, {0xF0, 2147483640, 255},
        {0x0F, -2147483640, 0},   {0x0F, 300, 285},           {0xF0, -40, -25},
    };
    for (const Case& c : cases) {
        Channel channel;
        channel.panning = c.from;
        channel.panningSlideMemory = c.memory;
        PanningSlide(channel);
        EXPECT_EQ(channel.panning, c.panning) << std::hex << int{c.memory} << " from " << std::dec << c.from;
    }
}

TEST(AddSaturated, HoldsAtTheLimitsOf32Bits) {
    // Sums beyond the int32 range stick at the limit instead of wrapping round.
    EXPECT_EQ(AddSaturated(1000, 1020), 2020);
    EXPECT_EQ(AddSaturated(2147483000, 1020), 2147483647);
    EXPECT_EQ(AddSaturated(-2147483000, -1020), -2147483647 - 1);
}

TEST(AutoVibratoStep, WaveformsByType) {
    struct Case {
        std::uint8_t type;
        std::int32_t position, delta;
    };
    // Depth 64 and a 256-step phase are used. Type 1 gives +64 for positions 0..127 and -64 from
    // 128. Type 0 peaks at 63 at position 64 and crosses zero at 128. Types 4 and 255 give 0 but
    // still mark Pitch.
    const Case cases[] = {
        {0, 0, 0},   {0, 64, 63},  {0, 192, -63}, {0, 128, 0},   {1, 0, 64},    {1, 127, 64},
        {1, 128, -64}, {2, 0, 0},  {2, 127, -64}, {2, 128, 64},  {2, 255, 0},   {3, 0, 0},
        {3, 128, 64}, {3, 129, -64}, {3, 255, -1}, {4, 64, 0},   {255, 200, 0},  // no waveform above 3
    };
    // One instrument serves all cases; only the type changes, and the rate stays at its default.
    Instrument instrument;
    instrument.vibratoDepth = 64;
    for (const Case& c : cases) {
        instrument.vibratoType = c.type;
        Channel channel;
        channel.autoVibratoPosition = c.position;
        AutoVibratoStep(channel, instrument);
        EXPECT_EQ(channel.periodDelta, c.delta) << "type " << int{c.type} << " position " << c.position;
        EXPECT_EQ(channel.flags, Channel::Pitch);
    }
}

TEST(AutoVibratoStep, SweepFadesInOverSweepTicks) {
    struct Case {
        std::uint8_t sweep;
        std::vector<std::int32_t> deltas;
    };
    // The offset grows by depth / sweep per tick until the full depth 16 is reached. Sweep 0 gives
    // full depth from the first tick, and sweep 1 gives 0 and then full depth.
    const Case cases[] = {
        {4, {0, 4, 8, 12, 16, 16, 16}},  // 0/4, 1/4, 2/4, 3/4, then full depth
        {0, {16, 16}},
        {1, {0, 16, 16}},
    };
    Instrument instrument;
    instrument.vibratoType = 1;  // square: +64 for the first half cycle
    instrument.vibratoDepth = 16;
    for (const Case& c : cases) {
        instrument.vibratoSweep = c.sweep;
        Channel channel;
        for (std::int32_t expected : c.deltas) {
            channel.periodDelta = 0;
            AutoVibratoStep(channel, instrument);
            EXPECT_EQ(channel.periodDelta, expected) << "sweep " << int{c.sweep};
        }
        // The sweep counter stops at the instrument's sweep and does not keep counting.
        EXPECT_EQ(channel.autoVibratoSweep, c.sweep);
    }
}

TEST(AutoVibratoStep, AddsToTheEffectsOffsetAndWrapsThePhase) {
    Instrument instrument;
    instrument.vibratoType = 1;
    instrument.vibratoDepth = 16;
    instrument.vibratoRate = 200;
    Channel channel;
    channel.periodDelta = -100;
    AutoVibratoStep(channel, instrument);
    // -100 + 16: auto-vibrato adds to the offset the effects left, unlike VibratoStep. The offset
    // is +16, not -16, so it was taken at position 0, before the rate of 200 was added.
    EXPECT_EQ(channel.periodDelta, -84);
    EXPECT_EQ(channel.autoVibratoPosition, 200);
    AutoVibratoStep(channel, instrument);
    // 200 + 200 = 400, wrapped by 256 to 144.
    EXPECT_EQ(channel.autoVibratoPosition, 144);
}

// Calls the envelope step as the replay does (every tick until finished) and collects the values.
class EnvelopeSequence {
public:
    // Loads the points into the volume envelope starting at index 0. It sets the count, flags,
    // sustain and loop indices, then applies instrument defaults to the channel before any tick is
    // stepped.
    explicit EnvelopeSequence(std::initializer_list<EnvelopePoint> points, std::uint8_t type,
                              std::uint8_t sustain = 0, std::uint8_t loopStart = 0, std::uint8_t loopEnd = 0) {
        Envelope& envelope = instrument_.volumeEnvelope;
        std::size_t i = 0;
        for (const EnvelopePoint& point : points) {
            envelope.points[i++] = point;
        }
        envelope.pointCount = static_cast<std::uint8_t>(points.size());
        envelope.flags = type;
        envelope.sustain = sustain;
        envelope.loopStart = loopStart;
        envelope.loopEnd = loopEnd;
        ApplyInstrumentDefaults(channel_, emptySample);
    }

    // Returns one value per call, read after the step. The first entry is therefore the envelope
    // at its first point.
    std::vector<std::int32_t> Next(int ticks) {
        std::vector<std::int32_t> values;
        for (int i = 0; i < ticks; ++i) {
            // Flags are cleared each tick, so channel().flags after Next shows only what the last
            // step marked.
            channel_.flags = 0;
            StepEnvelopes(channel_, instrument_);
            values.push_back(channel_.volumeEnvelopeState.value);
        }
        return values;
    }

    Channel& channel() { return channel_; }
    Instrument& instrument() { return instrument_; }

private:
    Instrument instrument_;
    Channel channel_;
};

TEST(EnvelopeStep, PlaysTheExampleSequences) {
    struct Case {
        const char* name;
        EnvelopeSequence envelope;
        std::vector<std::int32_t> values;
    };
    // The expected values follow straight lines between points, rounded down: 57.6 at tick 1 gives
    // 57. For "loop", reaching the loop end at x 8 jumps straight back to point 1. The value 32
    // never appears, and 64, 56, 48, 40 repeats every four ticks.
    Case cases[] = {
        {"fall", EnvelopeSequence({{0, 64}, {10, 0}}, EnvelopeOn),
         {64, 57, 51, 44, 38, 32, 25, 19, 12, 6, 0, 0, 0}},
        {"sustain", EnvelopeSequence({{0, 0}, {4, 64}, {8, 32}}, EnvelopeOn | EnvelopeSustain, 1),
         {0, 16, 32, 48, 64, 64, 64, 64}},
        {"loop", EnvelopeSequence({{0, 0}, {4, 64}, {8, 32}}, EnvelopeOn | EnvelopeLoop, 0, 1, 2),
         {0, 16, 32, 48, 64, 56, 48, 40, 64, 56, 48, 40, 64}},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.envelope.Next(static_cast<int>(c.values.size())), c.values) << c.name;
    }
}

TEST(EnvelopeStep, SustainHoldsValueAndTickUntilTheRelease) {
    EnvelopeSequence envelope({{0, 0}, {4, 64}, {8, 32}}, EnvelopeOn | EnvelopeSustain, 1);
    envelope.Next(5);
    // Taken at the sustain point after five ticks, so the following ticks can be checked to
    // neither move the value nor advance the tick.
    const EnvelopeState held = envelope.channel().volumeEnvelopeState;
    EXPECT_EQ(envelope.Next(3), (std::vector<std::int32_t>{64, 64, 64}));
    EXPECT_EQ(envelope.channel().volumeEnvelopeState.tick, held.tick);
    // A held envelope is still stepped and still marks Volume.
    EXPECT_EQ(envelope.channel().flags, Channel::Volume);

    envelope.channel().keyOff = 1;
    // After the release it runs on down to the last point, 32, in steps of 8. It then stops and
    // finishes.
    EXPECT_EQ(envelope.Next(6), (std::vector<std::int32_t>{64, 56, 48, 40, 32, 32}));
    EXPECT_EQ(envelope.channel().volumeEnvelopeState.finished, 1);
    EXPECT_EQ(envelope.channel().flags, 0);  // a finished envelope is not stepped
}

TEST(EnvelopeStep, PointsWhoseXDoNotIncreaseCannotRunAway) {
    // Point 2 lies before point 1: it is reached as soon as the tick has passed it.
    EnvelopeSequence backwards({{0, 0}, {10, 64}, {5, 20}, {6, 10}}, EnvelopeOn);
    const std::vector<std::int32_t> values = backwards.Next(16);
    // Tick 10 reaches point 1 at 64. By tick 11 points 2 and 3 have already been passed, so the
    // envelope moves on through them and ends finished on 10.
    EXPECT_EQ(values[10], 64);
    EXPECT_EQ(values[11], 20);
    EXPECT_EQ(backwards.channel().volumeEnvelopeState.finished, 1);
    EXPECT_EQ(values.back(), 10);

    EnvelopeSequence flat({{0, 64}, {0, 32}, {0, 0}}, EnvelopeOn);
    // With every x at 0, one point is taken per tick.
    EXPECT_EQ(flat.Next(4), (std::vector<std::int32_t>{64, 32, 0, 0}));
}

TEST(EnvelopeStep, NeverReadsPastItsPoints) {
    // Counts above 12, loop points beyond the count and sustain points beyond it.
    EnvelopeSequence tooMany({{0, 64}, {2, 0}}, EnvelopeOn | EnvelopeLoop | EnvelopeSustain, 200, 40, 1);
    // Set after construction so the count goes past the points that were loaded. The run must stop
    // at the last slot allowed by maxEnvelopePoints.
    tooMany.instrument().volumeEnvelope.pointCount = 255;
    const std::vector<std::int32_t> values = tooMany.Next(30);
    EXPECT_EQ(values[2], 0);
    EXPECT_EQ(tooMany.channel().volumeEnvelopeState.point, maxEnvelopePoints - 1);
    EXPECT_EQ(tooMany.channel().volumeEnvelopeState.finished, 1);

    EnvelopeSequence badLoop({{0, 64}, {2, 0}, {4, 32}}, EnvelopeOn | EnvelopeLoop, 0, 12, 1);
    // A loop start beyond the points is ignored. The envelope plays straight through 64, 0, 32 and
    // holds the last value.
    EXPECT_EQ(badLoop.Next(6), (std::vector<std::int32_t>{64, 32, 0, 16, 32, 32}));
}

TEST(EnvelopeStep, PanningEnvelopeMarksPanning) {
    Instrument instrument;
    instrument.panningEnvelope.points[0] = {0, 0};
    instrument.panningEnvelope.points[1] = {2, 64};
    instrument.panningEnvelope.pointCount = 2;
    instrument.panningEnvelope.flags = EnvelopeOn;
    Channel channel;
    ApplyInstrumentDefaults(channel, emptySample);
    channel.flags = 0;
    StepEnvelopes(channel, instrument);
    // Only the panning envelope is on, so the first step marks Panning alone.
    EXPECT_EQ(channel.flags, Channel::Panning);
    StepEnvelopes(channel, instrument);
    // Halfway from 0 to 64 over two ticks.
    EXPECT_EQ(channel.panningEnvelopeState.value, 32);
}

TEST(StepFadeout, CountsDownAfterTheReleaseOnly) {
    Instrument instrument;
    instrument.fadeout = 40000;
    Channel channel;
    channel.fadeoutVolume = 65536;
    StepFadeout(channel, instrument);
    // Before keyOff the fadeout neither counts down nor marks anything.
    EXPECT_EQ(channel.fadeoutVolume, 65536);
    EXPECT_EQ(channel.flags, 0);
    channel.keyOff = 1;
    StepFadeout(channel, instrument);
    EXPECT_EQ(channel.fadeoutVolume, 25536);
    StepFadeout(channel, instrument);
    // 25536 - 40000 is cut to 0 and does not go negative.
    EXPECT_EQ(channel.fadeoutVolume, 0);
    // Flags are not cleared between calls here, so this covers both released calls.
    EXPECT_EQ(channel.flags, Channel::Volume);
}

TEST(MultiRetrig, VolumeChangeTable) {
    struct Case {
        std::uint8_t change;
        std::int32_t from, to;
        bool marksVolume;
    };
    // The volume changes by code: 1..5 subtract 1, 2, 4, 8 and 16, and 9..13 add the same amounts.
    // 6 takes two thirds (40 to 26), 7 halves (41 to 20), 14 takes one and a half (41 to 61), and
    // 15 doubles. Results are cut to 0..64. Code 8 changes nothing but still marks Volume, while
    // code 0 does not.
    const Case cases[] = {
        {0, 40, 40, false}, {1, 40, 39, true}, {2, 40, 38, true},  {3, 40, 36, true},
        {4, 40, 32, true},  {5, 40, 24, true}, {5, 10, 0, true},   {6, 40, 26, true},
        {7, 41, 20, true},  {8, 40, 40, true}, {9, 40, 41, true},  {10, 40, 42, true},
        {11, 40, 44, true}, {12, 40, 48, true}, {13, 40, 56, true}, {13, 60, 64, true},
        {14, 41, 61, true}, {15, 20, 40, true}, {15, 40, 64, true},
    };
    Engine engine(test::kTestRate);
    // Tick 3 is a multiple of the interval 3, so every case retriggers.
    engine.tick = 3;
    for (const Case& c : cases) {
        Channel channel;
        channel.volume = c.from;
        channel.retrigVolumeChange = c.change;
        channel.retrigInterval = 3;
        MultiRetrig(engine, channel);
        EXPECT_EQ(channel.volume, c.to) << "change " << int{c.change} << " from " << c.from;
        EXPECT_EQ((channel.flags & Channel::Volume) != 0, c.marksVolume) << "change " << int{c.change};
        EXPECT_NE(channel.flags & Channel::Trigger, 0);
    }
}

TEST(MultiRetrig, FiresOnlyOnTicksThatAreMultiplesOfTheInterval) {
    Engine engine(test::kTestRate);
    Channel channel;
    channel.retrigInterval = 2;
    for (int tick = 1; tick < 6; ++tick) {
        engine.tick = tick;
        channel.flags = 0;
        MultiRetrig(engine, channel);
        EXPECT_EQ((channel.flags & Channel::Trigger) != 0, tick % 2 == 0) << "tick " << tick;
    }
    // An interval of 0 must neither trigger nor touch the flags.
    channel.retrigInterval = 0;
    channel.flags = 0;
    MultiRetrig(engine, channel);
    EXPECT_EQ(channel.flags, 0);
}

TEST(Arpeggio, AddsTheNibblesInSemitonesOnTicksOneAndTwoOfEachThree) {
    Song linearSong{};
    // Flag bit 1 makes Start pick linear periods. The default Song gives Amiga periods.
    linearSong.flags = 1;
    const Song amigaSong{};
    Engine linear(test::kTestRate);
    linear.Start(linearSong);
    Engine amiga(test::kTestRate);
    amiga.Start(amigaSong);
    Channel channel;
    channel.realNote = 48;
    const std::int32_t amigaThree = AmigaPeriod(51, 0) - AmigaPeriod(48, 0);
    const std::int32_t amigaSeven = AmigaPeriod(55, 0) - AmigaPeriod(48, 0);
    // Indexed by tick. Tick % 3 picks no offset, the high nibble (3) or the low nibble (7). Linear
    // mode gives 64 units per semitone: 3 × 64 = 192 and 7 × 64 = 448.
    const std::int32_t linearDeltas[] = {0, 192, 448, 0, 192, 448};
    const std::int32_t amigaDeltas[] = {0, amigaThree, amigaSeven, 0, amigaThree, amigaSeven};
    for (int tick = 1; tick < 6; ++tick) {
        // Both engines run the same tick, so the two period modes are compared on identical input.
        linear.tick = amiga.tick = tick;
        channel.periodDelta = 0;
        Arpeggio(linear, channel, emptySample, 0x37);
        EXPECT_EQ(channel.periodDelta, linearDeltas[tick]) << "linear tick " << tick;
        channel.periodDelta = 0;
        Arpeggio(amiga, channel, emptySample, 0x37);
        EXPECT_EQ(channel.periodDelta, amigaDeltas[tick]) << "amiga tick " << tick;
    }
    EXPECT_LT(amigaThree, 0);  // a smaller Amiga period is a higher note
}

}  // namespace
}  // namespace vorlane
