// Sound-making pieces for the track's samples: noise, filters, additive tones that loop exactly,
// envelopes and conversion to 8- and 16-bit sample values. Everything is deterministic.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace vorlane::synth {

using Signal = std::vector<double>;

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kMiddleC = 261.6255653005986;  // C-4 in Hz

// White noise in [-1, 1) from a fixed seed (xorshift32).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
  double Next();

 private:
  std::uint32_t state_;
};

// Two-pole state-variable filter (trapezoidal form); one call gives all three responses.
class Filter {
 public:
  struct Outputs {
    double low;
    double band;
    double high;
  };
  void Tune(double cutoffHz, double q, double sampleRate);
  Outputs Step(double input);

 private:
  double g_ = 0, k_ = 1, a1_ = 1, a2_ = 0, a3_ = 0;
  double s1_ = 0, s2_ = 0;
};

// Magnitude of a resonant two-pole lowpass at `hz` for the given cutoff and resonance (q).
double LowpassGain(double hz, double cutoffHz, double q);

enum class Wave { Sine, Saw, Square, Pulse25 };

// One oscillator of an additive tone: `cycles` whole periods over the loop, so it repeats exactly.
struct Oscillator {
  int cycles;
  Wave wave;
  double level;
};

// An additive tone whose partials all repeat every `loopLength` samples and are cosines in phase 0
// or pi at `origin` (random signs from `seed` keep the peaks down). Being even around `origin`, the
// tone also mirrors cleanly there and at every loop boundary, which makes ping-pong loops seamless.
// `shape`(sample, hz) scales each partial, e.g. a lowpass whose cutoff moves during the attack.
struct AdditiveTone {
  int length = 0;
  int loopLength = 1;
  int origin = 0;
  double sampleRate = 0;
  std::vector<Oscillator> oscillators;
  std::function<double(int sample, double hz)> shape;
  std::uint32_t seed = 1;
};
Signal Render(const AdditiveTone& tone);

// Exponential decay with time constant `seconds`, applied in place from sample `start` on.
void Decay(Signal& signal, double sampleRate, double seconds, int start = 0);
// Linear fades at both ends, so that a one-shot sample starts and ends at silence.
void FadeEdges(Signal& signal, int fadeIn, int fadeOut);
// Gentle saturation that keeps the sign and bounds the values to (-1, 1).
void Saturate(Signal& signal, double drive);

// Scales so that the largest magnitude becomes `peak` of full scale, then rounds.
std::vector<std::int16_t> ToPcm16(const Signal& signal, double peak);
std::vector<std::int8_t> ToPcm8(const Signal& signal, double peak);

}  // namespace vorlane::synth
