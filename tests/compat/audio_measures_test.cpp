// The two measures of closeness and the verdict built on them, on signals whose answers are known by
// hand: a render against itself, against itself at another gain, against a tone of another pitch.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "bench/music/compat/audio_measures.h"

namespace vorlane::compat {
namespace {

// At 44,000 frames a second the 20 ms loudness window is exactly 880 frames, and 11 kHz falls
// exactly on spectrum bin 512 of a 2,048-point transform; the hand-worked numbers below rely on
// both.
constexpr std::int32_t rate = 44000;

// Interleaved stereo: a tone on the left, another on the right, swelling and fading twice a second,
// so that both the spectrum and the loudness change over time.
std::vector<float> Music(double seconds) {
    // The frame count truncates toward zero; two seconds give 88,000 frames, so 176,000
    // interleaved values.
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> values(frames * 2);
    for (std::size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / rate;
        // The swell runs between 0.1 and 1.0 at 2 Hz, so the loudness envelope has a real shape
        // for the correlation to follow.
        const double swell = 0.55 + 0.45 * std::sin(2.0 * std::numbers::pi * 2.0 * t);
        values[2 * n] = static_cast<float>(0.3 * swell * std::sin(2.0 * std::numbers::pi * 330.0 * t));
        values[2 * n + 1] = static_cast<float>(0.2 * swell * std::sin(2.0 * std::numbers::pi * 1210.0 * t));
    }
    return values;
}

// The same tone on both channels at half scale, so mixing to mono leaves it unchanged.
std::vector<float> Tone(double hz, double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> values(frames * 2);
    for (std::size_t n = 0; n < frames; ++n) {
        values[2 * n] = values[2 * n + 1] =
            static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(n) / rate));
    }
    return values;
}

TEST(AudioMeasuresTest, ARenderAgainstItselfIsAtDistanceZeroAndCorrelationOne) {
    const RenderAnalysis analysis = Analyse(Music(2.0), rate);
    const Closeness closeness = Compare(analysis, analysis);
    // Exact equality is expected: identical analyses leave no rounding difference in any cell.
    EXPECT_EQ(closeness.distance, 0.0);
    EXPECT_NEAR(closeness.correlation, 1.0, 1e-12);
}

// One eighth of the gain is about 18 dB quieter; scaling both renders to unit RMS should make them
// the same signal again, up to float rounding.
TEST(AudioMeasuresTest, AGainChangeIsUndoneByTheUnitRmsScaling) {
    std::vector<float> quieter = Music(2.0);
    for (float& value : quieter) {
        value *= 0.125f;
    }
    const Closeness closeness = Compare(Analyse(quieter, rate), Analyse(Music(2.0), rate));
    EXPECT_NEAR(closeness.distance, 0.0, 1e-3);
    EXPECT_NEAR(closeness.correlation, 1.0, 1e-9);
}

TEST(AudioMeasuresTest, AToneOfAnotherPitchIsFarAway) {
    // Each tone's loud cells are where the other has only its window's far side lobes.
    const Closeness closeness = Compare(Analyse(Tone(440.0, 1.0), rate), Analyse(Tone(3000.0, 1.0), rate));
    EXPECT_GT(closeness.distance, 40.0);
}

// The values 3, -3, 3, -3 have an RMS of 3, so each is divided by 3; an all-zero signal has RMS 0
// and must stay as it is rather than be divided by zero. MonoMix averages each stereo pair: (1 +
// 0) / 2 = 0.5 and (-0.5 + 0.25) / 2 = -0.125.
TEST(AudioMeasuresTest, ScalingGivesUnitRmsAndLeavesSilenceAlone) {
    std::vector<float> values = {3.0f, -3.0f, 3.0f, -3.0f};
    ScaleToUnitRms(values);
    EXPECT_EQ(values, (std::vector<float>{1.0f, -1.0f, 1.0f, -1.0f}));
    std::vector<float> silence(6, 0.0f);
    ScaleToUnitRms(silence);
    EXPECT_EQ(silence, std::vector<float>(6, 0.0f));
    EXPECT_EQ(MonoMix(std::vector<float>{1.0f, 0.0f, -0.5f, 0.25f}), (std::vector<float>{0.5f, -0.125f}));
}

