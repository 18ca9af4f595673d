#include "music/mix_passes.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace vorlane {

namespace {

// The interpolation weight is the top 31 bits of the fraction times 2^-31.
constexpr float fractionScale = 0x1p-31f;

float Interpolate(std::int32_t s0, std::int32_t s1, std::uint32_t fraction) {
    const float a = static_cast<float>(s0);
    const float b = static_cast<float>(s1);
    const float t = static_cast<float>(fraction >> 1) * fractionScale;
    return a + t * (b - a);
}

// The value at position q; with Clamped, indices below 0 read data[0].
template <bool Clamped>
float ValueAt(const std::int16_t* data, std::int64_t q) {
    const std::int64_t index = q >> 32;
    if constexpr (Clamped) {
        return Interpolate(data[std::max<std::int64_t>(index, 0)], data[std::max<std::int64_t>(index + 1, 0)],
                           static_cast<std::uint32_t>(q));
    } else {
        return Interpolate(data[index], data[index + 1], static_cast<std::uint32_t>(q));
    }
}

// How the gains of a run move: not at all; by one rounded addition of the step per frame (the
// as-defined ramp); or linearly, frame k taking start + k x step (tracker mode's ramp, which passes
// can form for many frames at once).
enum class GainRamp { None, Stepped, Linear };

// The gains of frame k of a linear ramp from `start`.
FrameGains LinearGainsAt(const FrameGains& start, std::int32_t k) {
    const auto frames = static_cast<float>(k);
    return {start.left + frames * start.stepLeft, start.right + frames * start.stepRight, start.stepLeft,
            start.stepRight};
}

// One frame per pass, gains moving after each frame as Ramp says. Returns q + n x dq.
template <bool Clamped, GainRamp Ramp>
std::int64_t MixFramesSingly(float* out, std::int32_t n, const std::int16_t* data, std::int64_t q,
                             std::int64_t dq, FrameGains& gains) {
    const FrameGains start = gains;
    for (std::int32_t k = 0; k < n; ++k, q += dq, out += 2) {
        const float value = ValueAt<Clamped>(data, q);
        if constexpr (Ramp == GainRamp::Linear) {
            gains = LinearGainsAt(start, k);
        }
        out[0] += value * gains.left;
        out[1] += value * gains.right;
        if constexpr (Ramp == GainRamp::Stepped) {
            gains.left += gains.stepLeft;
            gains.right += gains.stepRight;
        }
    }
    if constexpr (Ramp == GainRamp::Linear) {
        gains = LinearGainsAt(start, n);
    }
    return q;
}

// The baseline passes take their gains as (left, right) pairs: with PerFrame one pair for each
// frame, otherwise the same pair repeated over the eight values of one pass.

#if defined(__SSE2__)
// Entries index and index + 1 of position q, as one 32-bit lane (first entry low).
__m128i LoadPair(const std::int16_t* data, std::int64_t q) {
    std::int32_t word;
    std::memcpy(&word, data + (q >> 32), sizeof word);
    return _mm_cvtsi32_si128(word);
}
#endif

// Four frames per pass where SSE2 is there, then two, then one. Returns q + n x dq.
template <bool PerFrame>
std::int64_t MixFramesBaseline(float* out, std::int32_t n, const std::int16_t* data, std::int64_t q,
                               std::int64_t dq, const float* gains) {
#if defined(__SSE2__)
    if (n >= 4) {
        const __m128 scale = _mm_set1_ps(fractionScale);
        const auto f0 = static_cast<std::uint32_t>(q);
        const auto fd = static_cast<std::uint32_t>(dq);
        __m128i fraction = _mm_setr_epi32(static_cast<int>(f0), static_cast<int>(f0 + fd),
                                          static_cast<int>(f0 + 2 * fd), static_cast<int>(f0 + 3 * fd));
        const __m128i fractionStep = _mm_set1_epi32(static_cast<int>(4 * fd));
        const __m128 fixedFirst = _mm_loadu_ps(gains);
        const __m128 fixedSecond = _mm_loadu_ps(gains + 4);
        for (; n >= 4; n -= 4, out += 8) {
            const __m128i w0 = LoadPair(data, q);
            const __m128i w1 = LoadPair(data, q + dq);
            const __m128i w2 = LoadPair(data, q + 2 * dq);
            const __m128i w3 = LoadPair(data, q + 3 * dq);
            q += 4 * dq;
            const __m128i pairs = _mm_unpacklo_epi64(_mm_unpacklo_epi32(w0, w1), _mm_unpacklo_epi32(w2, w3));
            const __m128 s0 = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16));
            const __m128 s1 = _mm_cvtepi32_ps(_mm_srai_epi32(pairs, 16));
            const __m128 t = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(fraction, 1)), scale);
            const __m128 value = _mm_add_ps(s0, _mm_mul_ps(t, _mm_sub_ps(s1, s0)));
            fraction = _mm_add_epi32(fraction, fractionStep);
            const __m128 first = _mm_mul_ps(_mm_unpacklo_ps(value, value), PerFrame ? _mm_loadu_ps(gains) : fixedFirst);
            const __m128 second =
                _mm_mul_ps(_mm_unpackhi_ps(value, value), PerFrame ? _mm_loadu_ps(gains + 4) : fixedSecond);
            _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), first));
            _mm_storeu_ps(out + 4, _mm_add_ps(_mm_loadu_ps(out + 4), second));
            if constexpr (PerFrame) {
                gains += 8;
            }
        }
    }
