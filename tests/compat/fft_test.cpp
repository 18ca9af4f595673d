// The radix-2 transform against the plain sum that defines it, and against transforms known by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "bench/music/compat/fft.h"

namespace vorlane::compat {
namespace {

using Values = std::vector<std::complex<double>>;

// X[k] = sum over n of x[n] e^(-2 pi i k n / N), summed directly.
Values PlainDft(const Values& x) {
    const std::size_t n = x.size();
    Values result(n);
    for (std::size_t k = 0; k < n; ++k) {
        for (std::size_t t = 0; t < n; ++t) {
            const double angle = -2.0 * std::numbers::pi * static_cast<double>(k * t % n) / static_cast<double>(n);
            result[k] += x[t] * std::polar(1.0, angle);
        }
    }
    return result;
}

// Deterministic values with no structure the transform could get right by luck.
Values Scrambled(std::size_t length) {
    Values values(length);
    std::uint32_t state = 12345;
    for (auto& value : values) {
        state = state * 1664525u + 1013904223u;
        const double re = static_cast<double>(state >> 8) / (1 << 24) - 0.5;
        state = state * 1664525u + 1013904223u;
        const double im = static_cast<double>(state >> 8) / (1 << 24) - 0.5;
        value = {re, im};
    }
    return values;
}

class FftLengthTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FftLengthTest, MatchesThePlainSum) {
    const Values input = Scrambled(GetParam());
    const Values expected = PlainDft(input);
    Values actual = input;
    Fft(GetParam()).Transform(actual);
    for (std::size_t k = 0; k < actual.size(); ++k) {
        EXPECT_NEAR(actual[k].real(), expected[k].real(), 1e-9) << "bin " << k;
        EXPECT_NEAR(actual[k].imag(), expected[k].imag(), 1e-9) << "bin " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, FftLengthTest, ::testing::Values(2, 4, 8, 64, 512, 2048));

TEST(FftTest, KnownTransforms) {
    // An impulse at 0 has a flat spectrum; a constant puts everything in bin 0; e^(2 pi i 3 n / 8) is bin 3 alone.
    Values impulse(8);
    impulse[0] = 1.0;
    Fft(8).Transform(impulse);
    for (const auto& value : impulse) {
        EXPECT_NEAR(std::abs(value - std::complex<double>(1.0)), 0.0, 1e-12);
    }
    Values constant(8, 2.0);
    Fft(8).Transform(constant);
    EXPECT_NEAR(std::abs(constant[0] - std::complex<double>(16.0)), 0.0, 1e-12);
    Values tone(8);
    for (std::size_t n = 0; n < 8; ++n) {
        tone[n] = std::polar(1.0, 2.0 * std::numbers::pi * 3.0 * static_cast<double>(n) / 8.0);
    }
    Fft(8).Transform(tone);
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_NEAR(std::abs(tone[k]), k == 3 ? 8.0 : 0.0, 1e-12) << "bin " << k;
        EXPECT_NEAR(std::abs(constant[k]), k == 0 ? 16.0 : 0.0, 1e-12) << "bin " << k;
    }
}

}  // namespace
}  // namespace vorlane::compat
