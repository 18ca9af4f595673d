#include "music/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "music/voice.h"

namespace vorlane {

namespace {

// Gain byte b scales by b x gainUnit (a float), so 255 is exactly 1.0.
constexpr float gainUnit = 1.0f / 255.0f;
// The interpolation weight is the top 31 bits of the fraction times 2^-31.
constexpr float fractionScale = 0x1p-31f;
constexpr std::uint64_t outOfReach = std::numeric_limits<std::uint64_t>::max();

using Wide = __int128;

// Positions and steps below are 32.32 fixed point in 64-bit integers.
constexpr std::int64_t FixedPoint(std::int64_t samples) { return samples * (std::int64_t{1} << 32); }

std::int64_t PositionOf(const Voice& voice) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(voice.position)) << 32) |
                                     voice.positionFrac);
}

void StorePosition(Voice& voice, std::int64_t position) {
    voice.position = static_cast<std::int32_t>(position >> 32);
    voice.positionFrac = static_cast<std::uint32_t>(position);
}

struct Gains {
    float left;
    float right;
    float stepLeft;
    float stepRight;
};

float Interpolate(std::int32_t s0, std::int32_t s1, std::uint32_t fraction) {
    const float a = static_cast<float>(s0);
    const float b = static_cast<float>(s1);
    const float t = static_cast<float>(fraction >> 1) * fractionScale;
    return a + t * (b - a);
}

// The value at position q; with Clamped, indices below 0 read data[0] (the value that stands in
// for the entry before a loop starting at 0).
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

// One frame per pass, gains stepping after each frame when Ramp is set. Returns q + n x dq.
template <bool Clamped, bool Ramp>
std::int64_t MixFramesSingly(float* out, std::int32_t n, const std::int16_t* data, std::int64_t q,
                             std::int64_t dq, Gains& gains) {
    for (std::int32_t k = 0; k < n; ++k, q += dq, out += 2) {
        const float value = ValueAt<Clamped>(data, q);
        out[0] += value * gains.left;
        out[1] += value * gains.right;
        if constexpr (Ramp) {
            gains.left += gains.stepLeft;
            gains.right += gains.stepRight;
        }
    }
    return q;
}

#if defined(__SSE2__)
// Entries index and index + 1 of position q, as one 32-bit lane (first entry low).
__m128i LoadPair(const std::int16_t* data, std::int64_t q) {
    std::int32_t word;
    std::memcpy(&word, data + (q >> 32), sizeof word);
    return _mm_cvtsi32_si128(word);
}
#endif

// The packed passes below take their gains as (left, right) pairs: with PerFrame one pair for
// each frame, otherwise the same pair repeated over the 16 values of one pass.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VORLANE_MIXER_AVX2 1
// Eight frames per pass with AVX2 (no FMA: each product and sum rounds on its own, as in the
// one-frame form). Mixes whole passes only, advancing out, n and gains; returns the new q.
template <bool PerFrame>
__attribute__((target("avx2"))) std::int64_t MixEightFramesAvx2(float*& out, std::int32_t& n,
                                                                 const std::int16_t* data, std::int64_t q,
                                                                 std::int64_t dq, const float*& gains) {
    const __m256 scale = _mm256_set1_ps(fractionScale);
    const __m256i firstHalf = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    const __m256i secondHalf = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    const auto f0 = static_cast<std::uint32_t>(q);
    const auto fd = static_cast<std::uint32_t>(dq);
    // The fractions alone advance modulo 2^32, eight frames at a time.
    __m256i fraction = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(f0)),
                                        _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(fd)),
                                                           _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    const __m256i fractionStep = _mm256_set1_epi32(static_cast<int>(8 * fd));
    const __m256 fixedFirst = _mm256_loadu_ps(gains);
    const __m256 fixedSecond = _mm256_loadu_ps(gains + 8);
    const auto pair = [data](std::int64_t position) {
        std::int32_t word;
        std::memcpy(&word, data + (position >> 32), sizeof word);  // entries index and index + 1
        return word;
    };
    for (; n >= 8; n -= 8, out += 16) {
        __m128i low = _mm_cvtsi32_si128(pair(q));
        low = _mm_insert_epi32(low, pair(q + dq), 1);
        low = _mm_insert_epi32(low, pair(q + 2 * dq), 2);
        low = _mm_insert_epi32(low, pair(q + 3 * dq), 3);
        __m128i high = _mm_cvtsi32_si128(pair(q + 4 * dq));
        high = _mm_insert_epi32(high, pair(q + 5 * dq), 1);
        high = _mm_insert_epi32(high, pair(q + 6 * dq), 2);
        high = _mm_insert_epi32(high, pair(q + 7 * dq), 3);
        q += 8 * dq;
        const __m256i pairs = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        const __m256 s0 = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(pairs, 16), 16));
        const __m256 s1 = _mm256_cvtepi32_ps(_mm256_srai_epi32(pairs, 16));
        const __m256 t = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(fraction, 1)), scale);
        const __m256 value = _mm256_add_ps(s0, _mm256_mul_ps(t, _mm256_sub_ps(s1, s0)));
        fraction = _mm256_add_epi32(fraction, fractionStep);
        const __m256 gainsFirst = PerFrame ? _mm256_loadu_ps(gains) : fixedFirst;
        const __m256 gainsSecond = PerFrame ? _mm256_loadu_ps(gains + 8) : fixedSecond;
        const __m256 first = _mm256_mul_ps(_mm256_permutevar8x32_ps(value, firstHalf), gainsFirst);
        const __m256 second = _mm256_mul_ps(_mm256_permutevar8x32_ps(value, secondHalf), gainsSecond);
        _mm256_storeu_ps(out, _mm256_add_ps(_mm256_loadu_ps(out), first));
        _mm256_storeu_ps(out + 8, _mm256_add_ps(_mm256_loadu_ps(out + 8), second));
        if constexpr (PerFrame) {
            gains += 16;
        }
    }
    return q;
}

bool HasAvx2() {
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    return hasAvx2;
}
#endif

// Several frames per pass; the same values as MixFramesSingly. Returns q + n x dq.
template <bool PerFrame>
std::int64_t MixFramesPacked(float* out, std::int32_t n, const std::int16_t* data, std::int64_t q, std::int64_t dq,
                             const float* gains) {
#if defined(VORLANE_MIXER_AVX2)
    if (n >= 8 && HasAvx2()) {
        q = MixEightFramesAvx2<PerFrame>(out, n, data, q, dq, gains);
    }
#endif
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

// Ramp frames: the gains step one frame at a time (each sum rounded, as the ramp is defined),
// written out in chunks and mixed by the packed passes.
std::int64_t MixRampFrames(float* out, std::int32_t n, const std::int16_t* data, std::int64_t q, std::int64_t dq,
                           Gains& gains) {
    constexpr std::int32_t chunk = 64;
    float pairs[2 * chunk];
    while (n > 0) {
        const std::int32_t m = std::min(n, chunk);
        for (std::int32_t k = 0; k < m; ++k) {
            pairs[2 * k] = gains.left;
            pairs[2 * k + 1] = gains.right;
            gains.left += gains.stepLeft;
            gains.right += gains.stepRight;
        }
        q = MixFramesPacked<true>(out, m, data, q, dq, pairs);
        out += 2 * m;
        n -= m;
    }
    return q;
}

// Frames 0..n-1 read at q + k x dq. Those reading below index 0 (only near a loop that starts at
// 0) take the clamped path; the rest the fast one. Returns q + n x dq.
template <bool Ramp>
std::int64_t MixFrames(float* out, std::int32_t n, const std::int16_t* data, std::int64_t q, std::int64_t dq,
                       Gains& gains) {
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
    if constexpr (Ramp) {
        q = MixRampFrames(out + 2 * begin, end - begin, data, q, dq, gains);
    } else {
        const float pattern[16] = {gains.left, gains.right, gains.left, gains.right, gains.left, gains.right,
                                   gains.left, gains.right, gains.left, gains.right, gains.left, gains.right,
                                   gains.left, gains.right, gains.left, gains.right};
        q = MixFramesPacked<false>(out + 2 * begin, end - begin, data, q, dq, pattern);
    }
    return MixFramesSingly<true, Ramp>(out + 2 * end, n - end, data, q, dq, gains);
}

// Whole frames until the boundary `distance` ahead is reached at `step` per frame, or outOfReach.
// Distances and steps that fit the 8.24 form are counted in it; larger ones exactly, so that a
// large step never runs past the boundary.
std::uint64_t FramesToBoundary(Wide distance, std::uint64_t step) {
    if (distance <= 0) {
        return 0;
    }
    Wide count;
    if ((distance >> 56) == 0 && (step >> 40) == 0) {
        const auto d = static_cast<std::uint64_t>(distance >> 8);
        const auto s = static_cast<std::uint32_t>(step >> 8);
        if (d == 0) {
            return 0;
        }
        if (s == 0) {
            return outOfReach;
        }
        count = d / s + (d % s != 0 ? 1 : 0);
    } else {
        if (step == 0) {
            return outOfReach;
        }
        count = (distance + step - 1) / step;
    }
    return count > std::numeric_limits<std::uint32_t>::max() ? outOfReach : static_cast<std::uint64_t>(count);
}

// At a forward loop's end: back by the loop length until the position is below the loop end.
void WrapForward(std::int64_t& p, std::int64_t loopEnd, std::int64_t loopLength) {
    p -= FixedPoint(loopLength);
    const std::int64_t position = p >> 32;
    if (position >= loopEnd) {
        p -= FixedPoint(((position - loopEnd) / loopLength + 1) * loopLength);
    }
}

// At a ping-pong boundary: reflect until the position lies inside the loop. Two reflections in a
// row move the position by twice the loop length, so a far overshoot is first cut down by whole
// pairs; the result is the same as reflecting pair by pair.
void ReflectPingPong(std::int64_t& p, std::int32_t& direction, std::int64_t loopStart, std::int64_t loopEnd) {
    const std::int64_t start = FixedPoint(loopStart);
    const std::int64_t end = FixedPoint(loopEnd);
    const std::int64_t pair = 2 * (end - start);
    if (direction == DirectionBackward && p < start - 2 * pair) {
        p += (start - 2 * pair - p) / pair * pair;
    } else if (direction != DirectionBackward && p >= end + 2 * pair) {
        p -= (p - end - 2 * pair) / pair * pair;
    }
    for (;;) {
        if (direction == DirectionBackward) {
            p = 2 * start - p - 1;
            direction = DirectionForward;
            if ((p >> 32) >= loopEnd) {
                continue;
            }
        } else {
            p = 2 * end - p - 1;
            direction = DirectionBackward;
            if ((p >> 32) < loopStart) {
                continue;
            }
        }
        return;
    }
}

// Handles the boundary a segment reached; false when the voice stopped.
bool HandleBoundary(Voice& voice, const Sample& sample, std::int64_t& p) {
    const std::int64_t loopStart = sample.loopStart;
    const std::int64_t loopLength = sample.loopLength;
    if (loopLength > 0 && sample.loopMode == LoopForward) {
        WrapForward(p, loopStart + loopLength, loopLength);
        return true;
    }
    if (loopLength > 0 && sample.loopMode == LoopPingPong) {
        ReflectPingPong(p, voice.direction, loopStart, loopStart + loopLength);
        return true;
    }
    voice.sample = nullptr;
    voice.position = 0;
    voice.positionFrac = 0;
    return false;
}

// Sets up a new ramp unless the running one still aims at the voice's target gains.
void PrepareRamp(Voice& voice) {
    if (voice.rampFramesLeft > 0 && voice.leftVolume == voice.rampTargetLeft &&
        voice.rightVolume == voice.rampTargetRight) {
        return;
    }
    voice.rampTargetLeft = voice.leftVolume;
    voice.rampTargetRight = voice.rightVolume;
    voice.rampStepLeft = static_cast<float>(voice.leftVolume - voice.currentLeft) * gainUnit * invRampLength;
    voice.rampStepRight = static_cast<float>(voice.rightVolume - voice.currentRight) * gainUnit * invRampLength;
    const bool changes = voice.leftVolume != voice.currentLeft || voice.rightVolume != voice.currentRight;
    voice.rampFramesLeft = changes ? rampLength : 0;
}

std::uint8_t GainByte(float gain) {
    const float scaled = std::nearbyint(gain * 255.0f);
    return static_cast<std::uint8_t>(std::clamp(scaled, 0.0f, 255.0f));
}

void MixVoice(Voice& voice, float* out, std::int32_t framesLeft) {
    const Sample& sample = *voice.sample;
    const std::int16_t* data = sample.data.get();
    const std::uint64_t step = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(voice.step)) << 32) |
                               voice.stepFrac;
    const auto signedStep = static_cast<std::int64_t>(step);
    std::int64_t p = PositionOf(voice);
    for (;;) {
        const bool forward = voice.direction != DirectionBackward;
        const Wide distance = forward ? ((Wide{sample.loopStart} + sample.loopLength) << 32) - p
                                      : Wide{p} - FixedPoint(sample.loopStart);
        const std::uint64_t count = FramesToBoundary(distance, step);
        std::int32_t seg = framesLeft;
        bool atBoundary = false;
        if (count <= static_cast<std::uint64_t>(framesLeft)) {
            seg = static_cast<std::int32_t>(count);
            atBoundary = true;
        }

        PrepareRamp(voice);
        const bool ramp = voice.rampFramesLeft > 0;
        const std::int32_t planned = seg;
        if (ramp) {
            seg = std::min(seg, voice.rampFramesLeft);
        }

        if (seg > 0) {
            // Each frame drops the fraction's lowest bit before stepping: the reading positions
            // advance by the step with that bit cleared (forward) or set (backward).
            const std::int64_t dq = forward ? signedStep & ~std::int64_t{1} : -(signedStep + (signedStep & 1));
            const std::int64_t q = p & ~std::int64_t{1};
            std::int64_t next;
            if (ramp) {
                Gains gains{voice.currentLeft * gainUnit, voice.currentRight * gainUnit, voice.rampStepLeft,
                            voice.rampStepRight};
                next = MixFrames<true>(out, seg, data, q, dq, gains);
                voice.currentLeft = GainByte(gains.left);
                voice.currentRight = GainByte(gains.right);
            } else if (voice.leftVolume == 0 && voice.rightVolume == 0) {
                // Silence adds exactly nothing to the frames (which never hold -0): only move on.
                next = q + seg * dq;
            } else {
                Gains gains{voice.leftVolume * gainUnit, voice.rightVolume * gainUnit, 0.0f, 0.0f};
                next = MixFrames<false>(out, seg, data, q, dq, gains);
            }
            p = next - dq + (forward ? signedStep : -signedStep);
            out += 2 * seg;
        }
        if (ramp) {
            voice.rampFramesLeft -= seg;
            if (voice.rampFramesLeft == 0 && seg < planned) {
                framesLeft -= seg;
                if (framesLeft > 0) {
                    continue;
                }
                break;
            }
        }
        if (atBoundary) {
            if (!HandleBoundary(voice, sample, p)) {
                return;
            }
            framesLeft -= seg;
            if (framesLeft > 0) {
                continue;
            }
        }
        break;
    }
    StorePosition(voice, p);
}

