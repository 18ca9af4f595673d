#include "imaging/scale.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vorlane::imaging {
namespace {

using Sums = std::array<std::uint64_t, 3>;

// For each new index, the old indices it covers and by how much, in units of 1/newLength of an old
// pixel: new pixel i spans [i * length, (i + 1) * length) and old pixel k [k * newLength, ...).
struct Cover {
    int old;
    std::uint64_t weight;
};

std::vector<std::vector<Cover>> Covers(int length, int newLength) {
    std::vector<std::vector<Cover>> covers(static_cast<std::size_t>(newLength));
    for (int i = 0; i < newLength; ++i) {
        const std::int64_t from = std::int64_t{i} * length;
        const std::int64_t to = from + length;
        for (std::int64_t k = from / newLength; k * newLength < to; ++k) {
            const std::int64_t overlap = std::min(to, (k + 1) * newLength) - std::max(from, k * newLength);
            if (overlap > 0) covers[i].push_back({static_cast<int>(k), static_cast<std::uint64_t>(overlap)});
        }
    }
    return covers;
}

}  // namespace

std::vector<Rgb> ScaleByArea(std::span<const Rgb> pixels, int width, int height, int newWidth, int newHeight) {
    const std::vector<std::vector<Cover>> across = Covers(width, newWidth);
    const std::vector<std::vector<Cover>> down = Covers(height, newHeight);

    // Rows first, kept as sums over `width` units, so no rounding happens before the end.
    std::vector<Sums> rows(static_cast<std::size_t>(newWidth) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < newWidth; ++x) {
            Sums& sum = rows[static_cast<std::size_t>(y) * newWidth + x];
            for (const Cover& cover : across[x]) {
                const Rgb& colour = pixels[static_cast<std::size_t>(y) * width + cover.old];
                sum[0] += colour.red * cover.weight;
                sum[1] += colour.green * cover.weight;
                sum[2] += colour.blue * cover.weight;
            }
        }
    }
    const std::uint64_t total = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    std::vector<Rgb> scaled(static_cast<std::size_t>(newWidth) * newHeight);
    for (int y = 0; y < newHeight; ++y) {
        for (int x = 0; x < newWidth; ++x) {
            Sums sum{};
            for (const Cover& cover : down[y]) {
                const Sums& row = rows[static_cast<std::size_t>(cover.old) * newWidth + x];
                for (int channel = 0; channel < 3; ++channel) sum[channel] += row[channel] * cover.weight;
            }
            const auto mean = [total](std::uint64_t value) {
                return static_cast<std::uint8_t>((value + total / 2) / total);
            };
            scaled[static_cast<std::size_t>(y) * newWidth + x] = Rgb{mean(sum[0]), mean(sum[1]), mean(sum[2])};
        }
    }
    return scaled;
}

}  // namespace vorlane::imaging
