/*
 * Implements the sound-making helpers. There is a xorshift noise source, a trapezoidal
 * state-variable filter, a closed-form lowpass gain, and an additive renderer that sums cosine
 * harmonics read from a single precomputed table. There are also in-place passes for decay, edge
 * fades and saturation, plus conversion to 8- and 16-bit values. Render reads its phases from
 * table indices computed with integer arithmetic, so every partial repeats exactly every
 * loopLength samples. Both conversions normalise to the signal's own largest value, so loudness is
 * set only through `peak`.
 */
#include "tools/compose_track/synth.h"

#include <algorithm>
#include <cmath>

namespace vorlane::synth {
namespace {

// Amplitude of harmonic h of a waveform with peak-ish level 1.
double HarmonicAmplitude(Wave wave, int h) {
  // These are Fourier-series magnitudes: a saw has every harmonic at 1/h, and a square has only
  // the odd ones. For the 25% pulse, sin(pi * h / 4) is zero at h = 4, 8, 12 and so on, so every
  // fourth harmonic is missing.
  switch (wave) {
    case Wave::Sine:
      return h == 1 ? 1.0 : 0.0;
    case Wave::Saw:
      return 1.0 / h;
    case Wave::Square:
      return h % 2 == 1 ? 1.0 / h : 0.0;
    case Wave::Pulse25:
      return std::fabs(std::sin(kPi * h * 0.25)) / h;
  }
  return 0.0;
}

double PeakOf(const Signal& signal) {
  double peak = 0;
  for (const double value : signal) peak = std::max(peak, std::fabs(value));
  return peak;
}

}  // namespace

double Noise::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The 32-bit state divided by 2^31 lies in [0, 2), and subtracting 1 gives [-1, 1). The
  // constructor maps a zero seed to 1, and these shifts never turn a nonzero state into zero.
  return static_cast<double>(state_) / 2147483648.0 - 1.0;
}

void Filter::Tune(double cutoffHz, double q, double sampleRate) {
  // The cutoff is clamped to 0.49 of the sample rate, which keeps the tan argument below pi / 2,
  // where it would blow up.
  g_ = std::tan(kPi * std::min(cutoffHz, 0.49 * sampleRate) / sampleRate);
  k_ = 1.0 / q;
  a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
  a2_ = g_ * a1_;
  a3_ = g_ * a2_;
}

Filter::Outputs Filter::Step(double input) {
  const double v3 = input - s2_;
  const double v1 = a1_ * s1_ + a2_ * v3;
  const double v2 = s2_ + a2_ * s1_ + a3_ * v3;
  s1_ = 2 * v1 - s1_;
  s2_ = 2 * v2 - s2_;
  // The returned outputs are lowpass v2, bandpass v1, and highpass input - k * v1 - v2.
  return {v2, v1, input - k_ * v1 - v2};
}

// Returns the magnitude of 1 / (1 - r^2 + j r / q), where r = hz / cutoff. The gain is 1 at r = 0
// and exactly q at the cutoff. For example, the bass sweep's q of 1.8 lifts the partials near the
// cutoff by 1.8.
double LowpassGain(double hz, double cutoffHz, double q) {
  const double r = hz / cutoffHz;
  const double a = 1.0 - r * r;
  return 1.0 / std::sqrt(a * a + (r / q) * (r / q));
}

