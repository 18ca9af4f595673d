// The replay across rows and ticks, seen where it reaches the mixer: modules built with the XM
// writer, loaded from their bytes and rendered through Engine::Render in pieces that cut across the
// engine's blocks; after every tick the trace reads one value of voice 0. Each sequence is worked out
// by hand from the rules for envelopes, fadeout, the volume column, the effects, instrument vibrato,
// the voice update and the tick sequencer.
//
// The engine runs at 8,363 Hz, where a C-4 (period 4608, 8,363 Hz) steps exactly one sample a frame:
// a voice's position counts the frames since its note started. A tick at 125 BPM is 167 frames, a
// block 168.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "music/engine.h"
#include "music/replay.h"
#include "music/xm_loader.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane {
namespace {

constexpr std::int32_t rate = 8363;
constexpr std::uint8_t C4 = 49;
constexpr std::uint8_t C5 = 61;

enum class Reading { Volume, Panning, Frequency, Position };

// The frequency the voice update gives a linear period with an offset: 8363 x 2^((4608 - period +
// offset) / 768), with 1/768 as the nearest single-precision value, truncated.
std::int32_t Hz(std::int32_t period, std::int32_t offset) {
    const double k = static_cast<double>(1.0f / 768.0f);
    return static_cast<std::int32_t>(8363.0 * std::exp2((4608 - period + offset) * k));
}

// The Amiga form: 14,317,056 / period, truncated.
std::int32_t AmigaHz(std::int32_t period) { return 14317056 / period; }

struct TraceCase {
    const char* name;
    XmModule module;
    Reading reading;
    std::vector<std::int32_t> perTick;  // from the song's first tick on
};

void PrintTo(const TraceCase& c, std::ostream* out) { *out << c.name; }

// The tick handler the loader set, followed by one reading of voice 0.
Reading traceReading = Reading::Volume;
std::vector<std::int32_t> trace;

void TracedReplayTick(Engine& engine) {
    ReplayTick(engine);
    const Voice& voice = engine.voices[0];
    switch (traceReading) {
        case Reading::Volume:
            trace.push_back(voice.volume);
            break;
        case Reading::Panning:
            trace.push_back(voice.panning);
            break;
        case Reading::Frequency:
            trace.push_back(voice.frequency);
            break;
        case Reading::Position:
            trace.push_back(voice.position);
            break;
    }
}

// One channel, one instrument whose long unlooped sample plays for every note, 8 rows of speed 6 at
// 125 BPM.
XmModule OneInstrument() { return XmModule::OneSample(XmSample::Pcm8(std::vector<std::int8_t>(8000, 40)), 8); }

XmEnvelope Envelope(std::vector<XmEnvelopePoint> points, std::uint8_t type, std::uint8_t sustain = 0,
                    std::uint8_t loopStart = 0, std::uint8_t loopEnd = 0) {
    XmEnvelope envelope;
    envelope.points = std::move(points);
    envelope.type = type;
    envelope.sustain = sustain;
    envelope.loopStart = loopStart;
    envelope.loopEnd = loopEnd;
    return envelope;
}

// A volume envelope that stays at 64, with its sustain on the first point: the fadeout alone moves
// the volume after a release.
XmEnvelope FlatSustain() { return Envelope({{0, 64}, {100, 64}}, kEnvelopeOn | kEnvelopeSustain); }

XmModule FadeoutAfterRelease() {
    XmModule module = OneInstrument();
    module.instruments[0].volumeEnvelope = FlatSustain();
    module.instruments[0].fadeout = 4096;  // 8192 a tick once doubled: 65536 runs out in 8 ticks
    module.patterns[0].At(0, 0) = {C4, 1};
    module.patterns[0].At(1, 0) = {kXmKeyOff};
    return module;
}

// Volume 64 from the column, a release, the instrument alone (sample volume 48), a note alone.
XmModule InstrumentWithoutNote() {
    XmModule module = FadeoutAfterRelease();
    module.instruments[0].samples[0].volume = 48;
    module.patterns[0].At(0, 0) = {C4, 1, 0x50};
    module.patterns[0].At(2, 0) = {0, 1};
    module.patterns[0].At(3, 0) = {C4, 0};
    return module;
}

// Points (0,64) (2,32) (4,48) (6,16); sustain on point 2, a loop from point 1 to point 3.
XmModule SustainInsideLoop() {
    XmModule module = OneInstrument();
    module.instruments[0].volumeEnvelope =
        Envelope({{0, 64}, {2, 32}, {4, 48}, {6, 16}}, kEnvelopeOn | kEnvelopeSustain | kEnvelopeLoop, 2, 1, 3);
    module.patterns[0].At(0, 0) = {C4, 1};
    module.patterns[0].At(1, 0) = {kXmKeyOff};
    return module;
}

// Panning envelope (0,32) (4,64) (8,0) over a sample at the given panning.
XmModule PanningEnvelope(std::uint8_t panning) {
    XmModule module = OneInstrument();
    module.instruments[0].samples[0].panning = panning;
    module.instruments[0].panningEnvelope = Envelope({{0, 32}, {4, 64}, {8, 0}}, kEnvelopeOn);
    module.patterns[0].At(0, 0) = {C4, 1};
    return module;
}

// Row 0 sets the vibrato speed 8 from the volume column (0xA8); row 1 runs the column's vibrato at
// depth 4 (0xB4) beside the effect of `effect`.
XmModule VolumeColumnVibrato(XmCell effect) {
    XmModule module = OneInstrument();
    module.patterns[0].At(0, 0) = {C4, 1, 0xA8};
    effect.volume = 0xB4;
    module.patterns[0].At(1, 0) = effect;
    return module;
}

// Sine, sweep 4, depth 8, rate 64: phases 0, 64, 128, 192 in turn.
XmModule InstrumentVibrato() {
    XmModule module = OneInstrument();
    XmInstrument& instrument = module.instruments[0];
    instrument.vibratoType = 0;
    instrument.vibratoSweep = 4;
    instrument.vibratoDepth = 8;
    instrument.vibratoRate = 64;
    module.patterns[0].At(0, 0) = {C4, 1};
    module.patterns[0].At(2, 0) = {C4, 0};
    module.patterns[0].At(3, 0) = {C4, 1};
    return module;
}

// Speed 3, then 100 BPM, then speed 1 at 32 BPM, then speed 2 at 125 BPM, one change a row.
XmModule SpeedAndTempo() {
    XmModule module = OneInstrument();
    module.channelCount = 2;
    module.patterns[0] = XmPattern(8, 2);
    XmPattern& rows = module.patterns[0];
    rows.At(0, 0) = {C4, 1};
    rows.At(0, 1) = {0, 0, 0, 0x0F, 0x03};
    rows.At(1, 1) = {0, 0, 0, 0x0F, 0x64};
    rows.At(2, 0) = {0, 0, 0, 0x0F, 0x01};
    rows.At(2, 1) = {0, 0, 0, 0x0F, 0x20};
    rows.At(3, 0) = {0, 0, 0, 0x0F, 0x02};
    rows.At(3, 1) = {0, 0, 0, 0x0F, 0x7D};
    return module;
}

XmModule AmigaArpeggio() {
    XmModule module = OneInstrument();
    module.flags = 0;
    module.patterns[0].At(0, 0) = {C4, 1, 0, 0x00, 0x37};
    return module;
}

// Row 0 of the volume-column vibrato modules: no vibrato yet, C-4 throughout.
std::vector<std::int32_t> RowZeroThen(std::vector<std::int32_t> rowOne) {
    std::vector<std::int32_t> ticks(6, Hz(4608, 0));
    ticks.insert(ticks.end(), rowOne.begin(), rowOne.end());
    return ticks;
}

std::vector<TraceCase> Cases() {
    // The flat envelope at 64 and full volume give 64 x 64 x fadeout x 64 x 255 / 2^35: 127.5 scaled by
    // fadeout / 65536, truncated. Sample volume 48 gives 95.625.
    const std::vector<std::int32_t> releasedVolumes = {111, 95, 79, 63, 47, 31};
    std::vector<std::int32_t> rearmVolumes(6, 127);
    rearmVolumes.insert(rearmVolumes.end(), releasedVolumes.begin(), releasedVolumes.end());
    rearmVolumes.insert(rearmVolumes.end(), 12, 95);
    return {
        {"FadeoutAfterAReleaseLowersTheVoiceVolumeEveryTick",
         FadeoutAfterRelease(),
         Reading::Volume,
         {127, 127, 127, 127, 127, 127, 111, 95, 79, 63, 47, 31, 15, 0, 0, 0, 0, 0}},
        // Row 2's instrument number resets volume (48), envelope, fadeout and release without touching
        // the sound; row 3's note alone restarts the sample at the volume the instrument left.
        {"InstrumentWithoutANoteReArmsTheVolumeAndRelease", InstrumentWithoutNote(), Reading::Volume, rearmVolumes},
        {"InstrumentWithoutANoteDoesNotRetrigger",
         InstrumentWithoutNote(),
         Reading::Position,
         {0,    167,  334,  501,  668,  835,  1002, 1169, 1336, 1503, 1670, 1837,
          2004, 2171, 2338, 2505, 2672, 2839, 0,    167,  334,  501,  668,  835}},
        // Envelope values by tick: 64 48 32 40 then held at the sustain point's 48; after the release
        // 48 32, the loop end jumps back to point 1 (32) and the loop runs on: 40 48 32 32 40 ...
        // The voice volume is value x 127.5 / 64, truncated.
        {"SustainPointInsideALoopHoldsUntilTheReleaseThenTheLoopRuns",
         SustainInsideLoop(),
         Reading::Volume,
         {127, 95, 63, 79, 95, 95, 95, 63, 63, 79, 95, 63, 63, 79, 95, 63, 63, 79}},
        // Envelope 32 40 48 56 64 48 32 16 0 and finished; at panning 128 each step of the envelope
        // moves the voice by 4 (clamped to 0..255).
        {"PanningEnvelopeMovesTheVoicePanning",
         PanningEnvelope(128),
         Reading::Panning,
         {128, 160, 192, 224, 255, 192, 128, 64, 0, 0, 0, 0}},
        // At panning 200 the distance from the edge leaves a factor of 1.
        {"PanningEnvelopeMovesAVoiceNearTheEdgeLess",
         PanningEnvelope(200),
         Reading::Panning,
         {200, 208, 216, 224, 232, 216, 200, 184, 168, 168, 168, 168}},
        // The column's vibrato on ticks 1..5 of row 1 at phases 0, 8, 16, 24, -32: offsets 0, -20,
        // -28, -20, 0 (sine 0, 181, 255, 181, 0 x depth 4 / 32, lowest two bits cleared).
        {"VolumeColumnVibratoOnLaterTicks",
         VolumeColumnVibrato({}),
         Reading::Frequency,
         RowZeroThen({Hz(4608, 0), Hz(4608, 0), Hz(4608, -20), Hz(4608, -28), Hz(4608, -20), Hz(4608, 0)})},
        // Effects 1, 2 and 3 slide the period by 16 a tick and clear the column's offset.
        {"PortamentoUpCancelsVolumeColumnVibrato",
         VolumeColumnVibrato({0, 0, 0, 0x01, 0x04}),
         Reading::Frequency,
         RowZeroThen({Hz(4608, 0), Hz(4592, 0), Hz(4576, 0), Hz(4560, 0), Hz(4544, 0), Hz(4528, 0)})},
        {"PortamentoDownCancelsVolumeColumnVibrato",
         VolumeColumnVibrato({0, 0, 0, 0x02, 0x04}),
         Reading::Frequency,
         RowZeroThen({Hz(4608, 0), Hz(4624, 0), Hz(4640, 0), Hz(4656, 0), Hz(4672, 0), Hz(4688, 0)})},
        {"TonePortamentoCancelsVolumeColumnVibrato",
         VolumeColumnVibrato({C5, 0, 0, 0x03, 0x04}),
         Reading::Frequency,
         RowZeroThen({Hz(4608, 0), Hz(4592, 0), Hz(4576, 0), Hz(4560, 0), Hz(4544, 0), Hz(4528, 0)})},
        // Effect 5 has no tone portamento speed yet: the period stays, and so does the frequency.
        {"TonePortamentoWithVolumeSlideCancelsVolumeColumnVibrato",
         VolumeColumnVibrato({0, 0, 0, 0x05, 0x00}),
         Reading::Frequency,
         RowZeroThen(std::vector<std::int32_t>(6, Hz(4608, 0)))},
        // Effects 4 and 6 take the offset at the phase the column has just advanced, then advance it
        // again: phases 8, 24, -24, -8, 8 give -20, -20, +20, +20, -20.
        {"VibratoEffectReplacesVolumeColumnVibrato",
         VolumeColumnVibrato({0, 0, 0, 0x04, 0x00}),
         Reading::Frequency,
         RowZeroThen({Hz(4608, 0), Hz(4608, -20), Hz(4608, -20), Hz(4608, 20), Hz(4608, 20), Hz(4608, -20)})},
        {"VibratoWithVolumeSlideReplacesVolumeColumnVibrato",
         VolumeColumnVibrato({0, 0, 0, 0x06, 0x00}),
         Reading::Frequency,
         RowZeroThen({Hz(4608, 0), Hz(4608, -20), Hz(4608, -20), Hz(4608, 20), Hz(4608, 20), Hz(4608, -20)})},
        // Arpeggio 37 gives +3 and +7 semitones (192, 448) on ticks 1, 2, 4 and 5; on tick 3 it adds
        // nothing and the column's offset at phase 16 (-28) stays.
        {"ArpeggioReplacesVolumeColumnVibratoOnlyOnTicksWithAnOffset",
         VolumeColumnVibrato({0, 0, 0, 0x00, 0x37}),
         Reading::Frequency,
         RowZeroThen({Hz(4608, 0), Hz(4608, 192), Hz(4608, 448), Hz(4608, -28), Hz(4608, 192), Hz(4608, 448)})},
        // Sine x depth 8 at phases 0, 64, 128, 192 is 0, 504, 0, -504, faded in over the first four
        // ticks (x 0/4, 1/4, 2/4, 3/4), then / 64 rounded down: 0 1 0 -6, then 0 7 0 -8 for ever; a
        // note alone (row 2) does not restart it, an instrument (row 3) does.
        {"InstrumentVibratoRunsAcrossRowsUntilTheNextInstrument",
         InstrumentVibrato(),
         Reading::Frequency,
         {Hz(4608, 0), Hz(4608, 1), Hz(4608, 0), Hz(4608, -6), Hz(4608, 0), Hz(4608, 7),
          Hz(4608, 0), Hz(4608, -8), Hz(4608, 0), Hz(4608, 7), Hz(4608, 0), Hz(4608, -8),
          Hz(4608, 0), Hz(4608, 7), Hz(4608, 0), Hz(4608, -8), Hz(4608, 0), Hz(4608, 7),
          Hz(4608, 0), Hz(4608, 1), Hz(4608, 0), Hz(4608, -6), Hz(4608, 0), Hz(4608, 7)}},
        // Where each tick begins, in frames: 8363 x 5 / (2 x BPM) frames a tick, truncated: 167 at
        // 125 BPM, 209 at 100, 653 at 32. Row 0: three ticks of 167; row 1 (F64): three of 209; row 2
        // (F01, F20): one of 653; row 3 (F02, F7D) and on: two of 167. Blocks are 168 frames.
        {"SpeedAndTempoChangesStartTicksAtTheirFrames",
         SpeedAndTempo(),
         Reading::Position,
         {0, 167, 334, 501, 710, 919, 1128, 1781, 1948, 2115, 2282, 2449}},
        // Amiga periods 13.375 x 2^(e/12), truncated: C-4 (e = 84) 1712, +3 (e = 81) 1439.6, +7 (e = 77)
        // 1142.6: offsets -273 and -570.
        {"AmigaArpeggioSubtractsThePeriodsOfTheHigherNotes",
         AmigaArpeggio(),
         Reading::Frequency,
         {AmigaHz(1712), AmigaHz(1712 - 273), AmigaHz(1712 - 570), AmigaHz(1712), AmigaHz(1712 - 273),
          AmigaHz(1712 - 570)}},
    };
}

class ReplayIntegrationTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(ReplayIntegrationTest, VoiceFollowsTheHandDerivedSequence) {
    const TraceCase& c = GetParam();
    LoadResult loaded = LoadXm(WriteXm(c.module));
    ASSERT_NE(loaded.song, nullptr) << LoadErrorText(loaded.error);
    ASSERT_EQ(loaded.song->tickHandler, &ReplayTick);
    loaded.song->tickHandler = TracedReplayTick;
    traceReading = c.reading;
    trace.clear();

    Engine engine(rate);
    engine.Start(*loaded.song);
    std::vector<std::int16_t> piece(2 * 100);
    while (trace.size() < c.perTick.size()) {
        engine.Render(piece);
    }
    trace.resize(c.perTick.size());
    EXPECT_EQ(trace, c.perTick);
}

INSTANTIATE_TEST_SUITE_P(Sequences, ReplayIntegrationTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlane
