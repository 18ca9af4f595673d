// Whatever the loop, step and starting point, the mixer reads only inside a sample's data and
// touches only the frames it is given: every sample here lies against an inaccessible page, so a
// read before data[0] or past the last padding entry faults, with or without a sanitizer, and so
// do the frames, which end against one.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "music/mix_passes.h"
#include "music/mixer.h"
#include "music/voice.h"

namespace vorlane {
namespace {

// Bytes mapped right after (or right before) a page that cannot be read or written.
class GuardedMemory {
public:
    GuardedMemory(std::size_t bytes, bool guardBefore) {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t usable = (bytes + page - 1) / page * page;
        size_ = usable + 2 * page;
        void* mapped = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(mapped, MAP_FAILED);
        base_ = static_cast<std::uint8_t*>(mapped);
        mprotect(base_, page, PROT_NONE);
        mprotect(base_ + page + usable, page, PROT_NONE);
        start = guardBefore ? base_ + page : base_ + page + usable - bytes;
    }

    ~GuardedMemory() { munmap(base_, size_); }

    GuardedMemory(const GuardedMemory&) = delete;
    GuardedMemory& operator=(const GuardedMemory&) = delete;

    std::uint8_t* start = nullptr;

private:
    std::uint8_t* base_ = nullptr;
    std::size_t size_ = 0;
};

// A sample whose data lies against an inaccessible page, before or after it.
class GuardedSample {
public:
    GuardedSample(std::uint32_t length, bool guardBefore)
        : memory_((std::size_t{length} + sampleDataPadding) * sizeof(std::int16_t), guardBefore) {
        sample.data.reset(reinterpret_cast<std::int16_t*>(memory_.start));
        sample.length = length;
        sample.bits = 16;
    }

    ~GuardedSample() { (void)sample.data.release(); }

    GuardedSample(const GuardedSample&) = delete;
    GuardedSample& operator=(const GuardedSample&) = delete;

    Sample sample;

private:
    GuardedMemory memory_;
};

std::uint32_t Pick(std::mt19937& random, std::uint32_t low, std::uint32_t high) {
    return std::uniform_int_distribution<std::uint32_t>(low, high)(random);
}

// The loader's forms: a loop inside the sample, or the whole sample without one; a guard value.
void ChooseLoop(std::mt19937& random, Sample& sample) {
    const std::uint8_t modes[] = {LoopNone, LoopForward, LoopPingPong};
    sample.loopMode = modes[Pick(random, 0, 2)];
    if (sample.loopMode == LoopNone) {
        sample.loopStart = 0;
        sample.loopLength = sample.length;
        return;
    }
    sample.loopStart = Pick(random, 0, 2) == 0 ? 0 : Pick(random, 0, sample.length - 1);
    sample.loopLength = Pick(random, 1, sample.length - sample.loopStart);
    const std::uint32_t loopEnd = sample.loopStart + sample.loopLength;
    sample.data[loopEnd] = sample.loopMode == LoopForward ? sample.data[sample.loopStart] : sample.data[loopEnd - 1];
}

// Steps from far below a sample per frame to far above any the voice update gives.
void ChooseStep(std::mt19937& random, Voice& voice) {
    const std::uint32_t steps[][2] = {{0, 0}, {0, 0}, {0, 3}, {4, 255}, {256, 300000}};
    const auto& range = steps[Pick(random, 0, 4)];
    voice.step = static_cast<std::int32_t>(Pick(random, range[0], range[1]));
    voice.stepFrac = Pick(random, 0, 1) == 0 ? Pick(random, 0, 0xFFFF) : static_cast<std::uint32_t>(random());
}

// A start anywhere a trigger may put it: below the loop end, moving forward; inside a ping-pong
// loop, either way; often within a few thousand steps of the boundary ahead, so that segments end
// there (short of it or past it by a hair).
void ChoosePosition(std::mt19937& random, Voice& voice, const Sample& sample) {
    const std::uint32_t loopEnd = sample.loopStart + sample.loopLength;
    voice.direction = DirectionForward;
    voice.position = static_cast<std::int32_t>(Pick(random, 0, loopEnd - 1));
    voice.positionFrac = static_cast<std::uint32_t>(random());
    const bool backward = sample.loopMode == LoopPingPong && Pick(random, 0, 1) == 0;
    if (backward) {
        voice.direction = DirectionBackward;
        voice.position = static_cast<std::int32_t>(Pick(random, sample.loopStart, loopEnd - 1));
    }
    if (Pick(random, 0, 1) == 0) {
        const std::int64_t step = (std::int64_t{voice.step} << 32) | voice.stepFrac;
        const std::int64_t span = std::int64_t{sample.loopLength} << 32;
        const std::int64_t distance =
            std::min(span, std::uniform_int_distribution<std::int64_t>(1, step * 3000 + 1)(random));
        const std::int64_t p = backward ? (std::int64_t{sample.loopStart} << 32) + distance - 1
                                        : (std::int64_t{loopEnd} << 32) - distance;
        voice.position = static_cast<std::int32_t>(p >> 32);
        voice.positionFrac = static_cast<std::uint32_t>(p);
    }
    if (sample.loopMode != LoopNone && sample.loopStart == 0 && Pick(random, 0, 3) == 0) {
        // Where the mixer itself leaves a voice after a wrap or reflection at a loop start of 0.
        voice.direction = DirectionForward;
        voice.position = -1;
        voice.positionFrac = 0xFFFFFFFFu - Pick(random, 0, 0xFFFFFF);
    }
}

TEST(MixerPropertyTest, ReadsStayInsideTheSampleData) {
    std::mt19937 random(20240611);
    const RampSettings ramp = RampFor(44000);
    constexpr std::int32_t maxFrames = 2048;
    GuardedMemory frameMemory(2 * maxFrames * sizeof(float), false);
    float* const framesEnd = reinterpret_cast<float*>(frameMemory.start) + 2 * maxFrames;
    for (int trial = 0; trial < 4000; ++trial) {
        const std::uint32_t length = Pick(random, 0, 3) == 0 ? Pick(random, 1, 4) : Pick(random, 1, 500);
        GuardedSample guarded(length, trial % 2 == 0);
        SelectMixPasses(trial / 2 % 2 == 0 ? MixPasses::Widest : MixPasses::Baseline);
        Sample& sample = guarded.sample;
        for (std::uint32_t i = 0; i < length; ++i) {
            sample.data[i] = static_cast<std::int16_t>(random());
        }
        ChooseLoop(random, sample);

        std::array<Voice, voiceCount> voices{};
        Voice& voice = voices[trial % mixedVoiceCount];
        voice.sample = &sample;
        ChooseStep(random, voice);
        ChoosePosition(random, voice, sample);
        voice.leftVolume = static_cast<std::uint8_t>(random());
        voice.rightVolume = static_cast<std::uint8_t>(random());
        voice.currentLeft = static_cast<std::uint8_t>(random());

        const std::uint32_t loopEnd = sample.loopStart + sample.loopLength;
        for (int call = 0; call < 4 && voice.sample; ++call) {
            const auto frameCount = static_cast<std::int32_t>(Pick(random, 1, maxFrames));
            float* const frames = framesEnd - 2 * frameCount;
            std::fill(frames, framesEnd, 0.0f);
            MixVoices(voices.data(), ramp, frames, frameCount);
            for (std::int32_t i = 0; i < 2 * frameCount; ++i) {
                ASSERT_TRUE(std::isfinite(frames[i])) << "trial " << trial;
                // One voice stays near full scale (ramps cut into tiny segments may pass their
                // target by a little); anything read from outside the data would not.
                ASSERT_LE(std::fabs(frames[i]), 33000.0f) << "trial " << trial;
            }
            if (voice.sample) {
                ASSERT_GE(voice.position, -1) << "trial " << trial;
                ASSERT_LE(voice.position, static_cast<std::int64_t>(loopEnd)) << "trial " << trial;
                if (sample.loopMode == LoopPingPong) {
                    voice.leftVolume = static_cast<std::uint8_t>(random());  // ramps at every call
                }
            } else {
                ASSERT_EQ(sample.loopMode, LoopNone) << "trial " << trial;
                ASSERT_EQ(voice.position, 0);
            }
        }
    }
    SelectMixPasses(MixPasses::Widest);
}

}  // namespace
}  // namespace vorlane