TEST(AudioMeasuresTest, SpectrogramShapeAndPeakBin) {
    // 10,240 values hold (10,240 - 2,048) / 1,024 + 1 = 9 frames; 11 kHz is bin 11,000 * 2,048 / 44,000
    // = 512, so 513 bins are kept. A tone at bin 100's centre frequency peaks in bin 100.
    std::vector<float> mono(10240);
    // 100 × 44,000 / 2,048 ≈ 2,148.4 Hz, the centre frequency of bin 100.
    const double hz = 100.0 * rate / 2048.0;
    for (std::size_t n = 0; n < mono.size(); ++n) {
        mono[n] = static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(n) / rate));
    }
    const Spectrogram spectrogram = DbSpectrogram(mono, rate);
    EXPECT_EQ(spectrogram.frames, 9u);
    EXPECT_EQ(spectrogram.bins, 513u);
    // The strict comparison keeps the lowest bin on a tie, so a flat frame would report bin 0, not
    // 100.
    for (std::size_t frame = 0; frame < spectrogram.frames; ++frame) {
        std::size_t loudest = 0;
        for (std::size_t bin = 0; bin < spectrogram.bins; ++bin) {
            if (spectrogram.At(frame, bin) > spectrogram.At(frame, loudest)) {
                loudest = bin;
            }
        }
        EXPECT_EQ(loudest, 100u) << "frame " << frame;
    }
}

// Builds a one-frame spectrogram whose peakDb is the loudest given cell, so the 60 dB range is
// measured from that value; db must not be empty.
Spectrogram OneFrame(std::vector<float> db) {
    Spectrogram spectrogram;
    spectrogram.frames = 1;
    spectrogram.bins = db.size();
    spectrogram.peakDb = *std::max_element(db.begin(), db.end());
    spectrogram.db = std::move(db);
    return spectrogram;
}

struct DistanceCase {
    const char* name;
    std::vector<float> a;
    std::vector<float> b;
    double expected;
};

// Lets gtest print the case by its name instead of its raw bytes.
void PrintTo(const DistanceCase& c, std::ostream* out) { *out << c.name; }

class SpectralDistanceTest : public ::testing::TestWithParam<DistanceCase> {};

// In own_loudest_sets_the_range, a peaks at -20 dB, so its range ends at -80 and -85 is out; b
// peaks at -40, so its range ends at -100 and -95 is in. The second cell counts because b hears
// it, giving (20 + 10) / 2 = 15.
TEST_P(SpectralDistanceTest, AveragesOverTheCellsEitherHearsWithin60Db) {
    EXPECT_DOUBLE_EQ(SpectralDistance(OneFrame(GetParam().a), OneFrame(GetParam().b)), GetParam().expected);
}