#endif
    for (; n >= 2; n -= 2, out += 4) {
        const float v0 = ValueAt<false>(data, q);
        const float v1 = ValueAt<false>(data, q + dq);
        out[0] += v0 * gains[0];
        out[1] += v0 * gains[1];
        out[2] += v1 * gains[PerFrame ? 2 : 0];
        out[3] += v1 * gains[PerFrame ? 3 : 1];
        q += 2 * dq;
        if constexpr (PerFrame) {
            gains += 4;
        }
    }
    if (n == 1) {
        const float value = ValueAt<false>(data, q);
        out[0] += value * gains[0];
        out[1] += value * gains[1];
        q += dq;
    }
    return q;
}

// The baseline passes over n frames. Ramp gains move one frame at a time (for Stepped each sum
// rounded, as the ramp is defined), written out in chunks and mixed by the packed passes.
template <GainRamp Ramp>
std::int64_t MixBaseline(float* out, std::int32_t n, const std::int16_t* data, std::int64_t q, std::int64_t dq,
                         FrameGains& gains) {
    if constexpr (Ramp != GainRamp::None) {
        constexpr std::int32_t chunk = 64;
        float pairs[2 * chunk];
        const FrameGains start = gains;
        std::int32_t done = 0;
        while (n > 0) {
            const std::int32_t m = std::min(n, chunk);
            for (std::int32_t k = 0; k < m; ++k) {
                if constexpr (Ramp == GainRamp::Linear) {
                    gains = LinearGainsAt(start, done + k);
                }
                pairs[2 * k] = gains.left;
                pairs[2 * k + 1] = gains.right;
                if constexpr (Ramp == GainRamp::Stepped) {
                    gains.left += gains.stepLeft;
                    gains.right += gains.stepRight;
                }
            }
            q = MixFramesBaseline<true>(out, m, data, q, dq, pairs);
            out += 2 * m;
            n -= m;
            done += m;
        }
        if constexpr (Ramp == GainRamp::Linear) {
            gains = LinearGainsAt(start, done);
        }
        return q;
    } else {
        const float pattern[8] = {gains.left, gains.right, gains.left, gains.right,
                                  gains.left, gains.right, gains.left, gains.right};
        return MixFramesBaseline<false>(out, n, data, q, dq, pattern);
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORLANE_MIX_AVX2 1
#define VORLANE_AVX2 __attribute__((target("avx2")))

bool ProcessorHasAvx2() {
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    return hasAvx2;
}

// Eight frames per pass with AVX2. Their positions are held as two vectors of four 32.32 values,
// frames 0-3 and 4-7; taking the upper and lower halves of both, lane by lane, gives the indices and
// fractions in the order of frames 0, 1, 4, 5, 2, 3, 6, 7, the order in which unpacking the values
// spreads them over the (left, right) pairs of frames 0-3 and 4-7.
struct PassPositions {
    __m256i index;
    __m256i fraction;
};

VORLANE_AVX2 PassPositions TakePositions(__m256i& first, __m256i& second, __m256i advance) {
    const __m256 a = _mm256_castsi256_ps(first);
    const __m256 b = _mm256_castsi256_ps(second);
    first = _mm256_add_epi64(first, advance);
    second = _mm256_add_epi64(second, advance);
    return {_mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))),
            _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)))};
}

