/*
 * Unit tests of the replay's tick handler, stepping an Engine tick by tick without mixing, on
 * songs built in code by the fixture (one 64-row pattern, one instrument, speed 6, 125 BPM, linear
 * periods) or, in the first test, written and loaded as an XM module. ReplayTest rebuilds the song
 * with Build, fills cells through At, then Start makes a fresh engine at 44,000 Hz; Ticks and Rows
 * advance it and channel() and voice() expose the state each tick leaves. Build must come before
 * At and Start, since it drops the engine and replaces the song, so each looped case repeats all
 * three. Reading state after Ticks(1) inspects what that row's tick 0 did.
 */
#include "music/replay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/music/replay_fixture.h"

namespace vorlane {
namespace {

// Effect numbers as stored in a cell; lettered effects count on from A = 10, so 20 is K, 21 L, 27
// R, 29 T and 33 X.
constexpr std::uint8_t kEffectTonePorta = 3;
constexpr std::uint8_t kEffectVolumeSlide = 10;
constexpr std::uint8_t kEffectJump = 11;
constexpr std::uint8_t kEffectSetVolume = 12;
constexpr std::uint8_t kEffectBreak = 13;
constexpr std::uint8_t kEffectSpeed = 15;
constexpr std::uint8_t kEffectGlobalVolume = 16;
constexpr std::uint8_t kEffectGlobalSlide = 17;
constexpr std::uint8_t kEffectKeyOff = 20;
constexpr std::uint8_t kEffectEnvelopePosition = 21;
constexpr std::uint8_t kEffectRetrig = 27;
constexpr std::uint8_t kEffectTremor = 29;
constexpr std::uint8_t kEffectExtraFine = 33;
constexpr std::uint8_t kC4 = 49;  // realNote 48: period 4608, 8363 Hz

class ReplayTest : public ::testing::Test {
protected:
    // The engine is dropped first because it holds the song it was started with, which the next
    // line replaces.
    void Build(int channelCount, std::vector<std::int32_t> patternRows = {64}) {
        engine.reset();
        song = test::MakeSong(channelCount, std::move(patternRows));
    }
    NoteCell& At(int row, int channel = 0, int pattern = 0) { return test::Cell(*song, pattern, row, channel); }
    void Start() { engine = test::StartReplay(*song); }
    void Ticks(int count) { test::RunTicks(*engine, count); }
    // Counts ticks at the engine's current speed, so after a speed change a row is a different
    // number of ticks, and at speed 0 it runs none.
    void Rows(int count) { Ticks(count * engine->speed); }
    Channel& channel(int i = 0) { return engine->channels[i]; }
    Voice& voice(int i = 0) { return engine->voices[i]; }
    // Only instrument 0's envelope is changed; points past the list keep their earlier values, and
    // pointCount limits which are used.
    void SetVolumeEnvelope(std::vector<EnvelopePoint> points, std::uint8_t type, std::uint8_t sustain = 0) {
        Envelope& envelope = song->instruments[0].volumeEnvelope;
        for (std::size_t i = 0; i < points.size(); ++i) {
            envelope.points[i] = points[i];
        }
        envelope.pointCount = static_cast<std::uint8_t>(points.size());
        envelope.flags = type;
        envelope.sustain = sustain;
    }