// Each render's cells count from 60 dB below its own loudest cell.
INSTANTIATE_TEST_SUITE_P(
    Cells, SpectralDistanceTest,
    ::testing::Values(DistanceCase{"both_quiet_cell_left_out", {0, -10, -100}, {-3, -10, -100}, (3.0 + 0.0) / 2},
                      DistanceCase{"either_loud_counts", {0, -50, -100}, {0, -100, -50}, (0.0 + 50 + 50) / 3},
                      DistanceCase{"own_loudest_sets_the_range", {-20, -85}, {-40, -95}, (20.0 + 10) / 2},
                      DistanceCase{"just_beyond_the_range", {0, -60.5f}, {0, -61}, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// 2,000 frames give windows 0 to 879 and 880 to 1,759; the last 240 frames make no whole window. A
// square wave of ±0.5 has an RMS of exactly 0.5.
TEST(AudioMeasuresTest, EnvelopeIsTheRmsOfEachWhole20MsWindow) {
    // 2,000 frames hold two whole windows of 880: values of +-0.5, then of +-0.25; the rest is dropped.
    std::vector<float> mono(2000);
    for (std::size_t n = 0; n < mono.size(); ++n) {
        mono[n] = (n % 2 == 0 ? 1.0f : -1.0f) * (n < 880 ? 0.5f : 0.25f);
    }
    const std::vector<double> envelope = RmsEnvelope(mono, rate);
    ASSERT_EQ(envelope.size(), 2u);
    EXPECT_DOUBLE_EQ(envelope[0], 0.5);
    EXPECT_DOUBLE_EQ(envelope[1], 0.25);
}

struct CorrelationCase {
    const char* name;
    std::vector<double> a;
    std::vector<double> b;
    double expected;
};

void PrintTo(const CorrelationCase& c, std::ostream* out) { *out << c.name; }

class PearsonTest : public ::testing::TestWithParam<CorrelationCase> {};

// both_flat expects 1 and one_flat expects 0, so the cases also pin down what PearsonR returns
// when a series has no variance. longer_cut_to_shorter expects the trailing 100 to be ignored.
TEST_P(PearsonTest, MatchesTheHandWorkedValue) {
    EXPECT_NEAR(PearsonR(GetParam().a, GetParam().b), GetParam().expected, 1e-12);
}

// {1,2,3,4} against {1,3,2,4}: deviations (-1.5,-.5,.5,1.5) and (-1.5,.5,-.5,1.5), covariance 4,
// variances 5 and 5, so r = 0.8.
INSTANTIATE_TEST_SUITE_P(
    Series, PearsonTest,
    ::testing::Values(CorrelationCase{"affine", {1, 2, 3, 4}, {3, 5, 7, 9}, 1.0},
                      CorrelationCase{"mirrored", {1, 2, 3, 4}, {4, 3, 2, 1}, -1.0},
                      CorrelationCase{"worked", {1, 2, 3, 4}, {1, 3, 2, 4}, 0.8},
                      CorrelationCase{"longer_cut_to_shorter", {1, 2, 3, 4}, {1, 3, 2, 4, 100}, 0.8},
                      CorrelationCase{"both_flat", {2, 2, 2}, {5, 5, 5}, 1.0},
                      CorrelationCase{"one_flat", {2, 2, 2}, {1, 2, 3}, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// 17,600 values make 8,800 stereo frames, which is ten 880-frame windows. Their amplitude
// alternates between 0.8 and 0.2 in a and the opposite way in b, so each envelope is the other
// mirrored about its mean.
TEST(AudioMeasuresTest, EnvelopesOfOppositeSwellsAreAntiCorrelated) {
    // Loud and quiet 20 ms windows alternate in opposite order: the envelopes are each other's mirror.
    std::vector<float> a(2 * 880 * 10);
    std::vector<float> b(a.size());
    for (std::size_t n = 0; n < a.size() / 2; ++n) {
        const bool even = n / 880 % 2 == 0;
        a[2 * n] = a[2 * n + 1] = (n % 2 == 0 ? 1.0f : -1.0f) * (even ? 0.8f : 0.2f);
        b[2 * n] = b[2 * n + 1] = (n % 2 == 0 ? 1.0f : -1.0f) * (even ? 0.2f : 0.8f);
    }
    EXPECT_NEAR(Compare(Analyse(a, rate), Analyse(b, rate)).correlation, -1.0, 1e-9);
}

// Each Closeness is given as distance, then correlation, as the case values show.
struct VerdictCase {
    const char* name;
    Closeness ours;
    Closeness libxmp;
    bool passes;
};

void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.name; }

class VerdictTest : public ::testing::TestWithParam<VerdictCase> {};

// The cases bound the allowances. Distance may exceed the yardstick's by 0.5 dB but not by 0.51.
// Correlation passes at 0.004 below the yardstick and fails at 0.006 below. The last case shows
// that a closer spectrum does not make up for a correlation beyond its allowance.
TEST_P(VerdictTest, OursPassesWhenNoFurtherThanTheYardstick) {
    EXPECT_EQ(Passes(GetParam().ours, GetParam().libxmp), GetParam().passes);
}

INSTANTIATE_TEST_SUITE_P(
    Margins, VerdictTest,
    ::testing::Values(VerdictCase{"closer_on_both", {1.0, 0.99}, {2.0, 0.95}, true},
                      VerdictCase{"distance_half_a_db_more", {1.5, 0.99}, {1.0, 0.99}, true},
                      VerdictCase{"distance_beyond_the_half_db", {1.51, 0.99}, {1.0, 0.99}, false},
                      VerdictCase{"correlation_within_its_allowance", {1.0, 0.996}, {1.0, 1.0}, true},
                      VerdictCase{"correlation_beyond_its_allowance", {1.0, 0.994}, {1.0, 1.0}, false},
                      VerdictCase{"close_spectrum_wrong_loudness", {0.5, 0.90}, {3.0, 0.99}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlane::compat
