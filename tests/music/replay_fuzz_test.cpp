// Plays the intro's module, and modules of its shape with seeded random pattern cells, for a minute
// each, mixing every tick, and checks that replay and mixer stay inside the song model (the
// sanitizer build turns any read outside it into a failure).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "music/engine.h"
#include "music/mixer.h"
#include "music/replay_position.h"
#include "music/xm_loader.h"
#include "platform/resources.h"
#include "tests/music/replay_fixture.h"

namespace vorlane {
namespace {

// Each random module has eight channels and is played for 60 seconds, which at kTestRate is 60 x
// 44000 = 2,640,000 frames. A mix chunk of 880 frames is one tick at the default 125 BPM (44000 x
// 5 / (2 x 125)), so slower tempos split a tick into several MixVoices calls.
constexpr int kChannels = 8;
constexpr int kSeconds = 60;
constexpr std::int32_t kChunkFrames = 880;

// A sawtooth that climbs from -100 to just under 100 once per period; with period 50, i = 25 gives
// 25 x 200 / 50 - 100 = 0.
std::vector<std::int8_t> Wave8(int length, int period) {
    std::vector<std::int8_t> values(length);
    for (int i = 0; i < length; ++i) {
        values[i] = static_cast<std::int8_t>((i % period) * 200 / period - 100);
    }
    return values;
}

// The same sawtooth at 16 bits, from -25000 up; with period 300, i = 150 gives 150 x 50000 / 300 -
// 25000 = 0. The largest product, 299 x 50000, still fits an int.
std::vector<std::int16_t> Wave16(int length, int period) {
    std::vector<std::int16_t> values(length);
    for (int i = 0; i < length; ++i) {
        values[i] = static_cast<std::int16_t>((i % period) * 50000 / period - 25000);
    }
    return values;
}

// The sustain and loop arguments are point indices into points, stored as they are given, whether
// or not they fall inside the list.
XmEnvelope Envelope(std::vector<XmEnvelopePoint> points, std::uint8_t type, std::uint8_t sustain,
                    std::uint8_t loopStart, std::uint8_t loopEnd) {
    XmEnvelope envelope;
    envelope.points = std::move(points);
    envelope.type = type;
    envelope.sustain = sustain;
    envelope.loopStart = loopStart;
    envelope.loopEnd = loopEnd;
    return envelope;
}

// Instruments like the intro's (looped waves with envelopes and fadeout, a ping-pong pad with
// instrument vibrato, an unlooped hit) plus deliberately odd ones.
std::vector<XmInstrument> Instruments(std::mt19937& random) {
    std::vector<XmInstrument> instruments;

    // An 8-bit saw with a forward loop from 100 to 1600 inside its 2000 samples; the volume
    // envelope holds on point 2 and loops over points 2 to 3.
    XmSample lead = XmSample::Pcm8(Wave8(2000, 50));
    lead.loop = XmLoop::Forward;
    lead.loopStart = 100;
    lead.loopLength = 1500;
    XmInstrument leadInstrument = XmInstrument::WithSample(lead);
    leadInstrument.volumeEnvelope =
        Envelope({{0, 0}, {4, 64}, {20, 40}, {40, 48}, {80, 0}}, kEnvelopeOn | kEnvelopeSustain | kEnvelopeLoop, 2, 2, 3);
    leadInstrument.panningEnvelope = Envelope({{0, 0}, {30, 64}, {60, 32}}, kEnvelopeOn | kEnvelopeLoop, 0, 0, 2);
    leadInstrument.fadeout = 800;
    instruments.push_back(leadInstrument);

    // A 16-bit ping-pong loop over the whole sample; relative note -24 and finetune -100 put it
    // two octaves and a little more below the note played.
    XmSample pad = XmSample::Pcm16(Wave16(3000, 300));
    pad.loop = XmLoop::PingPong;
    pad.loopStart = 0;
    pad.loopLength = 3000;
    pad.relativeNote = -24;
    pad.finetune = -100;
    XmInstrument padInstrument = XmInstrument::WithSample(pad);
    padInstrument.vibratoType = 0;
    padInstrument.vibratoSweep = 30;
    padInstrument.vibratoDepth = 15;
    padInstrument.vibratoRate = 40;
    padInstrument.volumeEnvelope = Envelope({{0, 64}, {100, 10}}, kEnvelopeOn | kEnvelopeSustain, 1, 0, 0);
    instruments.push_back(padInstrument);

    // An unlooped hit pitched 30 semitones up, and a three-sample wave with a one-sample forward
    // loop.
    XmSample hit = XmSample::Pcm8(Wave8(300, 7));
    hit.relativeNote = 30;
    XmSample tiny = XmSample::Pcm16(Wave16(3, 2));
    tiny.loop = XmLoop::Forward;
    tiny.loopStart = 0;
    tiny.loopLength = 1;
    XmInstrument drums;
    drums.samples = {hit, tiny};
    // Drawing these values also advances the generator, so every later instrument value and
    // pattern cell depends on the seed.
    for (std::uint8_t& slot : drums.sampleMap) {
        slot = static_cast<std::uint8_t>(random() % 20);  // many slots beyond the two samples
    }
    drums.vibratoType = 2;
    drums.vibratoDepth = 8;
    drums.vibratoRate = 200;
    instruments.push_back(drums);

    // A loop on the very last sample, volume 255 above the usual 64 and a relative note of -100.
    XmSample odd = XmSample::Pcm8(Wave8(500, 20));
    odd.loop = XmLoop::Forward;
    odd.loopStart = 499;
    odd.loopLength = 1;
    odd.volume = 255;
    odd.relativeNote = -100;
    XmSample overrun = XmSample::Pcm16(Wave16(500, 20));
    overrun.loop = XmLoop::Forward;
    overrun.loopStart = 400;
    overrun.loopLength = 300;  // a loop reaching past the sample's end
    XmInstrument oddInstrument;
    oddInstrument.samples = {odd, overrun};
    // Even notes map to the first sample and odd notes to the second.
    for (std::size_t note = 0; note < oddInstrument.sampleMap.size(); ++note) {
        oddInstrument.sampleMap[note] = static_cast<std::uint8_t>(note % 2);
    }
    oddInstrument.vibratoType = 7;
    oddInstrument.vibratoDepth = 255;
    oddInstrument.vibratoRate = 255;
    // The x positions run backwards, two values lie far above 64, the sustain (9) and loop start
    // (11) index past the four points, and the loop end comes before the loop start.
    oddInstrument.volumeEnvelope =
        Envelope({{50, 64}, {10, 65535}, {10, 0}, {0, 300}}, kEnvelopeOn | kEnvelopeSustain | kEnvelopeLoop, 9, 11, 3);
    oddInstrument.panningEnvelope = Envelope({{0, 200}, {0, 0}}, kEnvelopeOn | kEnvelopeLoop, 0, 1, 1);
    // pointCountOverride is set to 12, more than the two points given.
    oddInstrument.panningEnvelope.pointCountOverride = 12;
    oddInstrument.fadeout = 0xFFFF;
    instruments.push_back(oddInstrument);

    // With this fifth instrument the module has instruments 1 to 5; random cells mostly pick 0 to
    // 6, so 0 means none and 6 names one the module lacks.
    instruments.push_back(XmInstrument{});  // no samples at all
    return instruments;
}

// Mostly musical cells, with key-offs, notes beyond the map, missing instruments and unknown effects.
template <typename Cell>
void RandomiseCell(std::mt19937& random, Cell& cell) {
    // A template, so the same draws fill the writer's XmCell and the loaded song's cells; one cell
    // in three stays empty.
    cell = Cell{};
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    if (pick(3) == 0) {
        return;
    }
    const int noteKind = pick(10);
    // Six draws in ten give a note 1 to 96, two give no note, one gives 97 (the key-off) and one
    // gives 98 to 255.
    cell.note = static_cast<std::uint8_t>(noteKind < 6 ? 1 + pick(96) : noteKind < 8 ? 0 : noteKind == 8 ? 97 : 98 + pick(158));
    // One in four picks any instrument byte; the rest pick 0 to 6.
    cell.instrument = static_cast<std::uint8_t>(pick(4) == 0 ? pick(256) : pick(7));
    cell.volume = static_cast<std::uint8_t>(pick(3) != 0 ? 0 : pick(256));
    if (pick(2) == 0) {
        return;
    }
    // Most effects fall in 0 to 35; one in eight is any byte, so unlisted effect numbers appear
    // too.
    cell.effect = static_cast<std::uint8_t>(pick(8) == 0 ? pick(256) : pick(36));
    cell.parameter = static_cast<std::uint8_t>(pick(256));
    // F01 to F1F set the speed; half of those become 1 to 8 so that most rows pass at a pace the
    // minute can cover. F00 is left alone and makes every tick read a row.
    if (cell.effect == 15 && cell.parameter < 32 && cell.parameter != 0 && pick(2) == 0) {
        cell.parameter = static_cast<std::uint8_t>(1 + pick(8));  // keep most speed changes musical
    }
}

XmModule RandomModule(std::uint32_t seed) {
    std::mt19937 random(seed);
    XmModule module;
    module.channelCount = kChannels;
    module.defaultSpeed = 6;
    module.defaultBpm = 125;
    // Odd seeds give linear frequencies and even seeds Amiga periods.
    module.flags = seed % 2;  // both frequency modes
    // Five patterns, among them a single-row one and one of 128 rows.
    const std::uint16_t rowCounts[] = {64, 64, 32, 1, 128};
    for (std::uint16_t rows : rowCounts) {
        XmPattern& pattern = module.AddPattern(rows);
        for (XmCell& cell : pattern.cells) {
            RandomiseCell(random, cell);
        }
    }
    module.orders = {0, 1, 2, 0, 3, 4, 1, 9};  // order 7 names a pattern the file does not store
    // Twelve values against eight orders, so restart positions 8 to 11 lie past the end.
    module.restartPosition = static_cast<std::uint16_t>(seed % 12);  // sometimes past the end
    module.instruments = Instruments(random);
    return module;
}

// Why the engine's replay state is outside its song's model, or empty.
std::string Misplaced(const Engine& engine) {
    // An empty result means the state fits; the first problem found is returned.
    const Song& song = *engine.song;
    if (engine.order < 0 || engine.order >= orderTableSize) {
        return "order " + std::to_string(engine.order);
    }
    // The row is checked only against a pattern that exists and has rows.
    const Pattern* pattern = PatternAtOrder(song, engine.order);
    if (pattern && pattern->rowCount > 0 && engine.row >= pattern->rowCount) {
        return "row " + std::to_string(engine.row);
    }
    for (int i = 0; i < PlayedChannelCount(song); ++i) {
        const Voice& voice = engine.voices[i];
        // Every played voice must keep its step within 0 to 255 and its volumes within 0 to 127,
        // where 127 is full volume.
        if (voice.step < 0 || voice.step >= 256) {
            return "voice " + std::to_string(i) + " step " + std::to_string(voice.step);
        }
        if (voice.volume < 0 || voice.volume > 127 || voice.leftVolume > 127 || voice.rightVolume > 127) {
            return "voice " + std::to_string(i) + " volume " + std::to_string(voice.volume);
        }
        // Position may equal the length but not pass it; the cast turns a negative position into a
        // large value, so that fails too.
        if (voice.sample && static_cast<std::uint32_t>(voice.position) > voice.sample->length) {
            return "voice " + std::to_string(i) + " position " + std::to_string(voice.position);
        }
    }
    return {};
}

// Plays a minute of the song, mixing every tick, and checks the replay state after each tick.
void PlayAMinute(const Song& song) {
    const std::unique_ptr<Engine> engine = test::StartReplay(song);
    std::vector<float> frames(2 * kChunkFrames);
    std::int64_t framesLeft = std::int64_t{kSeconds} * test::kTestRate;
    std::int64_t ticks = 0;
    std::int64_t soundingVoiceTicks = 0;
    while (framesLeft > 0) {
        // RunTick returns this tick's frame count; the last tick is cut to the frames still left
        // so the minute ends exactly.
        std::int64_t tickFrames = std::min<std::int64_t>(engine->RunTick(), framesLeft);
        ++ticks;
        const std::string misplaced = Misplaced(*engine);
        // ASSERT_EQ stops the run at the first tick that leaves the song model and names that
        // tick.
        ASSERT_EQ(misplaced, "") << "after tick " << ticks;
        for (int i = 0; i < PlayedChannelCount(song); ++i) {
            soundingVoiceTicks += engine->voices[i].sample && engine->voices[i].volume > 0;
        }
        framesLeft -= tickFrames;
        // The mixed frames go into one scratch buffer and are not inspected; mixing is here so
        // that reads outside the samples happen under the sanitizer.
        while (tickFrames > 0) {
            const auto chunk = static_cast<std::int32_t>(std::min<std::int64_t>(tickFrames, kChunkFrames));
            MixVoices(engine->voices.data(), engine->ramp, frames.data(), chunk);
            tickFrames -= chunk;
        }
    }
    // A minute at 125 BPM is 2,640,000 / 880 = 3000 ticks, and even at 32 BPM (3437 frames a tick)
    // it is 768, so more than 600 ticks shows the song kept advancing.
    EXPECT_GT(ticks, kSeconds * 10);
    // Counted per voice and tick, so this needs on average more than one sounding voice per tick.
    EXPECT_GT(soundingVoiceTicks, ticks);  // notes were played, not just silence
}

// The intro's own module, loaded from the program's resources.
std::unique_ptr<Song> LoadTrack() { return LoadXm(platform::FindResource("XM", "TRACK")).song; }

// The parameter is the random seed.
class ReplayFuzzTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(ReplayFuzzTest, AMinuteOfRandomCellsStaysInsideTheSongModel) {
    // The module is written to bytes and loaded back, so the assertion also requires the loader to
    // accept the odd instruments.
    std::unique_ptr<Song> song = test::LoadWritten(RandomModule(GetParam()));
    ASSERT_NE(song, nullptr);
    PlayAMinute(*song);
}

TEST_P(ReplayFuzzTest, TheIntrosInstrumentsUnderRandomCellsStayInsideTheSongModel) {
    std::unique_ptr<Song> song = LoadTrack();
    ASSERT_NE(song, nullptr);
    std::mt19937 random(GetParam());
    // The intro's instruments and pattern layout stay; only the cells change, in place, as one
    // flat array of rowCount x channelCount cells per pattern.
    for (int p = 0; p < song->patternCount; ++p) {
        const Pattern& pattern = song->patterns[p];
        for (std::int32_t i = 0; i < pattern.rowCount * song->channelCount; ++i) {
            RandomiseCell(random, pattern.cells[i]);
        }
    }
    PlayAMinute(*song);
}

// Seeds 1 and 3 play with linear frequencies, 2 and 4 with Amiga periods.
INSTANTIATE_TEST_SUITE_P(Seeds, ReplayFuzzTest, ::testing::Values(1u, 2u, 3u, 4u));

TEST(ReplayFuzz, TheIntrosModulePlaysAMinuteInsideItsSongModel) {
    std::unique_ptr<Song> song = LoadTrack();
    ASSERT_NE(song, nullptr);
    PlayAMinute(*song);
}

}  // namespace
}  // namespace vorlane
