#pragma once
// How close one render of a module is to another: the spectral distance of their mono mixes and the
// correlation of their loudness over time, each render first scaled to unit RMS so that a tracker's
// master gain does not count.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vorlane::compat {

inline constexpr std::size_t spectrumWindow = 2048;  // Hann window, frames
inline constexpr std::size_t spectrumHop = 1024;
inline constexpr double spectrumTopHz = 11000.0;     // bins above this are left out
inline constexpr double relevantRangeDb = 60.0;      // cells further below their render's loudest are quiet
inline constexpr std::int32_t envelopeWindowsPerSecond = 50;  // 20 ms

// Multiplies every value by one factor so that their RMS becomes 1; silence stays as it is.
void ScaleToUnitRms(std::span<float> values);

// The average of left and right for each frame of interleaved stereo values.
std::vector<float> MonoMix(std::span<const float> stereo);

// Magnitudes in dB of Hann-windowed frames, from 0 Hz up to spectrumTopHz.
struct Spectrogram {
    std::size_t frames = 0;
    std::size_t bins = 0;
    std::vector<float> db;  // frame by frame, bins each
    float peakDb = 0.0f;    // the loudest cell

    float At(std::size_t frame, std::size_t bin) const { return db[frame * bins + bin]; }
};

Spectrogram DbSpectrogram(std::span<const float> mono, std::int32_t rate);

// The mean absolute dB difference over the cells of frames [firstFrame, firstFrame + frameCount) that
// both hold, counting a cell where either is within relevantRangeDb of its own loudest cell; 0 when
// no cell counts.
double SpectralDistance(const Spectrogram& a, const Spectrogram& b, std::size_t firstFrame = 0,
                        std::size_t frameCount = SIZE_MAX);

// The RMS of each whole 20 ms window.
std::vector<double> RmsEnvelope(std::span<const float> mono, std::int32_t rate);

// Pearson's r over the values both hold. A flat series has no direction: r is 1 when both are flat,
// 0 when only one is.
double PearsonR(std::span<const double> a, std::span<const double> b);

// A render reduced to what the measures compare.
struct RenderAnalysis {
    Spectrogram spectrogram;
    std::vector<double> envelope;
};

// Scales a copy of the interleaved stereo values to unit RMS, mixes it to mono and analyses that.
RenderAnalysis Analyse(std::span<const float> stereo, std::int32_t rate);

struct Closeness {
    double distance = 0.0;     // spectral distance, dB
    double correlation = 0.0;  // envelope correlation
};

Closeness Compare(const RenderAnalysis& render, const RenderAnalysis& reference);

// Our render passes when it is no further from the reference than the yardstick's render is: at most
// 0.5 dB more distance and at most 0.005 less correlation.
bool Passes(const Closeness& ours, const Closeness& yardstick);

}  // namespace vorlane::compat
