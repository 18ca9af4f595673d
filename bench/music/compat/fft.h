#pragma once
// A radix-2 fast Fourier transform of one fixed power-of-two length, for the spectra of renders.

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace vorlane::compat {

class Fft {
public:
    // length must be a power of two, at least 2.
    explicit Fft(std::size_t length);

    std::size_t Length() const { return twiddles.size() * 2; }

    // Replaces values (Length() of them) by their forward transform: X[k] = sum x[n] e^(-2 pi i k n / N),
    // unscaled.
    void Transform(std::span<std::complex<double>> values) const;

private:
    std::vector<std::complex<double>> twiddles;  // e^(-2 pi i k / N) for k below N / 2
    std::vector<std::size_t> reversed;           // each index with its bits reversed
};

}  // namespace vorlane::compat