// Entries index and index + 1 (first entry low) of the lanes that `lanes` selects, 0 in the others.
// A gather keeps the lanes it leaves out from its destination register, so the processor waits for
// that register's last value: starting from a fresh zero keeps one pass from waiting on the one
// before. The compiler would drop the zero for a mask it knows to be full, so the mask is hidden.
VORLANE_AVX2 __m256i GatherPairs(const std::int16_t* data, __m256i index, __m256i lanes) {
    asm("" : "+x"(lanes));
    return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(data), index, lanes, 2);
}

// s0 + t (s1 - s0) for eight (s0, s1) pairs, without FMA: each product and sum rounds on its own,
// as in the one-frame form. The difference s1 - s0 is taken as an integer, where it is exact.
VORLANE_AVX2 __m256 InterpolateEight(__m256i pairs, __m256i fraction) {
    const __m256 s0 = _mm256_cvtepi32_ps(_mm256_madd_epi16(pairs, _mm256_set1_epi32(1)));
    const __m256 difference = _mm256_cvtepi32_ps(_mm256_madd_epi16(pairs, _mm256_set1_epi32(0x0001FFFF)));
    const __m256 t = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(fraction, 1)), _mm256_set1_ps(fractionScale));
    return _mm256_add_ps(s0, _mm256_mul_ps(t, difference));
}

// The (left, right) gains of the eight frames of a pass, frames 0-3 and 4-7.
struct EightGains {
    __m256 first;
    __m256 second;
};

// The gains of the next eight frames from the pair in the low half of `gains`. With Stepped they
// step one frame at a time, both sides in one register (each lane adds as the single sum would), and
// `gains` moves on to the ninth frame's; otherwise they stay (Linear ramps take LinearEight).
template <GainRamp Ramp>
VORLANE_AVX2 EightGains NextEightGains(__m128& gains, __m128 step) {
    if constexpr (Ramp != GainRamp::Stepped) {
        const __m128 twice = _mm_movelh_ps(gains, gains);
        const __m256 both = _mm256_set_m128(twice, twice);
        return {both, both};
    } else {
        const __m128 g0 = gains;
        const __m128 g1 = _mm_add_ps(g0, step);
        const __m128 g2 = _mm_add_ps(g1, step);
        const __m128 g3 = _mm_add_ps(g2, step);
        const __m128 g4 = _mm_add_ps(g3, step);
        const __m128 g5 = _mm_add_ps(g4, step);
        const __m128 g6 = _mm_add_ps(g5, step);
        const __m128 g7 = _mm_add_ps(g6, step);
        gains = _mm_add_ps(g7, step);
        return {_mm256_set_m128(_mm_movelh_ps(g2, g3), _mm_movelh_ps(g0, g1)),
                _mm256_set_m128(_mm_movelh_ps(g6, g7), _mm_movelh_ps(g4, g5))};
    }
}

// A linear ramp's passes: frame k's gains are start + k x step, each product and sum rounded on its
// own as in LinearGainsAt, for the eight frames of a pass at once.
struct LinearEight {
    __m256 start;
    __m256 step;
    __m256 framesFirst;   // k of frames 0 .. 3 of the pass, twice each (left, right)
    __m256 framesSecond;  // k of frames 4 .. 7