    // Tests that never call Build use this one-channel song.
    std::unique_ptr<Song> song = test::MakeSong(1);
    // Declared after the song, so that it goes first.
    std::unique_ptr<Engine> engine;
};

TEST_F(ReplayTest, AWrittenModulePlaysThroughTheTickHandlerTheLoaderSets) {
    XmSample sample = XmSample::Pcm8(std::vector<std::int8_t>(400, 20));
    sample.volume = 48;
    sample.panning = 200;
    XmModule module = XmModule::OneSample(sample, 4);
    module.channelCount = 2;
    module.patterns.clear();
    XmPattern& first = module.AddPattern(4);
    // Note 61 is C-5, an octave up, so voice 1 plays at 2 x 8363 = 16726 Hz; volume byte 0x30 sets
    // channel volume 0x30 - 0x10 = 32.
    first.At(0, 0) = {kC4, 1};
    first.At(0, 1) = {61, 1, 0x30};
    first.At(1, 0) = {kXmKeyOff};
    first.At(2, 1) = {0, 0, 0, kEffectBreak, 0x02};
    module.AddPattern(4);
    module.orders = {0, 1};
    module.restartPosition = 1;
    song = test::LoadWritten(module);
    ASSERT_NE(song, nullptr);
    ASSERT_EQ(song->tickHandler, &ReplayTick);
    Start();

    // Calling the handler the loader installed runs row 0's tick 0.
    song->tickHandler(*engine);
    EXPECT_EQ(voice(0).frequency, 8363);
    EXPECT_EQ(voice(1).frequency, 16726);
    EXPECT_EQ(channel(0).volume, 48);
    EXPECT_EQ(channel(1).volume, 32);
    EXPECT_EQ(voice(0).panning, 200);
    // The rest of row 0 and then row 1's tick 0, where the key-off lands; without a volume
    // envelope the voice goes silent at once.
    Ticks(5 + 1);
    EXPECT_EQ(channel(0).keyOff, 1);
    EXPECT_EQ(voice(0).volume, 0);
    // The rest of row 1, all of row 2 with its D02, then tick 0 of order 1 at row 2.
    Ticks(5 + 6 + 1);
    EXPECT_EQ(engine->order, 1);
    EXPECT_EQ(engine->row, 2);
    // Rows 2 and 3 of order 1 then run out the 4-row pattern; order 1 is the last, so play resumes
    // at restart position 1.
    Ticks(5 + 6 + 1);
    EXPECT_EQ(engine->order, 1);  // the natural end goes to the restart position
    EXPECT_EQ(engine->row, 0);
}

TEST_F(ReplayTest, NotesAndInstrumentsSetTheTriggerAndUpdateFlags) {
    struct Case {
        NoteCell cell;
        std::uint8_t flags;
    };
    // A note with an instrument sets all four flags, a note alone omits Panning, an instrument
    // alone omits Trigger, and an empty cell still asks for pitch and volume updates.
    const Case cases[] = {
        {{kC4, 1}, Channel::Trigger | Channel::Pitch | Channel::Volume | Channel::Panning},
        {{kC4, 0}, Channel::Trigger | Channel::Pitch | Channel::Volume},
        {{0, 1}, Channel::Pitch | Channel::Volume | Channel::Panning},
        {{0, 0}, Channel::Pitch | Channel::Volume},
    };
    for (const Case& c : cases) {
        Build(1);
        At(0) = {kC4, 1};
        At(1) = c.cell;
        Start();
        Rows(1);
        // Moving the position before row 1's tick 0 shows whether that tick restarted the sample.
        voice().position = 300;
        Ticks(1);
        const bool triggered = (c.flags & Channel::Trigger) != 0;
        EXPECT_EQ(channel().flags, c.flags) << "note " << int{c.cell.note} << " instrument " << int{c.cell.instrument};
        EXPECT_EQ(voice().position, triggered ? 0 : 300) << "note " << int{c.cell.note} << " instrument " << int{c.cell.instrument};
    }
}

TEST_F(ReplayTest, TheFirstNoteStartsTheVoice) {
    At(0) = {kC4, 1};
    Start();
    EXPECT_EQ(voice().sample, nullptr);
    Ticks(1);
    EXPECT_EQ(voice().sample, test::SampleOf(*song, 0));
}

TEST_F(ReplayTest, ANoteWithInstrumentStartsTheSampleAtItsVolumeAndPanning) {
    test::GiveInstruments(*song, 1, {.volume = 40, .panning = 64});
    At(0) = {kC4, 1};
    Start();
    Ticks(1);
    EXPECT_EQ(channel().volume, 40);
    EXPECT_EQ(channel().panning, 64);
    // Channel volume 40 becomes 40 x 127.5 / 64 = 79.7, truncated to 79.
    EXPECT_EQ(voice().volume, 79);
    EXPECT_EQ(voice().panning, 64);
    EXPECT_EQ(voice().frequency, 8363);
    EXPECT_EQ(voice().position, 0);
    EXPECT_EQ(voice().direction, DirectionForward);
}

TEST_F(ReplayTest, TonePortamentoRowsNeitherMoveThePeriodNorRetrigger) {
    struct Case {
        const char* name;
        NoteCell cell;
        std::int32_t periodAfterTick1;
    };
    // The target C-5 is 4608 - 12 x 64 = 3840; a speed of 0x10 (and volume byte 0xF1) moves 64 a
    // tick. 0xF0 and effect 5 have no speed stored yet, so the period holds.
    const Case cases[] = {
        {"effect 3", {61, 0, 0, kEffectTonePorta, 0x10}, 4544},
        {"effect 5", {61, 0, 0, 5, 0x00}, 4608},  // no speed yet
        {"volume 0xF1", {61, 0, 0xF1, 0, 0}, 4544},
        {"volume 0xF0", {61, 0, 0xF0, 0, 0}, 4608},
        {"effect 3 with instrument", {61, 1, 0, kEffectTonePorta, 0x10}, 4544},
    };
    for (const Case& c : cases) {
        Build(1);
        At(0) = {kC4, 1};
        At(1) = c.cell;
        Start();
        Rows(1);
        voice().position = 500;
        // Channel volume 10 survives a row without an instrument; with one it goes back to the
        // sample's 64, still without retriggering.
        channel().volume = 10;
        Ticks(1);
        EXPECT_EQ(channel().period, 4608) << c.name;
        EXPECT_EQ(channel().targetPeriod, 3840) << c.name;
        EXPECT_EQ(channel().note, 48) << c.name;
        EXPECT_EQ(channel().flags & Channel::Trigger, 0) << c.name;
        EXPECT_EQ(voice().position, 500) << c.name;
        EXPECT_EQ(channel().volume, c.cell.instrument != 0 ? 64 : 10) << c.name;
        Ticks(1);
        EXPECT_EQ(channel().period, c.periodAfterTick1) << c.name;
    }
}

TEST_F(ReplayTest, KeyOffWithoutVolumeEnvelopeSilencesAtOnceAndStaysReleased) {
    // The key-off note and effect K with parameter 0x33 are both expected to release on row 1's
    // tick 0.
    for (const NoteCell& release : {NoteCell{KeyOffNote}, NoteCell{0, 0, 0, kEffectKeyOff, 0x33}}) {
        Build(1);
        At(0) = {kC4, 1};
        At(1) = release;
        At(2) = {kC4, 0};
        Start();
        Rows(1);
        EXPECT_EQ(voice().volume, 127);
        Ticks(1);
        EXPECT_EQ(channel().keyOff, 1);
        EXPECT_EQ(channel().volumeEnvelopeState.value, 0);
        EXPECT_EQ(voice().volume, 0);
        // The rest of row 1 and row 2's tick 0: the note alone triggers, but the voice stays
        // silent because the release is not undone.
        Ticks(6);
        EXPECT_NE(channel().flags & Channel::Trigger, 0);
        EXPECT_EQ(voice().volume, 0);
    }
}

TEST_F(ReplayTest, KeyOffWithAVolumeEnvelopeReleasesItsSustain) {
    // Points (0,64) (2,32) (4,0) with sustain on point 1: 48 is the value halfway at x = 1, and 32
    // holds at x = 2 until the release; it then falls to 16 at x = 3 and 0 at the last point.
    SetVolumeEnvelope({{0, 64}, {2, 32}, {4, 0}}, EnvelopeOn | EnvelopeSustain, 1);
    At(0) = {kC4, 1};
    At(1) = {KeyOffNote};
    At(2) = {kC4, 0};
    Start();
    std::vector<std::int32_t> values;
    for (int tick = 0; tick < 3 * 6; ++tick) {
        Ticks(1);
        values.push_back(channel().volumeEnvelopeState.value);
    }
    const std::vector<std::int32_t> expected = {64, 48, 32, 32, 32, 32,  // held at the sustain point
                                                32, 16, 0,  0,  0,  0,   // released
                                                0,  0,  0,  0,  0,  0};  // a note alone does not reset it
    EXPECT_EQ(values, expected);
    EXPECT_EQ(voice().volume, 0);
}

TEST_F(ReplayTest, SetVolumeIsLimitedTo64) {
    // Any parameter above 0x40 gives 64: 0x50 and 0xFF both become 64.
    const std::pair<std::uint8_t, std::int32_t> cases[] = {{0x50, 64}, {0x20, 32}, {0x40, 64}, {0xFF, 64}, {0, 0}};
    for (const auto& [parameter, volume] : cases) {
        Build(1);
        At(0) = {kC4, 1, 0, kEffectSetVolume, parameter};
        Start();
        Ticks(1);
        EXPECT_EQ(channel().volume, volume) << "C" << std::hex << int{parameter};
    }
}

TEST_F(ReplayTest, JumpsAndBreaksChooseTheNextOrderAndRow) {
    struct Case {
        const char* name;
        std::int32_t order;
        NoteCell left, right;
        std::int32_t nextOrder, nextRow;
    };
    // D parameters are read as two decimal digits: 0x23 is row 23, 0x0A is 0 x 10 + 10 = 10, and
    // 0x6F is 75, past 64 rows, so row 0. D20 targets order 2's 16-row pattern and falls back to
    // row 0. From the last order D wraps to order 0 and keeps its row. When B comes after D in
    // channel order, the row goes back to 0.
    const Case cases[] = {
        {"D23 on order 3", 3, {0, 0, 0, kEffectBreak, 0x23}, {}, 4, 23},
        {"D00 on the last order", 5, {0, 0, 0, kEffectBreak, 0x00}, {}, 0, 0},
        {"D10 on the last order", 5, {0, 0, 0, kEffectBreak, 0x10}, {}, 0, 10},
        {"D0A", 0, {0, 0, 0, kEffectBreak, 0x0A}, {}, 1, 10},
        {"D6F is row 0", 0, {0, 0, 0, kEffectBreak, 0x6F}, {}, 1, 0},
        {"D past the target's rows", 1, {0, 0, 0, kEffectBreak, 0x20}, {}, 2, 0},
        {"B past the end", 1, {0, 0, 0, kEffectJump, 0x07}, {}, 0, 0},
        {"B to order 4", 1, {0, 0, 0, kEffectJump, 0x04}, {}, 4, 0},
        {"B then D", 1, {0, 0, 0, kEffectJump, 0x04}, {0, 0, 0, kEffectBreak, 0x05}, 4, 5},
        {"D then B", 1, {0, 0, 0, kEffectBreak, 0x05}, {0, 0, 0, kEffectJump, 0x04}, 4, 0},
    };
    for (const Case& c : cases) {
        // Six orders, each naming its own pattern; pattern 2 has 16 rows.
        Build(2, {64, 64, 16, 64, 64, 64});
        At(0, 0, c.order) = c.left;
        At(0, 1, c.order) = c.right;
        Start();
        // Set before the first tick, nextOrder makes the song begin at c.order, so the effect row
        // is row 0 of that order.
        engine->nextOrder = c.order;
        Rows(1);
        Ticks(1);
        EXPECT_EQ(engine->order, c.nextOrder) << c.name;
        EXPECT_EQ(engine->row, c.nextRow) << c.name;
    }
}

TEST_F(ReplayTest, TheNaturalEndGoesToTheRestartPositionWhenItLiesInsideTheSong) {
    // Restart 1 and 0 lie inside the two orders; 2, -1 and 300 do not, and play goes back to order
    // 0.
    const std::pair<std::int16_t, std::int32_t> cases[] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}, {300, 0}};
    for (const auto& [restart, order] : cases) {
        Build(1, {2, 2});
        song->restartPosition = restart;
        Start();
        // Four rows play both two-row patterns; the next tick shows where the end led.
        Rows(4);
        Ticks(1);
        EXPECT_EQ(engine->order, order) << "restart " << restart;
        EXPECT_EQ(engine->row, 0) << "restart " << restart;
    }
}