#if defined(__SSE2__)
__m128 LimitToPcm16(__m128 values) {
    return _mm_min_ps(_mm_max_ps(values, _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
}
#endif

}  // namespace

void ConfigureRamp(std::int32_t mixRate) {
    rampLength = static_cast<std::int32_t>(std::int64_t{mixRate} * 128 / 44100);
    invRampLength = rampLength > 0 ? 1.0f / static_cast<float>(rampLength) : 0.0f;
}

void MixVoices(float* frames, std::int32_t frameCount) {
    if (frameCount < 1) {
        return;
    }
    for (int v = 0; v < mixedVoiceCount; ++v) {
        if (voices[v].sample) {
            MixVoice(voices[v], frames, frameCount);
        }
    }
}

void ConvertToPcm16(std::int16_t* destination, const float* source, std::int32_t frameCount) {
    if (frameCount <= 0 || !destination || !source) {
        return;
    }
    std::int64_t count = std::int64_t{frameCount} * 2;
    std::int64_t i = 0;
#if defined(__SSE2__)
    // Limited first, then rounded to nearest (halves to even) and packed.
    for (; i + 8 <= count; i += 8) {
        const __m128i a = _mm_cvtps_epi32(LimitToPcm16(_mm_loadu_ps(source + i)));
        const __m128i b = _mm_cvtps_epi32(LimitToPcm16(_mm_loadu_ps(source + i + 4)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), _mm_packs_epi32(a, b));
    }
#endif
    for (; i < count; ++i) {
        const float limited = std::min(std::max(-32768.0f, source[i]), 32767.0f);  // NaN gives -32768
        destination[i] = static_cast<std::int16_t>(std::nearbyint(limited));
    }
}

}  // namespace vorlane