    VORLANE_AVX2 explicit LinearEight(const FrameGains& gains)
        : start(_mm256_setr_ps(gains.left, gains.right, gains.left, gains.right, gains.left, gains.right, gains.left,
                               gains.right)),
          step(_mm256_setr_ps(gains.stepLeft, gains.stepRight, gains.stepLeft, gains.stepRight, gains.stepLeft,
                              gains.stepRight, gains.stepLeft, gains.stepRight)),
          framesFirst(_mm256_setr_ps(0, 0, 1, 1, 2, 2, 3, 3)),
          framesSecond(_mm256_setr_ps(4, 4, 5, 5, 6, 6, 7, 7)) {}

    VORLANE_AVX2 EightGains Next() {
        const EightGains gains{_mm256_add_ps(start, _mm256_mul_ps(framesFirst, step)),
                               _mm256_add_ps(start, _mm256_mul_ps(framesSecond, step))};
        const __m256 eight = _mm256_set1_ps(8.0f);
        framesFirst = _mm256_add_ps(framesFirst, eight);
        framesSecond = _mm256_add_ps(framesSecond, eight);
        return gains;
    }
};

// Adds value x gains for frames 0-3 and 4-7 of a pass into out, in the lanes the two masks select
// (a lane of -1 is read and written, one of 0 neither).
VORLANE_AVX2 void AddPass(float* out, __m256 value, EightGains gains, __m256i lowLanes, __m256i highLanes) {
    const __m256 low = _mm256_mul_ps(_mm256_unpacklo_ps(value, value), gains.first);
    const __m256 high = _mm256_mul_ps(_mm256_unpackhi_ps(value, value), gains.second);
    _mm256_maskstore_ps(out, lowLanes, _mm256_add_ps(_mm256_maskload_ps(out, lowLanes), low));
    _mm256_maskstore_ps(out + 8, highLanes, _mm256_add_ps(_mm256_maskload_ps(out + 8, highLanes), high));
}

// The same over all sixteen values.
VORLANE_AVX2 void AddPass(float* out, __m256 value, EightGains gains) {
    const __m256 low = _mm256_mul_ps(_mm256_unpacklo_ps(value, value), gains.first);
    const __m256 high = _mm256_mul_ps(_mm256_unpackhi_ps(value, value), gains.second);
    _mm256_storeu_ps(out, _mm256_add_ps(_mm256_loadu_ps(out), low));
    _mm256_storeu_ps(out + 8, _mm256_add_ps(_mm256_loadu_ps(out + 8), high));
}

// The linear ramp's state where Ramp is Linear, nothing otherwise.
struct NoPassRamp {
    explicit NoPassRamp(const FrameGains&) {}
};
template <GainRamp Ramp>
using PassRamp = std::conditional_t<Ramp == GainRamp::Linear, LinearEight, NoPassRamp>;

