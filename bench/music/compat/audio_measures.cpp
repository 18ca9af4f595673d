/*
 * Measures how close a rendered stereo piece is to a reference. Analyse scales a render to unit
 * RMS, mixes it to mono, and derives a dB spectrogram of Hann-windowed FFT frames and an RMS
 * envelope. Compare reduces two analyses to a mean spectral distance in dB and a Pearson
 * correlation of envelopes, and Passes checks those against a yardstick within small allowances.
 * Scaling first makes both measures blind to overall loudness.
 */
#include "bench/music/compat/audio_measures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "bench/music/compat/fft.h"

namespace vorlane::compat {
namespace {

// A render passes if its distance exceeds the yardstick's by at most 0.5 dB and its correlation
// falls short by at most 0.005.
constexpr double distanceAllowanceDb = 0.5;
constexpr double correlationAllowance = 0.005;
// Power of an exactly silent cell: far below any 16-bit render's noise, yet finite.
constexpr double silentPower = 1e-20;

// Periodic Hann window, divided by length rather than length - 1; e.g. length 4 gives 0, 0.5, 1,
// 0.5.
std::vector<double> HannWindow(std::size_t length) {
    std::vector<double> window(length);
    for (std::size_t n = 0; n < length; ++n) {
        window[n] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(n) / static_cast<double>(length));
    }
    return window;
}

}  // namespace

void ScaleToUnitRms(std::span<float> values) {
    double sum = 0.0;
    for (const float value : values) {
        sum += static_cast<double>(value) * value;
    }
    // Silence, or an empty span, is left as it is rather than divided by zero.
    if (sum == 0.0) {
        return;
    }
    // E.g. 3, -3, 3, -3 has mean square 9 and RMS 3, so the gain is 1/3 and the values become ±1.
    const double gain = 1.0 / std::sqrt(sum / static_cast<double>(values.size()));
    for (float& value : values) {
        value = static_cast<float>(value * gain);
    }
}

std::vector<float> MonoMix(std::span<const float> stereo) {
    std::vector<float> mono(stereo.size() / 2);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    }
    return mono;
}

Spectrogram DbSpectrogram(std::span<const float> mono, std::int32_t rate) {
    Spectrogram result;
    // Bins reach up to spectrumTopHz but never exceed the FFT's non-negative frequencies; were the
    // window 1024 at 44100 frames/s with a top of 5000 Hz, 5000 x 1024 / 44100 = 116 would give
    // 117 bins.
    result.bins = std::min(spectrumWindow / 2 + 1,
                           static_cast<std::size_t>(spectrumTopHz * spectrumWindow / rate) + 1);
    // Only full windows count, stepping by the hop: were the window 256 and the hop 128, 1000
    // samples would give (1000 - 256) / 128 + 1 = 6 frames. Fewer samples than one window give
    // none.
    result.frames = mono.size() < spectrumWindow ? 0 : (mono.size() - spectrumWindow) / spectrumHop + 1;
    result.db.resize(result.frames * result.bins);
    const Fft fft(spectrumWindow);
    const std::vector<double> window = HannWindow(spectrumWindow);
    std::vector<std::complex<double>> values(spectrumWindow);
    float peak = -std::numeric_limits<float>::infinity();
    for (std::size_t frame = 0; frame < result.frames; ++frame) {
        const float* start = mono.data() + frame * spectrumHop;
        for (std::size_t n = 0; n < spectrumWindow; ++n) {
            values[n] = start[n] * window[n];
        }
        fft.Transform(values);
        for (std::size_t bin = 0; bin < result.bins; ++bin) {
            // Power of the bin in dB, floored at silentPower so that silence gives -200 dB instead
            // of minus infinity.
            const float db = static_cast<float>(10.0 * std::log10(std::max(std::norm(values[bin]), silentPower)));
            result.db[frame * result.bins + bin] = db;
            peak = std::max(peak, db);
        }
    }
    // With no frames the peak stays at minus infinity, so 0 is stored instead.
    result.peakDb = result.frames == 0 ? 0.0f : peak;
    return result;
}