TEST_F(ReplayTest, OrdersNamingMissingPatternsPlay64EmptyRows) {
    Build(1, {2});
    song->songLength = 2;
    // Order 1 names pattern 9, which this one-pattern song does not have.
    song->orderTable[1] = 9;
    Start();
    Rows(2);
    Ticks(1);
    EXPECT_EQ(engine->order, 1);
    // Its 64 empty rows pass, then the end goes back to order 0.
    Rows(64);
    EXPECT_EQ(engine->order, 0);
    EXPECT_EQ(engine->row, 0);
}

TEST_F(ReplayTest, SongLengthsOutsideTheOrderTableStayInsideIt) {
    // A zero, negative and oversized song length, each with a restart position past the end, are
    // played for 600 rows.
    for (const std::int16_t length : {std::int16_t{0}, std::int16_t{-5}, std::int16_t{1000}}) {
        Build(1, {2});
        song->songLength = length;
        song->restartPosition = 300;
        Start();
        for (int row = 0; row < 600; ++row) {
            Rows(1);
            ASSERT_GE(engine->order, 0);
            ASSERT_LT(engine->order, orderTableSize);
        }
    }
}

TEST_F(ReplayTest, SetSpeedAndTempo) {
    struct Case {
        std::uint8_t parameter;
        std::int32_t speed, bpm, samplesPerTick;
    };
    // Parameters below 0x20 set the speed, and 0x20 and above set the BPM; a tick is 44000 x 5 /
    // (2 x BPM) frames: 880 at 125, 3437.5 truncated to 3437 at 32, and 866 at 127.
    const Case cases[] = {{0x1F, 31, 125, 880}, {0x20, 6, 32, 3437}, {0x7F, 6, 127, 866}, {0x01, 1, 125, 880}};
    for (const Case& c : cases) {
        Build(1);
        At(0) = {0, 0, 0, kEffectSpeed, c.parameter};
        Start();
        Ticks(1);
        EXPECT_EQ(engine->speed, c.speed) << "F" << std::hex << int{c.parameter};
        EXPECT_EQ(engine->bpm, c.bpm) << "F" << std::hex << int{c.parameter};
        EXPECT_EQ(engine->samplesPerTick, c.samplesPerTick) << "F" << std::hex << int{c.parameter};
    }
}

