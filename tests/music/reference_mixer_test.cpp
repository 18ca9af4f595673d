// The mixer against a literal one: one frame at a time, exactly as the mixing rule is written —
// boundary count in 8.24, ramp set-up, interpolation, the fraction's lowest bit dropped before each
// step, forward wraps and ping-pong reflections done one loop length at a time — on random voices
// that cross boundaries: huge steps over tiny loops, loops starting at 0, ramps spanning a wrap,
// silent voices, and arbitrary splits of the call. Frames and voices must agree bit for bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "music/mix_passes.h"
#include "music/mixer.h"
#include "music/song.h"
#include "music/voice.h"

namespace vorlane {
namespace {

constexpr float kGainUnit = 1.0f / 255.0f;
// Count meaning the boundary lies beyond any call. It is larger than every int32 framesLeft, so
// the count is never chosen as the segment length.
constexpr std::uint64_t kOutOfReach = std::numeric_limits<std::uint64_t>::max();
// One whole sample in 32.32 fixed point. An integer sample index times kOne is the position of
// that sample's start.
constexpr std::int64_t kOne = std::int64_t{1} << 32;

// Frames to the boundary `distance` (32.32) ahead at step S: the distance and the step cut to 8.24,
// the quotient rounded up; out of reach at 2^24 samples or more, or past 32 bits of count.
std::uint64_t LiteralCount(std::int64_t distance, std::uint64_t step) {
    // At or past the boundary, the count is zero, so the caller mixes nothing and goes straight to
    // the boundary handling.
    if (distance <= 0) return 0;
    const auto d64 = static_cast<std::uint64_t>(distance);
    if ((d64 >> 32) >= (1u << 24)) return kOutOfReach;
    // Dropping the low 8 bits leaves 24 fraction bits. Example: a distance of 3.5 samples becomes
    // 3.5·2^24 = 58720256, and a step of 1.0 becomes 16777216. That gives 3 with a remainder,
    // rounded up to 4 frames, mixed at distances 3.5, 2.5, 1.5 and 0.5.
    const std::uint64_t d = d64 >> 8;
    const auto s = static_cast<std::uint32_t>(step >> 8);
    // A step under 2^-24 sample truncates to zero. The boundary then counts as reached only if the
    // distance truncated to zero too.
    if (s == 0) return d == 0 ? 0 : kOutOfReach;
    const std::uint64_t count = d / s + (d % s != 0 ? 1 : 0);
    return count > std::numeric_limits<std::uint32_t>::max() ? kOutOfReach : count;
}

// Clamps negative indices to 0. An index of loop end − 1 plus one reads the guard entry that
// RandomSample writes at data[loopEnd].
std::int16_t Entry(const Sample& sample, std::int64_t index) {
    return sample.data[static_cast<std::size_t>(std::max<std::int64_t>(index, 0))];  // before data[0]: data[0]
}

// Returns false when the voice stopped.
bool LiteralBoundary(Voice& voice, std::int64_t& p) {
    const Sample& sample = *voice.sample;
    const std::int64_t start = sample.loopStart;
    const std::int64_t end = std::int64_t{sample.loopStart} + sample.loopLength;
    // Takes off one loop length per pass, because a step of up to about 250 samples can overshoot
    // a loop of 1 or 2 samples many times over.
    if (sample.loopMode == LoopForward) {
        // Compared signed: a loop at 0 may leave the position a hair below it, at -1.
        do {
            p -= std::int64_t{sample.loopLength} * kOne;
        } while ((p >> 32) >= end);
        return true;
    }
    if (sample.loopMode == LoopPingPong) {
        for (;;) {
            if (voice.direction != DirectionBackward) {
                // Reflects about the loop end, minus one raw unit. Example: with end 10, p = 10.25
                // becomes 9.75 − 2^-32.
                p = 2 * end * kOne - p - 1;
                voice.direction = DirectionBackward;
                // A step longer than the loop can reflect past the start, so the loop reflects
                // again about the start, flipping direction each time.
                if ((p >> 32) < start) continue;
            } else {
                p = 2 * start * kOne - p - 1;
                voice.direction = DirectionForward;
                if ((p >> 32) >= end) continue;
            }
            return true;
        }
    }
    // Any other loop mode stops the voice at its boundary. The cleared sample silences it, and the
    // zeroed position is not overwritten, because the caller returns at once.
    voice.sample = nullptr;
    voice.position = 0;
    voice.positionFrac = 0;
    return false;
}

void LiteralMixVoice(Voice& voice, const RampSettings& ramp, float* out, std::int32_t framesLeft) {
    const Sample& sample = *voice.sample;
    // Joins the integer and fraction words into 32.32. The high word goes through uint32, so a
    // position of −1 stays negative in the int64.
    const std::uint64_t step = (std::uint64_t{static_cast<std::uint32_t>(voice.step)} << 32) | voice.stepFrac;
    std::int64_t p = static_cast<std::int64_t>((std::uint64_t{static_cast<std::uint32_t>(voice.position)} << 32) |
                                               voice.positionFrac);
    for (;;) {
        const bool forward = voice.direction != DirectionBackward;
        const std::int64_t end = std::int64_t{sample.loopStart} + sample.loopLength;
        // Forward voices head for the loop end and backward voices for the loop start. For
        // LoopNone the loop spans the whole sample, so the end is the sample's length.
        const std::int64_t distance = forward ? end * kOne - p : p - std::int64_t{sample.loopStart} * kOne;
        const std::uint64_t count = LiteralCount(distance, step);
        std::int32_t seg = framesLeft;
        bool atBoundary = false;
        // The boundary falls within this call, so the segment stops exactly at it.
        if (count <= static_cast<std::uint64_t>(framesLeft)) {
            seg = static_cast<std::int32_t>(count);
            atBoundary = true;
        }
        const bool sameTargets = voice.leftVolume == voice.rampTargetLeft && voice.rightVolume == voice.rampTargetRight;
        // The ramp is rebuilt unless one is still running toward the same targets. A target
        // changed mid-ramp therefore restarts from the current gains, taking rampLength frames of
        // (target − current)/255 · invRampLength each. Equal gains leave no ramp.
        if (!(voice.rampFramesLeft > 0 && sameTargets)) {
            voice.rampTargetLeft = voice.leftVolume;
            voice.rampTargetRight = voice.rightVolume;
            voice.rampStepLeft = static_cast<float>(voice.leftVolume - voice.currentLeft) * kGainUnit * ramp.invRampLength;
            voice.rampStepRight =
                static_cast<float>(voice.rightVolume - voice.currentRight) * kGainUnit * ramp.invRampLength;
            const bool differs = voice.leftVolume != voice.currentLeft || voice.rightVolume != voice.currentRight;
            voice.rampFramesLeft = differs ? ramp.rampLength : 0;
        }
        const bool ramping = voice.rampFramesLeft > 0;
        const std::int32_t planned = seg;
        // A ramp that ends first shortens the segment. The rest is mixed at steady gains in a
        // later pass.
        if (ramping) seg = std::min(seg, voice.rampFramesLeft);
        float left = (ramping ? voice.currentLeft : voice.leftVolume) * kGainUnit;
        float right = (ramping ? voice.currentRight : voice.rightVolume) * kGainUnit;
        for (std::int32_t k = 0; k < seg; ++k) {
            const std::int64_t index = p >> 32;
            const float s0 = Entry(sample, index);
            const float s1 = Entry(sample, index + 1);
            // Only the top 31 fraction bits feed t, scaled by 2^-31, so the fraction's lowest bit
            // never affects interpolation.
            const float t = static_cast<float>(static_cast<std::uint32_t>(p) >> 1) * 0x1p-31f;
            const float value = s0 + t * (s1 - s0);
            out[0] += value * left;
            out[1] += value * right;
            out += 2;
            if (ramping) {
                left += voice.rampStepLeft;
                right += voice.rampStepRight;
            }
            // Clears the fraction's lowest bit before every step, including the odd value left by
            // a reflection.
            p &= ~std::int64_t{1};
            p = forward ? p + static_cast<std::int64_t>(step) : p - static_cast<std::int64_t>(step);
        }
        if (ramping) {
            // Gains are stored back rounded to whole 0..255 units, so the next segment starts from
            // the rounded value, not the float.
            voice.currentLeft = static_cast<std::uint8_t>(std::clamp(std::nearbyint(left * 255.0f), 0.0f, 255.0f));
            voice.currentRight = static_cast<std::uint8_t>(std::clamp(std::nearbyint(right * 255.0f), 0.0f, 255.0f));
            voice.rampFramesLeft -= seg;
            // The ramp ran out before the planned end, so the boundary is still ahead. The count
            // is taken again on the next pass instead of handling the boundary here.
            if (voice.rampFramesLeft == 0 && seg < planned) {
                framesLeft -= seg;
                if (framesLeft > 0) continue;
                break;
            }
        }
        if (atBoundary) {
            // A stopped voice returns without storing a position; LiteralBoundary has already
            // zeroed it.
            if (!LiteralBoundary(voice, p)) return;
            framesLeft -= seg;
            if (framesLeft > 0) continue;
        }
        break;
    }
    // Stores the position back as int32, so a position of −1 round-trips.
    voice.position = static_cast<std::int32_t>(p >> 32);
    voice.positionFrac = static_cast<std::uint32_t>(p);
}

void LiteralMixVoices(Voice* voices, const RampSettings& ramp, float* frames, std::int32_t frameCount) {
    if (frameCount < 1) return;
    // Voices past mixedVoiceCount, and those with no sample, are left alone. A voice that stops
    // mid-call stays silent for the rest of that call.
    for (int v = 0; v < mixedVoiceCount; ++v) {
        if (voices[v].sample) LiteralMixVoice(voices[v], ramp, frames, frameCount);
    }
}

// A sample of random values with the loader's guard and padding after them.
std::unique_ptr<Sample> RandomSample(std::mt19937& random) {
    auto sample = std::make_unique<Sample>();
    std::uniform_int_distribution<int> lengthPick(0, 3);
    // Lengths of 2 and 5 give loops far shorter than the largest steps.
    const std::uint32_t lengths[] = {2, 5, 300, 4000};
    sample->length = lengths[lengthPick(random)];
    const int mode = std::uniform_int_distribution<int>(0, 2)(random);
    sample->loopMode = mode == 0 ? LoopNone : mode == 1 ? LoopForward : LoopPingPong;
    if (sample->loopMode == LoopNone) {
        sample->loopStart = 0;
        // With no loop, the "loop" covers the whole sample, so its end is where the voice stops.
        sample->loopLength = sample->length;
    } else {
        const bool atZero = std::uniform_int_distribution<int>(0, 2)(random) == 0;
        sample->loopStart = atZero ? 0 : std::uniform_int_distribution<std::uint32_t>(0, sample->length - 1)(random);
        const std::uint32_t room = sample->length - sample->loopStart;
        const bool tiny = std::uniform_int_distribution<int>(0, 1)(random) == 0;
        // A tiny loop is 1 or 2 samples long, cut down to the room left after loopStart.
        sample->loopLength = tiny ? std::min<std::uint32_t>(room, 1 + random() % 2)
                                  : std::uniform_int_distribution<std::uint32_t>(1, room)(random);
    }
    sample->bits = 16;
    // The padding holds data[length], which is where the guard goes when the loop ends at the
    // sample's end.
    sample->data = std::make_unique<std::int16_t[]>(sample->length + sampleDataPadding);
    std::uniform_int_distribution<int> value(-32768, 32767);
    for (std::uint32_t i = 0; i < sample->length; ++i) sample->data[i] = static_cast<std::int16_t>(value(random));
    const std::uint32_t loopEnd = sample->loopStart + sample->loopLength;
    // The entry after a forward loop repeats the loop start, so interpolating from the last loop
    // sample heads toward the wrapped value.
    if (sample->loopMode == LoopForward) sample->data[loopEnd] = sample->data[sample->loopStart];
    // Ping-pong repeats the last loop sample instead, as the reflection turns back on it.
    if (sample->loopMode == LoopPingPong) sample->data[loopEnd] = sample->data[loopEnd - 1];
    return sample;
}

// A voice somewhere inside its sample, at a step from far below one sample per frame to 200,
// with gains that are silent, steady, or mid-ramp.
Voice RandomVoice(std::mt19937& random, const Sample* sample) {
    Voice voice;
    voice.sample = sample;
    if (sample == nullptr) return voice;
    const std::uint32_t loopEnd = sample->loopStart + sample->loopLength;
    voice.direction = sample->loopMode == LoopPingPong && random() % 2 ? DirectionBackward : DirectionForward;
    // Backward voices start inside the loop, at loopStart or later. Forward voices may start
    // anywhere before the loop end, even before the loop.
    const std::uint32_t low = voice.direction == DirectionBackward ? sample->loopStart : 0;
    voice.position = static_cast<std::int32_t>(std::uniform_int_distribution<std::uint32_t>(low, loopEnd - 1)(random));
    voice.positionFrac = static_cast<std::uint32_t>(random());
    const double steps[] = {1e-4, 0.37, 1.0, 2.75, 31.0, 199.9};
    // Below 256 samples per frame, as the voice update keeps every step.
    const double chosen = steps[random() % 6] * std::uniform_real_distribution<double>(0.5, 1.25)(random);
    const auto fixed = static_cast<std::uint64_t>(chosen * 4294967296.0);
    voice.step = static_cast<std::int32_t>(fixed >> 32);
    voice.stepFrac = static_cast<std::uint32_t>(fixed);
    // Case 0 is silent, with targets and current gains at 0. Case 1 is steady, with current equal
    // to target. Case 2 is mid-ramp, with a random current gain of 0..255 against targets of
    // 0..127.
    const int gains = static_cast<int>(random() % 3);
    voice.leftVolume = gains == 0 ? 0 : static_cast<std::uint8_t>(random() % 128);
    voice.rightVolume = gains == 0 ? 0 : static_cast<std::uint8_t>(random() % 128);
    voice.currentLeft = gains == 2 ? static_cast<std::uint8_t>(random() % 256) : voice.leftVolume;
    voice.currentRight = gains == 2 ? static_cast<std::uint8_t>(random() % 256) : voice.rightVolume;
    return voice;
}

// Compares representations, so results that are merely equal, such as 0 and −0, count as
// different.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameVoice(const Voice& actual, const Voice& expected, int v) {
    EXPECT_EQ(actual.sample, expected.sample) << "voice " << v;
    EXPECT_EQ(actual.position, expected.position) << "voice " << v;
    EXPECT_EQ(actual.positionFrac, expected.positionFrac) << "voice " << v;
    EXPECT_EQ(actual.direction, expected.direction) << "voice " << v;
    EXPECT_EQ(actual.currentLeft, expected.currentLeft) << "voice " << v;
    EXPECT_EQ(actual.currentRight, expected.currentRight) << "voice " << v;
    EXPECT_EQ(actual.rampFramesLeft, expected.rampFramesLeft) << "voice " << v;
    EXPECT_TRUE(SameBits(actual.rampStepLeft, expected.rampStepLeft)) << "voice " << v;
}

struct PassCase {
    const char* name;
    MixPasses passes;
};

class ReferenceMixerTest : public ::testing::TestWithParam<PassCase> {
protected:
    // Each parameter selects its mix passes before the test. TearDown puts Widest back for
    // whatever runs next.
    void SetUp() override { SelectMixPasses(GetParam().passes); }
    void TearDown() override { SelectMixPasses(MixPasses::Widest); }
};

TEST_P(ReferenceMixerTest, RandomVoicesAgreeFrameForFrameOverArbitrarySplits) {
    // A fixed seed, so a failing round repeats identically.
    std::mt19937 random(20261213);
    const RampSettings ramp = RampFor(44000);
    for (int round = 0; round < 60; ++round) {
        std::vector<std::unique_ptr<Sample>> samples;
        // Value-initialized, so slots past mixedVoiceCount hold default voices in both copies.
        std::array<Voice, voiceCount> mixed{};
        for (int v = 0; v < mixedVoiceCount; ++v) {
            // One slot in eight gets no sample. The samples vector owns the others and keeps them
            // alive for the round, and their pointers stay put as it grows.
            const bool silentSlot = random() % 8 == 0;
            if (!silentSlot) samples.push_back(RandomSample(random));
            mixed[static_cast<std::size_t>(v)] = RandomVoice(random, silentSlot ? nullptr : samples.back().get());
        }
        // Both copies share the same sample pointers, so the sample fields can be compared
        // directly.
        std::array<Voice, voiceCount> literal = mixed;
        const std::int32_t total = 1000 + static_cast<std::int32_t>(random() % 2000);
        // Interleaved stereo, zeroed because both mixers add into the buffer.
        std::vector<float> mixedFrames(static_cast<std::size_t>(total) * 2, 0.0f);
        std::vector<float> literalFrames(mixedFrames.size(), 0.0f);
        for (std::int32_t done = 0; done < total;) {
            // Splits from one frame to beyond a ramp's length, as ticks cut a block.
            const std::int32_t n = std::min<std::int32_t>(total - done, 1 + static_cast<std::int32_t>(random() % 300));
            MixVoices(mixed.data(), ramp, mixedFrames.data() + 2 * done, n);
            LiteralMixVoices(literal.data(), ramp, literalFrames.data() + 2 * done, n);
            done += n;
        }
        for (std::size_t i = 0; i < mixedFrames.size(); ++i) {
            // The first differing float ends the test; the voice fields are checked with EXPECT
            // only after all frames agree.
            ASSERT_TRUE(SameBits(mixedFrames[i], literalFrames[i]))
                << "round " << round << ", value " << i << ": " << mixedFrames[i] << " vs " << literalFrames[i];
        }
        for (int v = 0; v < mixedVoiceCount; ++v) {
            ExpectSameVoice(mixed[static_cast<std::size_t>(v)], literal[static_cast<std::size_t>(v)], v);
        }
    }
}

// Names each instance after its PassCase.
INSTANTIATE_TEST_SUITE_P(Passes, ReferenceMixerTest,
                         ::testing::Values(PassCase{"widest", MixPasses::Widest},
                                           PassCase{"baseline", MixPasses::Baseline}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlane
