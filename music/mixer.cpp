#include "music/mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "music/mix_passes.h"
#include "music/voice.h"

namespace vorlane {

namespace {

// Gain byte b scales by b x gainUnit (a float), so 255 is exactly 1.0.
constexpr float gainUnit = 1.0f / 255.0f;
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
        // Short loops make the most segments; their distances fit a 32-bit division, the quicker one.
        if ((d >> 32) == 0) {
            const auto d32 = static_cast<std::uint32_t>(d);
            count = d32 / s + (d32 % s != 0 ? 1 : 0);
        } else {
            count = d / s + (d % s != 0 ? 1 : 0);
        }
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

// How a voice's gains are held and ramped: as defined, in bytes (b x 1/255) whose ramps end on the
// nearest byte; in tracker mode, in floats that ramp to their target exactly.
struct ByteGains {
    // Sets up a new ramp unless the running one still aims at the voice's target gains.
    static void PrepareRamp(Voice& voice, const RampSettings& ramp) {
        if (voice.rampFramesLeft > 0 && voice.leftVolume == voice.rampTargetLeft &&
            voice.rightVolume == voice.rampTargetRight) {
            return;
        }
        voice.rampTargetLeft = voice.leftVolume;
        voice.rampTargetRight = voice.rightVolume;
        voice.rampStepLeft = static_cast<float>(voice.leftVolume - voice.currentLeft) * gainUnit * ramp.invRampLength;
        voice.rampStepRight =
            static_cast<float>(voice.rightVolume - voice.currentRight) * gainUnit * ramp.invRampLength;
        const bool changes = voice.leftVolume != voice.currentLeft || voice.rightVolume != voice.currentRight;
        voice.rampFramesLeft = changes ? ramp.rampLength : 0;
    }
    static FrameGains RampStart(const Voice& voice) {
        return {voice.currentLeft * gainUnit, voice.currentRight * gainUnit, voice.rampStepLeft,
                voice.rampStepRight};
    }
    static std::uint8_t GainByte(float gain) {
        const float scaled = std::nearbyint(gain * 255.0f);
        return static_cast<std::uint8_t>(std::clamp(scaled, 0.0f, 255.0f));
    }
    static std::int64_t MixRamp(float* out, std::int32_t n, const std::int16_t* data, std::int64_t q,
                                std::int64_t dq, FrameGains& gains) {
        return MixFrames(out, n, data, q, dq, gains, true);
    }
    static void RampReached(Voice& voice, const FrameGains& gains, bool) {
        voice.currentLeft = GainByte(gains.left);
        voice.currentRight = GainByte(gains.right);
    }
    static bool Silent(const Voice& voice) { return voice.leftVolume == 0 && voice.rightVolume == 0; }
    static FrameGains Steady(const Voice& voice) {
        return {voice.leftVolume * gainUnit, voice.rightVolume * gainUnit, 0.0f, 0.0f};
    }
};

struct FloatGains {
    // The voice update ends a running ramp when it changes the targets, so a running ramp goes on. A
    // ramp takes the voice's own length (the voice update chooses it), else the engine's.
    static void PrepareRamp(Voice& voice, const RampSettings& ramp) {
        if (voice.rampFramesLeft > 0) {
            return;
        }
        const std::int32_t length = voice.gainRampLength > 0 ? voice.gainRampLength : ramp.rampLength;
        const float inverse = 1.0f / static_cast<float>(std::max(length, 1));
        voice.rampStepLeft = (voice.targetGainLeft - voice.gainLeft) * inverse;
        voice.rampStepRight = (voice.targetGainRight - voice.gainRight) * inverse;
        const bool changes = voice.targetGainLeft != voice.gainLeft || voice.targetGainRight != voice.gainRight;
        voice.rampFramesLeft = changes ? length : 0;
    }
    static FrameGains RampStart(const Voice& voice) {
        return {voice.gainLeft, voice.gainRight, voice.rampStepLeft, voice.rampStepRight};
    }
    static std::int64_t MixRamp(float* out, std::int32_t n, const std::int16_t* data, std::int64_t q,
                                std::int64_t dq, FrameGains& gains) {
        return MixFramesLinearRamp(out, n, data, q, dq, gains);
    }
    static void RampReached(Voice& voice, const FrameGains& gains, bool finished) {
        voice.gainLeft = finished ? voice.targetGainLeft : gains.left;
        voice.gainRight = finished ? voice.targetGainRight : gains.right;
    }
    static bool Silent(const Voice& voice) { return voice.targetGainLeft == 0.0f && voice.targetGainRight == 0.0f; }
    static FrameGains Steady(const Voice& voice) { return {voice.targetGainLeft, voice.targetGainRight, 0.0f, 0.0f}; }
    // At gain 0 with nothing to ramp to, the whole call adds nothing.
    static bool SilentThroughout(const Voice& voice) {
        return Silent(voice) && voice.gainLeft == 0.0f && voice.gainRight == 0.0f;
    }
};

// A voice that adds nothing only moves on: by all its frames at once, across any number of loop
// passes, with no segments (tracker mode, where silent voices are many and their positions need not
// follow the segments' dropped fraction bits).
void SkipSilence(Voice& voice, const Sample& sample, std::int32_t frames) {
    const std::int64_t step = (static_cast<std::int64_t>(static_cast<std::uint32_t>(voice.step)) << 32) |
                              voice.stepFrac;
    const bool forward = voice.direction != DirectionBackward;
    const std::int64_t moved = step * frames;
    std::int64_t p = PositionOf(voice) + (forward ? moved : -moved);
    const bool crossed = forward ? p >= FixedPoint(std::int64_t{sample.loopStart} + sample.loopLength)
                                 : p < FixedPoint(sample.loopStart);
    if (crossed && !HandleBoundary(voice, sample, p)) {
        return;
    }
    StorePosition(voice, p);
}

template <typename Gains>
void MixVoice(Voice& voice, const RampSettings& rampSettings, float* out, std::int32_t framesLeft) {
    const Sample& sample = *voice.sample;
    if constexpr (std::is_same_v<Gains, FloatGains>) {
        if (Gains::SilentThroughout(voice)) {
            SkipSilence(voice, sample, framesLeft);
            return;
        }
    }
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

        Gains::PrepareRamp(voice, rampSettings);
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
                FrameGains gains = Gains::RampStart(voice);
                next = Gains::MixRamp(out, seg, data, q, dq, gains);
                Gains::RampReached(voice, gains, seg == voice.rampFramesLeft);
            } else if (Gains::Silent(voice)) {
                // Silence adds exactly nothing to the frames (which never hold -0): only move on.
                next = q + seg * dq;
            } else {
                FrameGains gains = Gains::Steady(voice);
                next = MixFrames(out, seg, data, q, dq, gains, false);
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

RampSettings RampFor(std::int32_t mixRate) {
    RampSettings ramp;
    ramp.rampLength = static_cast<std::int32_t>(std::int64_t{mixRate} * 128 / 44100);
    ramp.invRampLength = ramp.rampLength > 0 ? 1.0f / static_cast<float>(ramp.rampLength) : 0.0f;
    return ramp;
}

void MixVoices(Voice* voices, const RampSettings& ramp, float* frames, std::int32_t frameCount) {
    if (frameCount < 1) {
        return;
    }
    for (int v = 0; v < mixedVoiceCount; ++v) {
        if (voices[v].sample) {
            MixVoice<ByteGains>(voices[v], ramp, frames, frameCount);
        }
    }
}

std::int32_t MixTrackerVoices(Voice* voices, std::uint8_t* fading, std::int32_t fadingCount, const RampSettings& ramp,
                              float* frames, std::int32_t frameCount) {
    if (frameCount < 1) {
        return fadingCount;
    }
    for (int v = 0; v < mixedVoiceCount; ++v) {
        if (voices[v].sample) {
            MixVoice<FloatGains>(voices[v], ramp, frames, frameCount);
        }
    }
    std::int32_t kept = 0;
    for (std::int32_t k = 0; k < fadingCount; ++k) {
        Voice& voice = voices[fading[k]];
        if (voice.sample != nullptr) {
            MixVoice<FloatGains>(voice, ramp, frames, frameCount);
        }
        const bool faded = voice.rampFramesLeft == 0 && voice.gainLeft == 0.0f && voice.gainRight == 0.0f &&
                           voice.targetGainLeft == 0.0f && voice.targetGainRight == 0.0f;
        if (faded) {
            voice.sample = nullptr;
        }
        if (voice.sample != nullptr) {
            fading[kept++] = fading[k];
        }
    }
    return kept;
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