TEST_F(ReplayTest, SpeedZeroReadsARowOnEveryTick) {
    At(0) = {0, 0, 0, kEffectSpeed, 0};
    Start();
    // At speed 0 the tick counter stays at 0 and each of the four ticks reads a row, so row 0 was
    // followed by rows 1, 2 and 3.
    Ticks(4);
    EXPECT_EQ(engine->speed, 0);
    EXPECT_EQ(engine->tick, 0);
    EXPECT_EQ(engine->row, 3);
}

TEST_F(ReplayTest, VolumeColumnSlidesOnEveryTickOrOnTickZeroOnly) {
    struct Case {
        NoteCell cell;
        std::int32_t volume;
    };
    // On tick 0 the column acts before the effect. 0x65 slides down 5 on all six ticks (64 - 30 =
    // 34); 0x85 slides once. With 0x75 the first slide is lost under C20, and ticks 1 to 5 add 25
    // to 32, giving 57. 0x10 to 0x50 set volume minus 0x10, while 0x51 and 0x05 do nothing and C20
    // decides.
    const Case cases[] = {
        {{kC4, 1, 0x65}, 34},  // six slides of 5
        {{kC4, 1, 0x85}, 59},  // one slide of 5
        {{kC4, 1, 0x75, kEffectSetVolume, 0x20}, 57},
        {{kC4, 1, 0x95, kEffectSetVolume, 0x20}, 32},
        {{kC4, 1, 0x10}, 0},
        {{kC4, 1, 0x30}, 32},
        {{kC4, 1, 0x50}, 64},
        {{kC4, 1, 0x51, kEffectSetVolume, 0x20}, 32},
        {{kC4, 1, 0x05, kEffectSetVolume, 0x20}, 32},
    };
    for (const Case& c : cases) {
        Build(1);
        At(0) = c.cell;
        Start();
        Rows(1);
        EXPECT_EQ(channel().volume, c.volume) << "volume byte " << std::hex << int{c.cell.volume};
    }
}