Signal Render(const AdditiveTone& tone) {
  Signal out(static_cast<std::size_t>(tone.length), 0.0);
  const std::int64_t loop = tone.loopLength;
  std::vector<double> cosine(static_cast<std::size_t>(loop));
  // The table holds one full cosine cycle over the loop. Harmonic h of an oscillator with c cycles
  // steps through it h * c entries per sample, modulo the loop length, so the phase never drifts.
  for (std::int64_t i = 0; i < loop; ++i) cosine[static_cast<std::size_t>(i)] = std::cos(2 * kPi * i / loop);

  Noise signs(tone.seed);
  for (const Oscillator& oscillator : tone.oscillators) {
    for (int h = 1;; ++h) {
      const std::int64_t cycles = std::int64_t{h} * oscillator.cycles;
      const double hz = static_cast<double>(cycles) * tone.sampleRate / static_cast<double>(loop);
      // Harmonics stop below 0.45 of the sample rate. For the chip tone, the loop is 64 and cycles
      // is 1, so hz = h * rate / 64, and h stops after 28 because 0.45 * 64 = 28.8.
      if (hz >= 0.45 * tone.sampleRate) break;
      const double amplitude = HarmonicAmplitude(oscillator.wave, h) * oscillator.level;
      // The sign is drawn before the silent-harmonic check. Each harmonic index therefore consumes
      // one draw whatever the wave, and changing one oscillator's wave does not reshuffle the
      // signs of the others.
      const double sign = signs.Next() < 0 ? -1.0 : 1.0;
      if (amplitude == 0.0) continue;
      for (int n = 0; n < tone.length; ++n) {
        // The second modulo folds negative offsets into the table's range. For example, with
        // cycles 1 and loop 64, n - origin = -3 gives -3 % 64 = -3, and -3 + 64 = 61.
        const std::int64_t index = ((cycles * (n - tone.origin)) % loop + loop) % loop;
        const double gain = tone.shape ? tone.shape(n, hz) : 1.0;
        out[static_cast<std::size_t>(n)] += sign * amplitude * gain * cosine[static_cast<std::size_t>(index)];
      }
    }
  }
  return out;
}

void Decay(Signal& signal, double sampleRate, double seconds, int start) {
  for (std::size_t n = static_cast<std::size_t>(std::max(start, 0)); n < signal.size(); ++n) {
    // Time is counted from `start`, so the sample at `start` keeps its value. After seconds *
    // sampleRate samples it has fallen to e^-1, about 0.37.
    signal[n] *= std::exp(-static_cast<double>(n - static_cast<std::size_t>(start)) / (seconds * sampleRate));
  }
}

void FadeEdges(Signal& signal, int fadeIn, int fadeOut) {
  const int length = static_cast<int>(signal.size());
  for (int n = 0; n < std::min(fadeIn, length); ++n) {
    // The fade-in scales sample 0 to zero and reaches full level at fadeIn. The fade-out below
    // mirrors this, so the last sample becomes exactly zero.
    signal[static_cast<std::size_t>(n)] *= static_cast<double>(n) / fadeIn;
  }
  for (int n = 0; n < std::min(fadeOut, length); ++n) {
    signal[static_cast<std::size_t>(length - 1 - n)] *= static_cast<double>(n) / fadeOut;
  }
}

void Saturate(Signal& signal, double drive) {
  // Dividing by tanh(drive) keeps an input of ±1 at ±1 while lifting quieter values. With drive
  // 1.6, an input of 0.5 becomes tanh(0.8) / tanh(1.6), about 0.664 / 0.922, or roughly 0.72.
  const double norm = std::tanh(drive);
  for (double& value : signal) value = std::tanh(drive * value) / norm;
}

std::vector<std::int16_t> ToPcm16(const Signal& signal, double peak) {
  const double largest = PeakOf(signal);
  // A silent signal gets a scale of 0 and converts to zeros, so there is no division by zero.
  // Otherwise the largest magnitude lands on round(peak * 32767), which is 31129 for a peak of
  // 0.95.
  const double scale = largest > 0 ? peak * 32767.0 / largest : 0.0;
  std::vector<std::int16_t> values;
  values.reserve(signal.size());
  for (const double value : signal) {
    values.push_back(static_cast<std::int16_t>(std::clamp<long>(std::lround(value * scale), -32768, 32767)));
  }
  return values;
}

std::vector<std::int8_t> ToPcm8(const Signal& signal, double peak) {
  const double largest = PeakOf(signal);
  // The 8-bit version works the same way: a peak of 0.95 puts the largest magnitude at
  // round(120.65) = 121.
  const double scale = largest > 0 ? peak * 127.0 / largest : 0.0;
  std::vector<std::int8_t> values;
  values.reserve(signal.size());
  for (const double value : signal) {
    values.push_back(static_cast<std::int8_t>(std::clamp<long>(std::lround(value * scale), -128, 127)));
  }
  return values;
}

}  // namespace vorlane::synth
