/*
 * Precomputes the twiddle factors and the bit-reversal permutation once per length. Each Transform
 * then reorders its input by reversed index and runs in-place butterfly passes of doubling span.
 */
#include "bench/music/compat/fft.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <numbers>
#include <utility>

namespace vorlane::compat {

Fft::Fft(std::size_t length) : twiddles(length / 2), reversed(length) {
    assert(length >= 2 && std::has_single_bit(length));
    for (std::size_t k = 0; k < twiddles.size(); ++k) {
        twiddles[k] = std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(length));
    }
    // The length is a power of two, so countr_zero gives its log2. With length 8 (3 bits), index 1
    // = 001 maps to 100 = 4.
    const int bits = std::countr_zero(length);
    for (std::size_t i = 0; i < length; ++i) {
        std::size_t r = 0;
        for (int b = 0; b < bits; ++b) {
            r |= ((i >> b) & 1u) << (bits - 1 - b);
        }
        reversed[i] = r;
    }
}

void Fft::Transform(std::span<std::complex<double>> values) const {
    const std::size_t length = Length();
    assert(values.size() == length);
    for (std::size_t i = 0; i < length; ++i) {
        // Swapping only from the smaller index handles each pair once; a second swap would undo
        // it.
        if (i < reversed[i]) {
            std::swap(values[i], values[reversed[i]]);
        }
    }
    // Butterflies of growing span; a span of `half` * 2 takes every (length / span)-th twiddle.
    for (std::size_t half = 1; half < length; half *= 2) {
        // For example, with length 8, span 2 uses stride 4 (twiddle 0 only) and span 8 uses stride
        // 1 (twiddles 0 to 3).
        const std::size_t stride = length / (half * 2);
        for (std::size_t start = 0; start < length; start += half * 2) {
            for (std::size_t k = 0; k < half; ++k) {
                const std::complex<double> odd = values[start + half + k] * twiddles[k * stride];
                const std::complex<double> even = values[start + k];
                values[start + k] = even + odd;
                values[start + half + k] = even - odd;
            }
        }
    }
}

}  // namespace vorlane::compat