TEST_F(ReplayTest, VolumeColumnPanningAndVibrato) {
    struct Case {
        std::uint8_t volumeByte;
        std::int32_t panning;
        std::uint8_t vibratoSpeed, vibratoDepth;
    };
    // 0xC4 sets panning 4 x 16 = 64; 0xD3 and 0xE3 slide 3 on each of six ticks, 18 in all; 0xA5
    // sets the vibrato speed and 0xB7 the depth.
    const Case cases[] = {
        {0xC4, 64, 0, 0}, {0xD3, 128 - 18, 0, 0}, {0xE3, 128 + 18, 0, 0}, {0xA5, 128, 5, 0}, {0xB7, 128, 0, 7},
    };
    for (const Case& c : cases) {
        Build(1);
        At(0) = {kC4, 1, c.volumeByte};
        Start();
        Rows(1);
        EXPECT_EQ(channel().panning, c.panning) << std::hex << int{c.volumeByte};
        EXPECT_EQ(channel().vibratoSpeed, c.vibratoSpeed) << std::hex << int{c.volumeByte};
        EXPECT_EQ(channel().vibratoDepth, c.vibratoDepth) << std::hex << int{c.volumeByte};
    }
}

TEST_F(ReplayTest, SampleOffsetStartsInsideTheLoopAndStopsAtOrPastItsEnd) {
    struct Case {
        test::SampleShape sample;
        std::uint8_t parameter;
        bool playing;
        std::int32_t position;
    };
    const test::SampleShape plain{.length = 1000};
    const test::SampleShape looped{.length = 1000, .loopMode = LoopForward, .loopStart = 100, .loopLength = 200};
    // The parameter is a multiple of 256: 0x03 starts at 768, inside the 1000 samples, while 0x04
    // (1024) stops the note. For the loop from 100 to 300, 0x01 (256) plays and 0x02 (512) stops.
    const Case cases[] = {
        {plain, 0x03, true, 768},   {plain, 0x04, false, 0},  {looped, 0x01, true, 256},
        {looped, 0x02, false, 0},   {plain, 0x00, true, 0},
    };
    for (const Case& c : cases) {
        Build(1);
        test::GiveInstruments(*song, 1, c.sample);
        At(0) = {kC4, 1, 0, 9, c.parameter};
        Start();
        Ticks(1);
        EXPECT_EQ(voice().sample != nullptr, c.playing) << "9" << std::hex << int{c.parameter};
        EXPECT_EQ(voice().position, c.position) << "9" << std::hex << int{c.parameter};
        EXPECT_EQ((channel().flags & Channel::Stop) != 0, !c.playing);
    }
}

TEST_F(ReplayTest, SampleOffsetOnARowWithoutNoteOnlyArmsTheNextTrigger) {
    At(0) = {kC4, 1};
    At(1) = {0, 0, 0, 9, 0x02};
    At(2) = {kC4, 0};
    At(3) = {kC4, 0, 0, 9, 0x00};  // the memory
    Start();
    Rows(1);
    voice().position = 321;
    // Row 1 has no note, so the offset 0x02 x 256 = 512 is only stored and the sample keeps
    // playing where it was.
    Ticks(1);
    EXPECT_EQ(voice().sampleOffset, 512);
    EXPECT_EQ(voice().position, 321);
    EXPECT_NE(voice().sample, nullptr);
    Rows(1);
    // One tick into row 2: its note starts at the stored offset and clears it.
    Ticks(1);
    EXPECT_EQ(voice().position, 512);
    EXPECT_EQ(voice().sampleOffset, 0);
    Rows(1);
    // Row 3's 900 reuses the remembered 0x02, so the note starts at 512 again.
    Ticks(1);
    EXPECT_EQ(voice().position, 512);
}

TEST_F(ReplayTest, SetEnvelopePositionOverridesTheEnvelopeStepOfTickZero) {
    struct Case {
        std::uint8_t parameter;
        std::uint8_t type;
        std::int32_t value, point, valueNextTick;
        std::uint8_t finished;
    };
    // With points (0,64) (10,0), L05 lands at x = 5, value 32, and the next tick gives 64 x 4 / 10
    // = 25.6, truncated to 25. L0A lands on the last point without being finished; L20 is past it
    // and finishes there.
    const Case cases[] = {
        {0x20, EnvelopeOn, 0, 1, 0, 1},   // past the last point: finished there
        {5, EnvelopeOn, 32, 1, 25, 0},
        {10, EnvelopeOn, 0, 1, 0, 0},
        {5, 0, 64, 0, 64, 0},             // envelope off: nothing moves
    };
    for (const Case& c : cases) {
        Build(1);
        SetVolumeEnvelope({{0, 64}, {10, 0}}, c.type);
        At(0) = {kC4, 1, 0, kEffectEnvelopePosition, c.parameter};
        Start();
        Ticks(1);
        const EnvelopeState& envelope = channel().volumeEnvelopeState;
        EXPECT_EQ(envelope.value, c.value) << "L" << std::hex << int{c.parameter};
        EXPECT_EQ(envelope.point, c.point) << "L" << std::hex << int{c.parameter};
        EXPECT_EQ(envelope.finished, c.finished) << "L" << std::hex << int{c.parameter};
        Ticks(1);
        EXPECT_EQ(envelope.value, c.valueNextTick) << "L" << std::hex << int{c.parameter};
    }
}

