/*
 * Synthesises every instrument's sample data in memory and wraps it in XM instruments for
 * MakeInstruments. Drums and effects are built sample by sample from pitch-swept sines (Thump),
 * filtered noise (NoiseBurst) and a cluster of square waves (Metal), then mixed, saturated and
 * faded. The pitched voices are exact-loop additive tones from synth::Render, each rendered at a
 * whole multiple of its tone's frequency, and TuningFor turns that rate into a relative note and
 * finetune. Sample16 and Sample8 scale each sample to 0.95 of full scale, so the instruments'
 * loudness differs only through their default volumes and envelopes.
 */
#include "tools/compose_track/track_instruments.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "tools/compose_track/synth.h"

namespace vorlane::track {
namespace {

using synth::Signal;

// A cell note of C-4 plays a sample with relative note 24 at exactly 4 x 8363 Hz.
constexpr double kDrumRate = 33452.0;
// Samples rendered at half the drum rate are tuned to relative note 12. A C-4 cell note then plays
// them at 8363 * 2 = 16726 Hz, which is their own rate, so they sound as recorded.
constexpr double kHalfDrumRate = 16726.0;
constexpr double kPeak = 0.95;

// The relative note is in semitones, and the finetune is in 1/128 of a semitone.
struct Tuning {
  std::int8_t relativeNote;
  std::int8_t finetune;
};

// Relative note and finetune that make a cell note sound at its own pitch, for a sample recorded at
// `sampleRate` whose tone is `toneHz` (a C-4 cell note plays at 8363 Hz x 2^(relative/12)).
Tuning TuningFor(double sampleRate, double toneHz) {
  // Worked example for the pad (rate = middle C * 64, tone = middle C). The ratio is 16744.04 /
  // 8363 ≈ 2.0022, giving 12.0187 semitones and 1538 finetune steps. Rounding 1538 / 128 gives a
  // relative note of 12, and the finetune is 1538 - 1536 = 2.
  const double semitones = 12.0 * std::log2(synth::kMiddleC * sampleRate / (8363.0 * toneHz));
  const long steps = std::lround(semitones * 128.0);
  const long relative = std::lround(static_cast<double>(steps) / 128.0);
  // Because the relative note is rounded from the steps, the finetune remainder always stays
  // within ±64.
  return {static_cast<std::int8_t>(relative), static_cast<std::int8_t>(steps - relative * 128)};
}

XmSample Sample16(std::string name, const Signal& signal, Tuning tuning, std::uint8_t volume,
                  std::uint8_t panning = 128) {
  XmSample sample = XmSample::Pcm16(synth::ToPcm16(signal, kPeak));
  sample.name = std::move(name);
  sample.relativeNote = tuning.relativeNote;
  sample.finetune = tuning.finetune;
  sample.volume = volume;
  sample.panning = panning;
  return sample;
}

XmSample Sample8(std::string name, const Signal& signal, Tuning tuning, std::uint8_t volume,
                 std::uint8_t panning = 128) {
  XmSample sample = XmSample::Pcm8(synth::ToPcm8(signal, kPeak));
  sample.name = std::move(name);
  sample.relativeNote = tuning.relativeNote;
  sample.finetune = tuning.finetune;
  sample.volume = volume;
  sample.panning = panning;
  return sample;
}

void Loop(XmSample& sample, XmLoop loop, int start, int length) {
  sample.loop = loop;
  sample.loopStart = static_cast<std::uint32_t>(start);
  sample.loopLength = static_cast<std::uint32_t>(length);
}

XmInstrument Named(std::string name, std::vector<XmSample> samples) {
  XmInstrument instrument;
  instrument.name = std::move(name);
  instrument.samples = std::move(samples);
  return instrument;
}

// The sustain, loopStart and loopEnd arguments are indices into `points`, not tick positions.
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

// The result is truncated towards zero, so 0.14 s at the bass rate becomes a whole number of
// samples.
int Samples(double seconds, double rate) { return static_cast<int>(seconds * rate); }

// A sine whose pitch falls by `dropHz` towards `endHz`; full level for `hold` seconds, then a decay.
Signal Thump(double rate, double seconds, double endHz, double dropHz, double dropTime, double hold,
             double decay) {
  // The phase is accumulated so the pitch can sweep without jumps. The frequency is endHz + dropHz
  // * e^(-t / dropTime): for the kick it starts at 46 + 130 = 176 Hz and falls towards 46 Hz,
  // covering 63% of the drop in 28 ms.
  Signal out(static_cast<std::size_t>(Samples(seconds, rate)));
  double phase = 0;
  for (std::size_t n = 0; n < out.size(); ++n) {
    const double t = static_cast<double>(n) / rate;
    phase += 2 * synth::kPi * (endHz + dropHz * std::exp(-t / dropTime)) / rate;
    const double amplitude = t < hold ? 1.0 : std::exp(-(t - hold) / decay);
    out[n] = std::sin(phase) * amplitude;
  }
  return out;
}

// Filtered noise burst: `cutoff` shapes it, `decay` sets how fast it dies away.
Signal NoiseBurst(double rate, double seconds, std::uint32_t seed, double cutoff, double q, bool highpass,
                  double decay) {
  Signal out(static_cast<std::size_t>(Samples(seconds, rate)));
  synth::Noise noise(seed);
  synth::Filter filter;
  filter.Tune(cutoff, q, rate);
  for (std::size_t n = 0; n < out.size(); ++n) {
    const auto step = filter.Step(noise.Next());
    // The filter gives either a highpass or a bandpass, and the burst's level decays
    // exponentially. A decay of 1e9 s, as used for the riser, leaves the level practically
    // constant.
    out[n] = (highpass ? step.high : step.band) * std::exp(-static_cast<double>(n) / (decay * rate));
  }
  return out;
}

// Six detuned square oscillators through a band of highs: the metallic core of hats and cymbals.
Signal Metal(double rate, double seconds, double scale, double cutoff) {
  // The `scale` argument multiplies all six frequencies. For the hats the lowest becomes 205.3 *
  // 1.7 ≈ 349 Hz.
  static constexpr double kRatios[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  Signal out(static_cast<std::size_t>(Samples(seconds, rate)));
  synth::Filter band;
  band.Tune(cutoff, 0.8, rate);
  synth::Filter high;
  high.Tune(cutoff * 0.7, 0.7, rate);
  double phases[6] = {};
  for (std::size_t n = 0; n < out.size(); ++n) {
    double sum = 0;
    for (int i = 0; i < 6; ++i) {
      phases[i] += kRatios[i] * scale / rate;
      phases[i] -= std::floor(phases[i]);
      // Each phase stays in [0, 1), and the square is +1 in the first half of the cycle and -1 in
      // the second.
      sum += phases[i] < 0.5 ? 1.0 : -1.0;
    }
    // The sum is divided by six so the input stays within ±1. It then goes through a bandpass at
    // the cutoff followed by a highpass at 0.7 of the cutoff.
    out[n] = high.Step(band.Step(sum / 6).band).high;
  }
  return out;
}

void Mix(Signal& into, const Signal& from, double level) {
  // Mixing runs only over the shorter signal. The kick's 0.02 s noise burst therefore touches only
  // its first 669 samples.
  for (std::size_t n = 0; n < std::min(into.size(), from.size()); ++n) into[n] += from[n] * level;
}

XmInstrument Kick() {
  Signal body = Thump(kDrumRate, 0.42, 46, 130, 0.028, 0.015, 0.2);
  Mix(body, Thump(kDrumRate, 0.42, 2000, 3000, 0.002, 0.0, 0.0025), 0.3);  // the beater's click
  Mix(body, NoiseBurst(kDrumRate, 0.02, 11, 3500, 0.7, false, 0.003), 0.25);
  synth::Saturate(body, 1.6);
  synth::FadeEdges(body, 4, 600);
  return Named("kick", {Sample16("kick", body, {24, 0}, 56)});
}

XmInstrument Snare() {
  Signal tone = Thump(kDrumRate, 0.3, 180, 60, 0.012, 0.005, 0.04);
  Mix(tone, Thump(kDrumRate, 0.3, 330, 40, 0.01, 0.005, 0.03), 0.5);
  Signal snare = NoiseBurst(kDrumRate, 0.3, 23, 1800, 0.6, true, 0.085);
  Mix(snare, NoiseBurst(kDrumRate, 0.3, 29, 5200, 1.4, false, 0.05), 0.6);
  Mix(snare, tone, 0.65);
  synth::Saturate(snare, 1.3);
  synth::FadeEdges(snare, 4, 800);
  return Named("snare", {Sample16("snare", snare, {24, 0}, 44)});
}

Signal Hat(double seconds, double decay, std::uint32_t seed) {
  Signal hat = Metal(kDrumRate, seconds, 1.7, 9000);
  synth::Decay(hat, kDrumRate, decay);
  Mix(hat, NoiseBurst(kDrumRate, seconds, seed, 8000, 0.7, true, decay * 0.8), 0.6);
  // The fade-out lasts 30% of the hat's length, capped at 50 ms. The closed hat fades over 0.027 s
  // (903 samples), and the open hat is capped at 0.05 s (1672 samples).
  synth::FadeEdges(hat, 3, Samples(std::min(seconds * 0.3, 0.05), kDrumRate));
  return hat;
}

XmInstrument Hats() {
  XmSample closed = Sample8("closed hat", Hat(0.09, 0.018, 31), {24, 0}, 28, 160);
  // The open hat is triggered an octave up (C-5), so it sits an octave lower in relative note.
  XmSample open = Sample8("open hat", Hat(0.5, 0.13, 37), {12, 0}, 30, 160);
  XmInstrument hats = Named("hats", {closed, open});
  // Map entries from 60 onwards select the open hat (sample 1). Entries below 60 keep the closed
  // hat (sample 0).
  std::fill(hats.sampleMap.begin() + 60, hats.sampleMap.end(), 1);
  return hats;
}

XmInstrument Crash() {
  Signal crash = Metal(kDrumRate, 1.4, 2.3, 7000);
  Mix(crash, NoiseBurst(kDrumRate, 1.4, 41, 4500, 0.6, true, 0.6), 0.7);
  synth::Decay(crash, kDrumRate, 0.45);
  synth::FadeEdges(crash, 40, 4000);
  return Named("crash", {Sample8("crash", crash, {24, 0}, 38, 96)});
}

XmInstrument Tom() {
  Signal tom = Thump(kHalfDrumRate, 0.45, 95, 70, 0.05, 0.01, 0.16);
  Mix(tom, NoiseBurst(kHalfDrumRate, 0.03, 43, 1200, 0.8, false, 0.008), 0.4);
  synth::Saturate(tom, 1.2);
  synth::FadeEdges(tom, 4, 800);
  return Named("tom", {Sample16("tom", tom, {12, 0}, 48, 112)});
}

// Lowpass whose cutoff falls from `attackHz` above `steadyHz` to `steadyHz` over `attack` samples.
std::function<double(int, double)> SweptLowpass(double steadyHz, double attackHz, int attack, double q) {
  return [=](int sample, double hz) {
    const double left = sample < attack ? 1.0 - static_cast<double>(sample) / attack : 0.0;
    return synth::LowpassGain(hz, steadyHz + attackHz * left * left * left, q);
  };
}

// The sample rate is 256 times C-2, so one period of C-2 is 256 samples and the loop holds 128
// periods. Cycles 128 is therefore C-2 itself. Cycles 129 is a slightly sharp saw that beats once
// per loop, and cycles 64 is a sine an octave below.
XmInstrument Bass() {
  const double toneHz = synth::kMiddleC / 4;  // C-2
  synth::AdditiveTone tone;
  tone.sampleRate = toneHz * 256;
  tone.loopLength = 128 * 256;
  // The attack section before `origin` is rendered with the lowpass sweeping down from 240 + 2600
  // Hz to 240 Hz. The forward loop starts where the sweep has settled, so the loop always sounds
  // the steady tone.
  tone.origin = Samples(0.14, tone.sampleRate);
  tone.length = tone.origin + tone.loopLength;
  tone.oscillators = {{128, synth::Wave::Saw, 1.0}, {129, synth::Wave::Saw, 0.35},
                      {128, synth::Wave::Square, 0.4}, {64, synth::Wave::Sine, 0.7}};
  tone.shape = SweptLowpass(240, 2600, tone.origin, 1.8);
  tone.seed = 5;
  Signal signal = synth::Render(tone);
  synth::FadeEdges(signal, 64, 0);
  XmSample sample = Sample16("bass", signal, TuningFor(tone.sampleRate, toneHz), 48);
  Loop(sample, XmLoop::Forward, tone.origin, tone.loopLength);

  XmInstrument bass = Named("bass", {sample});
  // Holds at the sustain point and dies within three ticks of the release: staccato lines stay clean.
  bass.volumeEnvelope = Envelope({{0, 64}, {4, 54}, {7, 0}}, kEnvelopeOn | kEnvelopeSustain, 1);
  bass.fadeout = 0x0800;
  return bass;
}

XmInstrument Pad() {
  synth::AdditiveTone tone;
  // With a rate of middle C * 64, the loop holds 200 periods of C-4. Cycles 199 and 201 are
  // detuned saws on either side of 200, cycles 401 sits just above the octave, and the 100-cycle
  // square is an octave below.
  tone.sampleRate = synth::kMiddleC * 64;
  tone.loopLength = 200 * 64;
  tone.origin = 64;  // a mirrored lead-in keeps the loop off sample 0
  tone.length = tone.origin + tone.loopLength;
  tone.oscillators = {{199, synth::Wave::Saw, 0.8},  {200, synth::Wave::Saw, 1.0},
                      {201, synth::Wave::Saw, 0.8},  {401, synth::Wave::Saw, 0.2},
                      {100, synth::Wave::Square, 0.35}};
  // Partials below 140 Hz are halved. This catches the square's fundamental at middle C / 2 ≈ 131
  // Hz.
  tone.shape = [](int, double hz) { return synth::LowpassGain(hz, 3000, 0.9) * (hz < 140 ? 0.5 : 1.0); };
  tone.seed = 7;
  Signal signal = synth::Render(tone);
  // The fade-in covers exactly the 64-sample lead-in, so the sample starts from silence before the
  // loop.
  synth::FadeEdges(signal, tone.origin, 0);
  XmSample sample = Sample16("pad", signal, TuningFor(tone.sampleRate, synth::kMiddleC), 24);
  // A ping-pong loop works here because the tone is even around `origin` and mirrors cleanly at
  // both loop ends.
  Loop(sample, XmLoop::PingPong, tone.origin, tone.loopLength);

  XmInstrument pad = Named("pad", {sample});
  // The volume rises from 20 to 56 by tick 16. It then loops between points 1 and 3 (ticks 16 to
  // 80), swelling to 64 and back to 56 for as long as the note sounds.
  pad.volumeEnvelope = Envelope({{0, 20}, {16, 56}, {48, 64}, {80, 56}}, kEnvelopeOn | kEnvelopeLoop, 0, 1, 3);
  pad.panningEnvelope =
      Envelope({{0, 32}, {40, 42}, {120, 22}, {160, 32}}, kEnvelopeOn | kEnvelopeLoop, 0, 0, 3);
  pad.fadeout = 0x0300;
  pad.vibratoSweep = 60;
  pad.vibratoDepth = 3;
  pad.vibratoRate = 8;
  return pad;
}

XmInstrument Lead() {
  const double toneHz = synth::kMiddleC * 2;  // C-5
  synth::AdditiveTone tone;
  tone.sampleRate = toneHz * 64;
  tone.loopLength = 200 * 64;
  // The attack before the loop sweeps the lowpass down from 3400 + 5000 Hz to 3400 Hz over 0.06 s.
  tone.origin = Samples(0.06, tone.sampleRate);
  tone.length = tone.origin + tone.loopLength;
  tone.oscillators = {{200, synth::Wave::Saw, 1.0}, {201, synth::Wave::Saw, 0.7},
                      {199, synth::Wave::Square, 0.45}};
  tone.shape = SweptLowpass(3400, 5000, tone.origin, 1.3);
  tone.seed = 9;
  Signal signal = synth::Render(tone);
  synth::FadeEdges(signal, 48, 0);
  XmSample sample = Sample16("lead", signal, TuningFor(tone.sampleRate, toneHz), 60, 112);
  Loop(sample, XmLoop::Forward, tone.origin, tone.loopLength);

  XmInstrument lead = Named("lead", {sample});
  lead.volumeEnvelope =
      Envelope({{0, 0}, {2, 64}, {10, 52}, {20, 48}, {30, 0}}, kEnvelopeOn | kEnvelopeSustain, 3);
  lead.fadeout = 0x0200;
  lead.vibratoSweep = 48;
  lead.vibratoDepth = 4;
  lead.vibratoRate = 14;
  return lead;
}

XmInstrument Chip() {
  const double toneHz = synth::kMiddleC * 2;
  synth::AdditiveTone tone;
  tone.sampleRate = toneHz * 64;
  // The loop is a single period of 64 samples (cycles 1). A 64-sample lead-in comes first, so the
  // total length is 128. Harmonics run up to the 28th.
  tone.loopLength = 64;
  tone.origin = 64;
  tone.length = 128;
  tone.oscillators = {{1, synth::Wave::Pulse25, 1.0}};
  tone.shape = [](int, double hz) { return synth::LowpassGain(hz, 9000, 0.7); };
  tone.seed = 13;
  Signal signal = synth::Render(tone);
  synth::FadeEdges(signal, 32, 0);
  XmSample sample = Sample8("chip", signal, TuningFor(tone.sampleRate, toneHz), 18);
  Loop(sample, XmLoop::Forward, tone.origin, tone.loopLength);

  XmInstrument chip = Named("chip", {sample});
  // This envelope has no sustain, so each chip note dies by tick 24 whether or not a key-off
  // comes.
  chip.volumeEnvelope = Envelope({{0, 64}, {3, 44}, {8, 24}, {14, 10}, {24, 0}}, kEnvelopeOn);
  chip.panningEnvelope = Envelope({{0, 32}, {3, 48}, {9, 16}, {12, 32}}, kEnvelopeOn | kEnvelopeLoop, 0, 0, 3);
  return chip;
}

// Plucked string: a noise burst circulating in a 64-sample delay with a damping average.
XmInstrument Pluck() {
  constexpr int kDelay = 64;
  // The loop delay is 64.5 samples, so a rate of middle C * 64.5 makes one trip round the string
  // last exactly one period of middle C.
  const double rate = synth::kMiddleC * (kDelay + 0.5);  // the average adds half a sample of delay
  Signal burst(kDelay);
  synth::Noise noise(17);
  synth::Filter soften;
  soften.Tune(3000, 0.7, rate);
  double mean = 0;
  for (double& value : burst) {
    value = soften.Step(noise.Next()).low;
    mean += value / kDelay;
  }
  // Without its mean the burst leaves no offset circulating in the string.
  Signal out(static_cast<std::size_t>(Samples(0.9, rate)));
  for (std::size_t n = 0; n < out.size(); ++n) {
    const double excitation = n < kDelay ? burst[n] - mean : 0.0;
    const double a = n >= kDelay ? out[n - kDelay] : 0.0;
    const double b = n >= kDelay + 1 ? out[n - kDelay - 1] : 0.0;
    // Each pass averages two neighbouring samples, which damps the high frequencies faster than
    // the lows. The 0.996 factor takes a little level off every round trip.
    out[n] = excitation + 0.996 * 0.5 * (a + b);
  }
  synth::FadeEdges(out, 0, 1500);
  XmInstrument pluck = Named("pluck", {Sample16("pluck", out, TuningFor(rate, synth::kMiddleC), 22)});
  // Gone by the next eighth note, so that a new pluck never cuts a loud one.
  pluck.volumeEnvelope = Envelope({{0, 64}, {4, 46}, {9, 14}, {11, 0}}, kEnvelopeOn);
  return pluck;
}

XmInstrument Bell() {
  struct Partial {
    double ratio, level, decay;
  };
  // The ratios are relative to middle C. The 1.0035 partial beats against the fundamental about
  // 0.9 times a second, since 261.6 * 0.0035 ≈ 0.92. Each partial decays with its own time
  // constant, in seconds.
  static constexpr Partial kPartials[] = {{1.0, 1.0, 1.1},  {1.0035, 0.5, 0.9}, {2.0, 0.3, 0.6},
                                          {2.76, 0.4, 0.45}, {4.07, 0.22, 0.3}, {5.4, 0.16, 0.2}};
  Signal out(static_cast<std::size_t>(Samples(1.3, kHalfDrumRate)));
  for (const Partial& partial : kPartials) {
    for (std::size_t n = 0; n < out.size(); ++n) {
      const double t = static_cast<double>(n) / kHalfDrumRate;
      out[n] += partial.level * std::exp(-t / partial.decay) *
                std::sin(2 * synth::kPi * synth::kMiddleC * partial.ratio * t);
    }
  }
  synth::FadeEdges(out, 40, 2000);
  // Because the bell is rendered at half the drum rate, relative note 12 plays it at its recorded
  // pitch on a C-4 cell note.
  XmInstrument bell = Named("bell", {Sample16("bell", out, {12, 0}, 30)});
  bell.volumeEnvelope = Envelope({{0, 64}, {20, 40}, {46, 0}}, kEnvelopeOn);  // rings for eight rows
  bell.panningEnvelope = Envelope({{0, 18}, {40, 46}, {80, 32}}, kEnvelopeOn | kEnvelopeSustain, 1);
  return bell;
}

XmInstrument Riser() {
  // The narrow q of 3.0 focuses the first noise around 1500 Hz, and the 1e9 decay keeps both
  // noises at a steady level.
  Signal riser = NoiseBurst(kHalfDrumRate, 0.6, 53, 1500, 3.0, false, 1e9);
  Mix(riser, NoiseBurst(kHalfDrumRate, 0.6, 59, 5000, 0.7, true, 1e9), 0.3);
  XmSample sample = Sample8("riser", riser, {12, 0}, 8);
  // The riser is 0.6 * 16726 = 10035 samples long. The loop skips 500 samples at each end, running
  // from 500 for 9035 samples and back and forth between those points.
  Loop(sample, XmLoop::PingPong, 500, static_cast<int>(riser.size()) - 1000);
  XmInstrument instrument = Named("riser", {sample});
  // The panning loops over points 0 to 2, swinging from 10 to 54 and back every 60 ticks.
  instrument.panningEnvelope = Envelope({{0, 10}, {30, 54}, {60, 10}}, kEnvelopeOn | kEnvelopeLoop, 0, 0, 2);
  return instrument;
}

}  // namespace

// The instruments are built in this fixed order, and each one is synthesised once per call.
std::vector<XmInstrument> MakeInstruments() {
  return {Kick(), Snare(), Hats(), Crash(), Tom(), Bass(), Pad(), Lead(), Chip(), Pluck(), Bell(), Riser()};
}

}  // namespace vorlane::track
