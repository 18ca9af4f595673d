/*
 * Deterministic hashing drives both the generator and the noise. Random steps a counter by a fixed
 * increment and mixes it. TiledNoise hashes wrapped lattice corners with the seed and blends them
 * with a quintic fade. TiledFbm sums octaves, doubling the coordinates and the period each time so
 * every octave repeats at the same distance.
 */
#include "tools/artgen/noise.h"

#include <cmath>

namespace vorlane::artgen {
namespace {

std::uint64_t Mix(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

double LatticeValue(int x, int y, int period, std::uint64_t seed) {
    // Wraps negatives too: with period 4, -1 becomes 3, so corners one period apart share a value;
    // both coordinates are packed into one key before hashing.
    const auto wrap = [period](int v) { return static_cast<std::uint64_t>(((v % period) + period) % period); };
    const std::uint64_t hash = Mix(seed ^ Mix(wrap(x) * 0x10000ull + wrap(y)));
    return static_cast<double>(hash >> 11) / 9007199254740992.0;
}

// 6t^5 - 15t^4 + 10t^3 is 0 at 0 and 1 at 1, and flat at both ends, so cells join without creases.
double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

}  // namespace

std::uint64_t Random::Next() {
    state += 0x9E3779B97F4A7C15ull;
    return Mix(state);
}

double Random::Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

double TiledNoise(double x, double y, int period, std::uint64_t seed) {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const double tx = Fade(x - fx);
    const double ty = Fade(y - fy);
    const double top = LatticeValue(ix, iy, period, seed) +
                       tx * (LatticeValue(ix + 1, iy, period, seed) - LatticeValue(ix, iy, period, seed));
    const double bottom = LatticeValue(ix, iy + 1, period, seed) +
                          tx * (LatticeValue(ix + 1, iy + 1, period, seed) - LatticeValue(ix, iy + 1, period, seed));
    return top + ty * (bottom - top);
}

double TiledFbm(double x, double y, int period, int octaves, std::uint64_t seed) {
    double sum = 0;
    double weight = 0.5;
    double total = 0;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += weight * TiledNoise(x, y, period, seed + static_cast<std::uint64_t>(octave) * 7919);
        total += weight;
        x *= 2;
        y *= 2;
        period *= 2;
        weight *= 0.5;
    }
    // Dividing by the weight sum keeps the result in [0, 1); four octaves weigh 0.9375 in all.
    return sum / total;
}

}  // namespace vorlane::artgen