TEST_F(ReplayTest, PortamentoUpStopsAt56AndDownHasNoLimit) {
    struct Case {
        std::uint8_t effect;
        std::vector<std::int32_t> periods;  // after ticks 1, 2 and 3, and after a second row on memory
    };
    // With Amiga periods a speed of 0xFF moves 4 x 255 = 1020 a tick: up from 1712 gives 692, then
    // stops at 56. Down has no limit; after rows 0 and 1 it has slid on ticks 1 to 5 of each, ten
    // times.
    const Case cases[] = {
        {1, {692, 56, 56, 56}},
        {2, {2732, 3752, 4772, 1712 + 10 * 1020}},
    };
    for (const Case& c : cases) {
        Build(1);
        song->flags = 0;  // Amiga periods: C-4 is 1712
        At(0) = {kC4, 1, 0, c.effect, 0xFF};
        At(1) = {0, 0, 0, c.effect, 0x00};
        Start();
        Ticks(1);
        std::vector<std::int32_t> periods;
        for (int tick = 1; tick <= 3; ++tick) {
            Ticks(1);
            periods.push_back(channel().period);
        }
        // The rest of row 0, then all of row 1 on the 00 memory; the last reading is after row 1's
        // tick 5.
        Ticks(2 + 6);
        periods.push_back(channel().period);
        EXPECT_EQ(periods, c.periods) << "effect " << int{c.effect};
    }
}

TEST_F(ReplayTest, ExtraFinePortamentoMovesOnTickZeroWithItsOwnMemories) {
    At(0) = {kC4, 1, 0, kEffectExtraFine, 0x15};
    At(1) = {0, 0, 0, kEffectExtraFine, 0x10};
    At(2) = {0, 0, 0, kEffectExtraFine, 0x23};
    At(3) = {0, 0, 0, kEffectExtraFine, 0x20};
    At(4) = {0, 0, 0, kEffectExtraFine, 0x35};
    // Fine up 5 gives 4603, X10 reuses 5 for 4598, fine down 3 gives 4601, X20 reuses 3 for 4604,
    // and X35 moves nothing; up and down keep separate memories and move on tick 0 only.
    const std::int32_t periods[] = {4603, 4598, 4601, 4604, 4604};
    Start();
    for (int row = 0; row < 5; ++row) {
        Rows(1);
        EXPECT_EQ(channel().period, periods[row]) << "row " << row;
    }
}

TEST_F(ReplayTest, SlideMemoriesCarryAcrossRowsAndAreSharedByFiveSixAndA) {
    At(0) = {kC4, 1, 0, kEffectVolumeSlide, 0x02};
    At(1) = {0, 0, 0, kEffectVolumeSlide, 0x00};
    At(2) = {0, 0, 0, 6, 0x00};
    At(3) = {0, 0, 0, 5, 0x00};
    At(4) = {0, 0, 0, kEffectVolumeSlide, 0x30};
    // A02 lowers 2 on ticks 1 to 5 of a row, 10 a row from 64; A00, 600 and 500 all reuse that
    // memory, and A30 raises 3 x 5 = 15, from 24 to 39.
    const std::int32_t volumes[] = {54, 44, 34, 24, 39};
    Start();
    for (int row = 0; row < 5; ++row) {
        Rows(1);
        EXPECT_EQ(channel().volume, volumes[row]) << "row " << row;
    }
}

TEST_F(ReplayTest, GlobalVolumeSlideRunsOncePerCarryingChannel) {
    struct Case {
        int carriers;
        std::vector<std::int32_t> volumes;  // after ticks 1..5
    };
    // Each carrying channel slides 15 a tick: one gives 64 - 15 = 49, then 34, 19, 4 and 0; two
    // give 30 a tick. Clamped at 0.
    const Case cases[] = {{1, {49, 34, 19, 4, 0}}, {2, {34, 4, 0, 0, 0}}};
    for (const Case& c : cases) {
        Build(2);
        for (int i = 0; i < c.carriers; ++i) {
            At(0, i) = {0, 0, 0, kEffectGlobalSlide, 0x0F};
        }
        At(1, 0) = {0, 0, 0, kEffectGlobalSlide, 0x00};
        Start();
        Ticks(1);
        std::vector<std::int32_t> volumes;
        for (int tick = 1; tick < 6; ++tick) {
            Ticks(1);
            volumes.push_back(engine->globalVolume);
        }
        EXPECT_EQ(volumes, c.volumes) << c.carriers << " channels";
    }
    Build(1);
    At(0) = {0, 0, 0, kEffectGlobalSlide, 0xF0};
    At(1) = {0, 0, 0, kEffectGlobalVolume, 0x20};
    At(2) = {0, 0, 0, kEffectGlobalSlide, 0x00};
    Start();
    // HF0 raises 15 on ticks 1 to 5, from 10 to 85, clamped to 64; G20 then sets 32 and H00 raises
    // it back to 64.
    engine->globalVolume = 10;
    Rows(1);
    EXPECT_EQ(engine->globalVolume, 64);
    Rows(1);
    EXPECT_EQ(engine->globalVolume, 32);
    Rows(1);
    EXPECT_EQ(engine->globalVolume, 64);  // H00 reuses the memory all channels share
}

