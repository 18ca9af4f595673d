// Tracker mode's linear gain ramps through the mixer's packed passes: with the widest passes and the
// baseline ones alike, frame k of a run takes the gains g + k x step (product and sum each rounded
// to float), reads its value by the one-frame interpolation rule, and frames past the run stay
// untouched; the gains are left at g + n x step.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "music/mix_passes.h"

namespace vorlane {
namespace {

class LinearRampPassesTest : public ::testing::TestWithParam<MixPasses> {
protected:
    void SetUp() override { SelectMixPasses(GetParam()); }
    void TearDown() override { SelectMixPasses(MixPasses::Widest); }
};

TEST_P(LinearRampPassesTest, FrameKTakesTheStartGainsPlusKSteps) {
    std::mt19937 random(99);
    std::vector<std::int16_t> data(6000);
    for (auto& value : data) {
        value = static_cast<std::int16_t>(std::uniform_int_distribution<int>(-32768, 32767)(random));
    }
    constexpr float sentinel = 12345.0f;
    constexpr int beyond = 16;
    std::uniform_real_distribution<float> gain(0.0f, 0.5f);
    std::uniform_real_distribution<float> slope(-0.001f, 0.001f);
    for (int trial = 0; trial < 300; ++trial) {
        const bool backward = trial % 2 == 1;
        const int n = 1 + static_cast<int>(random() % 900);
        const std::int64_t step = (std::int64_t{static_cast<std::int32_t>(random() % 3)} << 32) | random();
        const std::int64_t dq = backward ? -(step + (step & 1)) : step & ~std::int64_t{1};
        const std::int64_t q = ((std::int64_t{backward ? 5900 : 40} << 32) | random()) & ~std::int64_t{1};
        const FrameGains start{gain(random), gain(random), slope(random), slope(random)};

        std::vector<float> expected(2 * static_cast<std::size_t>(n + beyond), sentinel);
        std::fill_n(expected.begin(), 2 * n, 0.5f);
        std::vector<float> frames = expected;
        std::int64_t p = q;
        for (int k = 0; k < n; ++k, p += dq) {
            const auto index = static_cast<std::size_t>(p >> 32);
            const float s0 = data[index];
            const float s1 = data[index + 1];
            const float t = static_cast<float>(static_cast<std::uint32_t>(p) >> 1) * 0x1p-31f;
            const float value = s0 + t * (s1 - s0);
            const auto frame = static_cast<float>(k);
            expected[2 * static_cast<std::size_t>(k)] += value * (start.left + frame * start.stepLeft);
            expected[2 * static_cast<std::size_t>(k) + 1] += value * (start.right + frame * start.stepRight);
        }
        FrameGains gains = start;
        const std::int64_t end = MixFramesLinearRamp(frames.data(), n, data.data(), q, dq, gains);
        ASSERT_EQ(frames, expected) << "trial " << trial;
        ASSERT_EQ(end, p) << "trial " << trial;
        ASSERT_EQ(gains.left, start.left + static_cast<float>(n) * start.stepLeft) << "trial " << trial;
        ASSERT_EQ(gains.right, start.right + static_cast<float>(n) * start.stepRight) << "trial " << trial;
    }
}

INSTANTIATE_TEST_SUITE_P(Passes, LinearRampPassesTest, ::testing::Values(MixPasses::Widest, MixPasses::Baseline),
                         [](const ::testing::TestParamInfo<MixPasses>& info) {
                             return info.param == MixPasses::Widest ? "Widest" : "Baseline";
                         });

}  // namespace
}  // namespace vorlane
