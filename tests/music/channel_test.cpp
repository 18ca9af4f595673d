/*
 * Tests the channel helpers and how Engine::Start prepares channels. AmigaPeriod turns a note and
 * finetune into a period from a table that goes past the table's ends, and NotePeriod picks linear
 * or Amiga periods from the song's flags. LookUpSample resolves a channel's instrument and note to
 * records, returning the shared emptyInstrument and emptySample when the song has none. Start
 * resets channels, ties each one to its voice, and leaves channels the song does not use alone.
 */
#include "music/channel.h"

#include <gtest/gtest.h>

#include "tests/music/replay_fixture.h"

namespace vorlane {
namespace {

struct PeriodCase {
    std::int32_t note;
    std::int32_t finetune;
    std::int32_t period;
};

// Note 0 is 1712 × 16 and note 96 is 1712 / 16: four octaves either side of note 48.
TEST(AmigaPeriod, MatchesTheReferenceValues) {
    const PeriodCase cases[] = {
        {48, 0, 1712}, {48, 127, 1616}, {48, -128, 1813}, {0, 0, 27392}, {96, 0, 107},
    };
    for (const PeriodCase& c : cases) {
        EXPECT_EQ(AmigaPeriod(c.note, c.finetune), c.period) << "note " << c.note << " finetune " << c.finetune;
    }
}

TEST(AmigaPeriod, NegativeFinetuneOnNoteZeroExtrapolatesAwayFromNoteOne) {
    // Note 0 always measures against the next note up, so a negative finetune mirrors a positive one.
    const std::int32_t up = AmigaPeriod(0, 64) - AmigaPeriod(0, 0);
    const std::int32_t down = AmigaPeriod(0, -64) - AmigaPeriod(0, 0);
    // Raising the finetune shortens the period.
    EXPECT_LT(up, 0);
    EXPECT_EQ(down, -up);
}

TEST(AmigaPeriod, StaysDefinedForArpeggioNotesPastTheTable) {
    // A note of 270, reached by arpeggio past the table, gives 0 rather than reading outside it.
    EXPECT_EQ(AmigaPeriod(255 + 15, 0), 0);
    EXPECT_GE(AmigaPeriod(255, -128), 0);
}

struct NotePeriodCase {
    bool linear;
    std::uint8_t realNote;
    std::int8_t finetune;
    std::int32_t period;
};

TEST(NotePeriod, FollowsTheSongsFrequencyMode) {
    // The linear values fit 7680 − 64 × note − finetune / 2, with the division truncated toward
    // zero. For note 48 that is 4608. Finetune 127 takes off 63, giving 4545. −1 halves to 0,
    // leaving 4608, and −3 halves to −1, giving 4609.
    const NotePeriodCase cases[] = {
        {true, 48, 0, 4608},   {true, 48, -1, 4608}, {true, 48, -3, 4609},
        {true, 48, 127, 4545}, {true, 0, 0, 7680},   {true, 255, 0, 7680 - 64 * 255},
        {false, 48, 0, 1712},  {false, 48, 127, 1616},
    };
    Song song;
    for (const NotePeriodCase& c : cases) {
        // Bit 0 of the flags selects linear periods.
        song.flags = c.linear ? 1 : 0;
        EXPECT_EQ(NotePeriod(song, c.realNote, c.finetune), c.period)
            << (c.linear ? "linear" : "amiga") << " note " << int{c.realNote} << " finetune " << int{c.finetune};
    }
}

TEST(LookUpSample, FallsBackToTheEmptyRecordsForAnythingTheSongLacks) {
    auto song = test::MakeSong(1);
    test::GiveInstruments(*song, 2);
    Instrument& second = song->instruments[1];
    second.sampleMap[3] = 1;   // a slot without a sample
    second.sampleMap[5] = 16;  // beyond the 16 slots
    second.sampleMap[7] = 0;

    struct Case {
        std::uint8_t instrument;
        std::uint8_t note;
        const Instrument* expectedInstrument;
        const Sample* expectedSample;
    };
    // Instrument numbers index instruments directly: 1 gives instruments[1], while 2 and 200 lie
    // outside and get both empty records.
    const Case cases[] = {
        {1, 7, &second, second.samples[0]},
        {1, 3, &second, &emptySample},
        {1, 5, &second, &emptySample},
        {1, 96, &second, &emptySample},  // cell notes 98..254 lie beyond the 96-entry map
        {1, 253, &second, &emptySample},
        {2, 7, &emptyInstrument, &emptySample},
        {200, 0, &emptyInstrument, &emptySample},
    };
    for (const Case& c : cases) {
        Channel channel;
        channel.instrument = c.instrument;
        channel.note = c.note;
        const SampleLookup lookup = LookUpSample(*song, channel);
        EXPECT_EQ(lookup.instrument, c.expectedInstrument) << "instrument " << int{c.instrument} << " note " << int{c.note};
        EXPECT_EQ(lookup.sample, c.expectedSample) << "instrument " << int{c.instrument} << " note " << int{c.note};
    }
}

TEST(EngineStart, ClearsAndWiresAtMostThirtyTwoChannels) {
    Engine engine(test::kTestRate);
    engine.channels[5].volume = 33;
    engine.channels[31].period = 77;
    const auto wide = test::MakeSong(40);
    // Starting a 40-channel song clears and wires only maxChannels channels.
    engine.Start(*wide);
    for (int i = 0; i < maxChannels; ++i) {
        // Every channel is tied to the voice at its own index, whether or not the song uses it.
        EXPECT_EQ(engine.channels[i].voice, &engine.voices[i]);
        EXPECT_EQ(engine.channels[i].index, i);
    }
    EXPECT_EQ(engine.channels[5].volume, 0);
    EXPECT_EQ(engine.channels[31].period, 0);

    engine.channels[3].volume = 12;
    const auto narrow = test::MakeSong(2);
    engine.Start(*narrow);
    // A 2-channel song clears only its own channels, so channel 3 keeps its volume of 12.
    EXPECT_EQ(engine.channels[3].volume, 12);
}

}  // namespace
}  // namespace vorlane