// Whole passes of eight frames, then one pass over the frames left. Returns q + n x dq.
template <GainRamp Ramp>
VORLANE_AVX2 std::int64_t MixFramesAvx2(float* out, std::int32_t n, const std::int16_t* data, std::int64_t q,
                                        std::int64_t dq, FrameGains& gains) {
    const std::int64_t end = q + n * dq;
    const std::int32_t total = n;
    __m256i first = _mm256_setr_epi64x(q, q + dq, q + 2 * dq, q + 3 * dq);
    __m256i second = _mm256_setr_epi64x(q + 4 * dq, q + 5 * dq, q + 6 * dq, q + 7 * dq);
    const __m256i advance = _mm256_set1_epi64x(8 * dq);
    __m128 pair = _mm_setr_ps(gains.left, gains.right, 0.0f, 0.0f);
    const __m128 step = _mm_setr_ps(gains.stepLeft, gains.stepRight, 0.0f, 0.0f);
    PassRamp<Ramp> linear(gains);
    const __m256i all = _mm256_set1_epi32(-1);
    for (; n >= 8; n -= 8, out += 16) {
        const PassPositions at = TakePositions(first, second, advance);
        const __m256 value = InterpolateEight(GatherPairs(data, at.index, all), at.fraction);
        if constexpr (Ramp == GainRamp::Linear) {
            AddPass(out, value, linear.Next());
        } else {
            AddPass(out, value, NextEightGains<Ramp>(pair, step));
        }
    }
    if (n > 0) {
        const __m256i frames = _mm256_set1_epi32(n);
        const PassPositions at = TakePositions(first, second, advance);
        const __m256i lanes = _mm256_cmpgt_epi32(frames, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
        const __m256 value = InterpolateEight(GatherPairs(data, at.index, lanes), at.fraction);
        const __m128 passStart = pair;
        const __m256i lowLanes = _mm256_cmpgt_epi32(frames, _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
        const __m256i highLanes = _mm256_cmpgt_epi32(frames, _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7));
        if constexpr (Ramp == GainRamp::Linear) {
            AddPass(out, value, linear.Next(), lowLanes, highLanes);
        } else {
            AddPass(out, value, NextEightGains<Ramp>(pair, step), lowLanes, highLanes);
        }
        if constexpr (Ramp == GainRamp::Stepped) {
            pair = passStart;  // the gains after the last frame mixed, not after eight
            for (std::int32_t k = 0; k < n; ++k) {
                pair = _mm_add_ps(pair, step);
            }
        }
    }
    if constexpr (Ramp == GainRamp::Stepped) {
        gains.left = _mm_cvtss_f32(pair);
        gains.right = _mm_cvtss_f32(_mm_shuffle_ps(pair, pair, _MM_SHUFFLE(1, 1, 1, 1)));
    } else if constexpr (Ramp == GainRamp::Linear) {
        gains = LinearGainsAt(gains, total);
    }
    return end;
}
#endif

MixPasses selectedPasses = MixPasses::Widest;

// Frames 0..n-1 read at q + k x dq. Those reading below index 0 (only near a loop that starts at
// 0) take the clamped one-frame path; the rest the packed passes. Returns q + n x dq.
template <GainRamp Ramp>
std::int64_t MixRun(float* out, std::int32_t n, const std::int16_t* data, std::int64_t q, std::int64_t dq,
                    FrameGains& gains) {
    std::int32_t begin = 0;
    std::int32_t end = n;
    if (dq >= 0) {
        if (q < 0) {
            begin = dq == 0 ? n : static_cast<std::int32_t>(std::min<std::int64_t>(n, (-q + dq - 1) / dq));
        }
    } else {
        end = q < 0 ? 0 : static_cast<std::int32_t>(std::min<std::int64_t>(n, q / -dq + 1));
    }
    q = MixFramesSingly<true, Ramp>(out, begin, data, q, dq, gains);
#if defined(VORLANE_MIX_AVX2)
    if (selectedPasses == MixPasses::Widest && ProcessorHasAvx2()) {
        q = MixFramesAvx2<Ramp>(out + 2 * begin, end - begin, data, q, dq, gains);
    } else {
        q = MixBaseline<Ramp>(out + 2 * begin, end - begin, data, q, dq, gains);
    }
#else
    q = MixBaseline<Ramp>(out + 2 * begin, end - begin, data, q, dq, gains);
#endif
    return MixFramesSingly<true, Ramp>(out + 2 * end, n - end, data, q, dq, gains);
}

}  // namespace

std::int64_t MixFrames(float* out, std::int32_t n, const std::int16_t* data, std::int64_t q, std::int64_t dq,
                       FrameGains& gains, bool ramp) {
    return ramp ? MixRun<GainRamp::Stepped>(out, n, data, q, dq, gains)
                : MixRun<GainRamp::None>(out, n, data, q, dq, gains);
}

std::int64_t MixFramesLinearRamp(float* out, std::int32_t n, const std::int16_t* data, std::int64_t q,
                                 std::int64_t dq, FrameGains& gains) {
    return MixRun<GainRamp::Linear>(out, n, data, q, dq, gains);
}

void SelectMixPasses(MixPasses passes) { selectedPasses = passes; }

}  // namespace vorlane