double SpectralDistance(const Spectrogram& a, const Spectrogram& b, std::size_t firstFrame, std::size_t frameCount) {
    const std::size_t bins = std::min(a.bins, b.bins);
    // Capped by both frame counts; the SIZE_MAX guard keeps firstFrame + frameCount from wrapping,
    // so a huge frameCount just means to the end.
    const std::size_t end = std::min({a.frames, b.frames, firstFrame + std::min(frameCount, SIZE_MAX - firstFrame)});
    const float aQuiet = a.peakDb - static_cast<float>(relevantRangeDb);
    const float bQuiet = b.peakDb - static_cast<float>(relevantRangeDb);
    double sum = 0.0;
    std::size_t cells = 0;
    for (std::size_t frame = firstFrame; frame < end; ++frame) {
        for (std::size_t bin = 0; bin < bins; ++bin) {
            const float x = a.At(frame, bin);
            const float y = b.At(frame, bin);
            // Only cells within relevantRangeDb of their own spectrogram's peak count, and being
            // loud in either one is enough, so quiet floors do not dominate the mean.
            if (x >= aQuiet || y >= bQuiet) {
                sum += std::abs(static_cast<double>(x) - y);
                ++cells;
            }
        }
    }
    return cells == 0 ? 0.0 : sum / static_cast<double>(cells);
}

std::vector<double> RmsEnvelope(std::span<const float> mono, std::int32_t rate) {
    // Windows are rate / envelopeWindowsPerSecond frames long; a trailing partial window is
    // dropped, and a zero-length window gives an empty envelope.
    const auto window = static_cast<std::size_t>(rate / envelopeWindowsPerSecond);
    std::vector<double> envelope(window == 0 ? 0 : mono.size() / window);
    for (std::size_t w = 0; w < envelope.size(); ++w) {
        double sum = 0.0;
        for (std::size_t n = w * window; n < (w + 1) * window; ++n) {
            sum += static_cast<double>(mono[n]) * mono[n];
        }
        envelope[w] = std::sqrt(sum / static_cast<double>(window));
    }
    return envelope;
}

double PearsonR(std::span<const double> a, std::span<const double> b) {
    const std::size_t n = std::min(a.size(), b.size());
    // Empty input counts as a perfect match.
    if (n == 0) {
        return 1.0;
    }
    double meanA = 0.0;
    double meanB = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        meanA += a[i];
        meanB += b[i];
    }
    meanA /= static_cast<double>(n);
    meanB /= static_cast<double>(n);
    double covariance = 0.0;
    double varianceA = 0.0;
    double varianceB = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = a[i] - meanA;
        const double y = b[i] - meanB;
        covariance += x * y;
        varianceA += x * x;
        varianceB += y * y;
    }
    if (varianceA == 0.0 || varianceB == 0.0) {
        // Two flat series agree and give 1; a flat series against a varying one gives 0.
        return varianceA == varianceB ? 1.0 : 0.0;
    }
    return covariance / std::sqrt(varianceA * varianceB);
}

RenderAnalysis Analyse(std::span<const float> stereo, std::int32_t rate) {
    std::vector<float> scaled(stereo.begin(), stereo.end());
    ScaleToUnitRms(scaled);
    const std::vector<float> mono = MonoMix(scaled);
    return {DbSpectrogram(mono, rate), RmsEnvelope(mono, rate)};
}

Closeness Compare(const RenderAnalysis& render, const RenderAnalysis& reference) {
    return {SpectralDistance(render.spectrogram, reference.spectrogram),
            PearsonR(render.envelope, reference.envelope)};
}

bool Passes(const Closeness& ours, const Closeness& yardstick) {
    return ours.distance <= yardstick.distance + distanceAllowanceDb &&
           ours.correlation >= yardstick.correlation - correlationAllowance;
}

}  // namespace vorlane::compat
