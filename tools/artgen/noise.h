#pragma once
// Seeded randomness and tileable noise for the art generators: the same seed gives the same bytes.

#include <cstdint>

namespace vorlane::artgen {

// A small counter-based generator (SplitMix64), identical on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state(seed) {}
    std::uint64_t Next();
    double Unit();  // in [0, 1)

private:
    std::uint64_t state;
};

// Smooth value noise in [0, 1) on a lattice of period x period cells, so it tiles every `period`
// units in both directions; x and y are in lattice units.
double TiledNoise(double x, double y, int period, std::uint64_t seed);

// Sum of `octaves` layers of TiledNoise, each twice as fine and half as strong; tiles with `period`.
double TiledFbm(double x, double y, int period, int octaves, std::uint64_t seed);

}  // namespace vorlane::artgen