TEST_F(ReplayTest, TremorCountsEveryTickOfItsRowsAndT00MutesAtOnce) {
    struct Case {
        std::uint8_t parameter;
        std::vector<bool> muted;  // ticks 0..11 over two rows
    };
    // T21 sounds 2 + 1 = 3 ticks and mutes 1 + 1 = 2, the count running on through row 1's T00. A
    // first T00 with nothing stored mutes from tick 0.
    const Case cases[] = {
        {0x21, {false, false, false, true, true, false, false, false, true, true, false, false}},
        {0x00, {true, true, true, true, true, true, true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        Build(1);
        At(0) = {kC4, 1, 0, kEffectTremor, c.parameter};
        At(1) = {0, 0, 0, kEffectTremor, 0x00};
        Start();
        for (std::size_t tick = 0; tick < c.muted.size(); ++tick) {
            Ticks(1);
            EXPECT_EQ(voice().volume == 0, c.muted[tick]) << "T" << std::hex << int{c.parameter} << std::dec << " tick " << tick;
        }
    }
}

TEST_F(ReplayTest, MultiRetrigRetriggersOnItsIntervalWithTheVolumeChange) {
    struct Case {
        std::uint8_t parameter;
        std::vector<int> triggerTicks;
        std::int32_t volume;
        bool marksVolume;
    };
    // The low digit is the interval: 3 triggers on tick 3 and 2 on ticks 2 and 4. A high digit of
    // 1 takes 1 off the volume, 8 leaves it but still marks Volume, and 0 neither changes nor
    // marks it.
    const Case cases[] = {{0x83, {3}, 64, true}, {0x13, {3}, 63, true}, {0x03, {3}, 64, false}, {0x82, {2, 4}, 64, true}};
    for (const Case& c : cases) {
        Build(1);
        At(0) = {kC4, 1};
        At(1) = {0, 0, 0, kEffectRetrig, c.parameter};
        Start();
        Rows(1);
        std::vector<int> triggerTicks;
        for (int tick = 0; tick < 6; ++tick) {
            voice().position = 300;
            Ticks(1);
            if (channel().flags & Channel::Trigger) {
                triggerTicks.push_back(tick);
                EXPECT_EQ(voice().position, 0);
                EXPECT_EQ((channel().flags & Channel::Volume) != 0, c.marksVolume) << "R" << std::hex << int{c.parameter};
            }
        }
        EXPECT_EQ(triggerTicks, c.triggerTicks) << "R" << std::hex << int{c.parameter};
        EXPECT_EQ(channel().volume, c.volume) << "R" << std::hex << int{c.parameter};
    }
}

TEST_F(ReplayTest, Arpeggio37AtSpeed6) {
    At(0) = {kC4, 1, 0, 0, 0x37};
    Start();
    std::vector<std::int32_t> deltas;
    std::vector<std::int32_t> frequencies;
    for (int tick = 0; tick < 6; ++tick) {
        Ticks(1);
        deltas.push_back(channel().periodDelta);
        frequencies.push_back(voice().frequency);
    }
    // Linear periods give 64 a semitone, so +3 and +7 are 192 and 448; tick 0 adds nothing. 8363 x
    // 2^(448 / 768) truncates to 12530.
    EXPECT_EQ(deltas, (std::vector<std::int32_t>{0, 192, 448, 0, 192, 448}));
    EXPECT_EQ(frequencies[0], 8363);
    EXPECT_EQ(frequencies[1], frequencies[4]);
    EXPECT_EQ(frequencies[2], 12530);  // seven semitones up
}

TEST_F(ReplayTest, VibratoEffectSetsTheOffsetOnTickZeroWithoutMovingThePhase) {
    At(0) = {kC4, 1, 0, 4, 0x48};
    Start();
    std::vector<std::int32_t> deltas;
    for (int tick = 0; tick < 4; ++tick) {
        Ticks(1);
        deltas.push_back(channel().periodDelta);
    }
    // Ticks 0 and 1 both read the starting phase, since tick 0 sets the offset without advancing
    // it; from tick 2 on the phase has moved.
    EXPECT_EQ(deltas, (std::vector<std::int32_t>{0, 0, -24, -44}));
}

TEST_F(ReplayTest, TheLastTremoloOffsetStaysWhenAnotherEffectFollows) {
    struct Case {
        NoteCell next;
        std::int32_t volume;
    };
    // With speed 4 and sample volume 32, an empty next cell leaves the volume at the 43 the
    // tremolo last gave; a following 700 is expected to read 32 on row 1's tick 1.
    const Case cases[] = {{{0, 0, 0, 0, 0}, 43}, {{0, 0, 0, 7, 0}, 32}};
    for (const Case& c : cases) {
        Build(1);
        test::GiveInstruments(*song, 1, {.volume = 32});
        song->defaultSpeed = 4;
        At(0) = {kC4, 1, 0, 7, 0x44};
        At(1) = c.next;
        Start();
        Rows(1);
        Ticks(1);
        EXPECT_EQ(channel().volume, c.volume) << "next effect " << int{c.next.effect};
    }
}

TEST_F(ReplayTest, SetPanningAndPanningSlide) {
    At(0) = {kC4, 1, 0, 8, 0x40};
    At(1) = {0, 0, 0, 25, 0x04};
    At(2) = {0, 0, 0, 25, 0x00};
    At(3) = {0, 0, 0, 25, 0x0F};
    At(4) = {0, 0, 0, 25, 0xF0};
    Start();
    Ticks(1);
    EXPECT_EQ(voice().panning, 0x40);
    Ticks(5);
    // Effect 25 slides on ticks 1 to 5: 0x04 moves left 20 from 64 to 44, 00 repeats it to 24,
    // 0x0F moves 75 and clamps at 0, and 0xF0 moves right 75.
    const std::int32_t panning[] = {44, 24, 0, 75};
    for (int row = 1; row < 5; ++row) {
        Rows(1);
        EXPECT_EQ(channel().panning, panning[row - 1]) << "row " << row;
    }
}

TEST_F(ReplayTest, ExtendedAndUnlistedEffectsDoNothing) {
    for (const std::uint8_t effect : {std::uint8_t{14}, std::uint8_t{18}, std::uint8_t{22}, std::uint8_t{35}, std::uint8_t{200}}) {
        Build(1);
        At(0) = {kC4, 1, 0, effect, 0xC1};  // EC1 would be a note cut in other players
        Start();
        Rows(1);
        EXPECT_EQ(channel().volume, 64) << "effect " << int{effect};
        EXPECT_EQ(channel().period, 4608) << "effect " << int{effect};
        EXPECT_EQ(voice().volume, 127) << "effect " << int{effect};
        EXPECT_EQ(engine->order, 0);
        EXPECT_EQ(engine->speed, 6);
    }
}

TEST_F(ReplayTest, NotesBeyondTheSampleMapPlayNothing) {
    for (const std::uint8_t note : {std::uint8_t{98}, std::uint8_t{120}, std::uint8_t{254}}) {
        Build(1);
        At(0) = {note, 1};
        Start();
        Rows(1);
        // The channel stores note minus one, and the voice gets emptySample, so nothing sounds
        // while step stays countable.
        EXPECT_EQ(channel().note, note - 1);
        EXPECT_EQ(voice().sample, &emptySample);
        EXPECT_EQ(voice().volume, 0);
        EXPECT_LT(voice().step, 256);
    }
}

TEST_F(ReplayTest, AWrappedRealNoteKeepsTheStepCountable) {
    for (const std::uint16_t flags : {std::uint16_t{1}, std::uint16_t{0}}) {
        Build(1);
        test::GiveInstruments(*song, 1, {.relativeNote = -12});
        song->flags = flags;
        // Note 1 is note 0 and relative note -12 takes it below zero, which wraps to 244 as a
        // byte; arpeggio FF then adds 15 semitones on ticks 1, 2, 4 and 5, in both frequency
        // modes.
        At(0) = {1, 1, 0, 0, 0xFF};
        Start();
        for (int tick = 0; tick < 6; ++tick) {
            Ticks(1);
            EXPECT_EQ(channel().realNote, 244);
            EXPECT_GE(voice().step, 0);
            EXPECT_LT(voice().step, 256);
        }
    }
}

TEST_F(ReplayTest, InstrumentsTheSongLacksAreSilent) {
    // The song has only instrument 1, so instrument 5 plays emptySample at volume 0.
    At(0) = {kC4, 5};
    Start();
    Ticks(1);
    EXPECT_EQ(voice().sample, &emptySample);
    EXPECT_EQ(channel().volume, 0);
    EXPECT_EQ(voice().volume, 0);
}

TEST_F(ReplayTest, OnlyThe32ChannelRecordsArePlayed) {
    // Forty channels of cells, of which the replay reads 32: channel 31 plays, while channel 35's
    // F01 is never read, so the speed stays 6 and voice 35 never gets a sample.
    Build(40);
    At(0, 31) = {kC4, 1};
    At(0, 35) = {kC4, 1, 0, kEffectSpeed, 1};
    Start();
    Rows(64);
    EXPECT_EQ(engine->voices[31].frequency, 8363);
    EXPECT_EQ(engine->speed, 6);
    EXPECT_EQ(engine->voices[35].sample, nullptr);
}

}  // namespace
}  // namespace vorlane
