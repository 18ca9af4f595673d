// MixVoices over one 880-frame block (20 ms at 44000 Hz) with 32 playing voices, reported as
// voice-frames per second: steady gains with the widest and the baseline passes, ramps, tick-sized
// calls, and short loops (a segment every few dozen frames).

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "music/mix_passes.h"
#include "music/mixer.h"
#include "music/voice.h"

namespace vorlane {
namespace {

constexpr std::int32_t kBlock = 880;
constexpr std::uint32_t kSampleLength = 20000;

std::array<Voice, voiceCount> voices;
RampSettings ramp;

std::unique_ptr<Sample> MakeSample(std::uint8_t loopMode, std::uint32_t loopLength = 6000) {
    auto sample = std::make_unique<Sample>();
    sample->length = kSampleLength;
    sample->loopMode = loopMode;
    sample->loopStart = loopMode == LoopNone ? 0 : 4000;
    sample->loopLength = loopMode == LoopNone ? kSampleLength : loopLength;
    sample->bits = 16;
    sample->data = std::make_unique<std::int16_t[]>(kSampleLength + sampleDataPadding);
    std::uint32_t noise = 12345;
    for (std::uint32_t i = 0; i < kSampleLength; ++i) {
        noise = noise * 1664525u + 1013904223u;
        sample->data[i] = static_cast<std::int16_t>(noise >> 16);
    }
    return sample;
}

// Voice i plays at a pitch between about a note below and two octaves above 8363 Hz at 44000 Hz.
void StartVoices(const Sample& sample) {
    voices = {};
    ramp = RampFor(44000);
    for (int i = 0; i < mixedVoiceCount; ++i) {
        Voice& voice = voices[i];
        const std::uint64_t step = (std::uint64_t{1} << 32) * (0.18 + 0.025 * i);
        voice.sample = &sample;
        voice.step = static_cast<std::int32_t>(step >> 32);
        voice.stepFrac = static_cast<std::uint32_t>(step);
        voice.direction = DirectionForward;
        voice.position = 100 * i;
        voice.leftVolume = voice.currentLeft = static_cast<std::uint8_t>(40 + i);
        voice.rightVolume = voice.currentRight = static_cast<std::uint8_t>(100 - i);
    }
}

void Report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * mixedVoiceCount * kBlock);
    state.counters["voice_frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * mixedVoiceCount * kBlock,
                           benchmark::Counter::kIsRate);
}

// Steady gains: the path nearly every block takes.
void BM_MixVoices(benchmark::State& state) {
    const auto sample = MakeSample(static_cast<std::uint8_t>(state.range(0)));
    StartVoices(*sample);
    std::vector<float> frames(2 * kBlock);
    for (auto _ : state) {
        MixVoices(voices.data(), ramp, frames.data(), kBlock);
        benchmark::DoNotOptimize(frames.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_MixVoices)->Arg(LoopForward)->Arg(LoopPingPong);

// The same with the passes every x86-64 processor has.
void BM_MixVoicesBaselinePasses(benchmark::State& state) {
    SelectMixPasses(MixPasses::Baseline);
    BM_MixVoices(state);
    SelectMixPasses(MixPasses::Widest);
}
BENCHMARK(BM_MixVoicesBaselinePasses)->Arg(LoopForward);

// Every voice changes its gains at every block: a 127-frame ramp, then steady frames.
void BM_MixVoicesWithRamps(benchmark::State& state) {
    const auto sample = MakeSample(LoopForward);
    StartVoices(*sample);
    std::vector<float> frames(2 * kBlock);
    std::uint8_t flip = 0;
    for (auto _ : state) {
        flip ^= 32;
        for (int i = 0; i < mixedVoiceCount; ++i) {
            voices[i].leftVolume = static_cast<std::uint8_t>(40 + i + flip);
        }
        MixVoices(voices.data(), ramp, frames.data(), kBlock);
        benchmark::DoNotOptimize(frames.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_MixVoicesWithRamps);

// The block split into tick-sized chunks, as the block fill calls it at 44000 Hz and 127 BPM.
void BM_MixVoicesInTickChunks(benchmark::State& state) {
    const auto sample = MakeSample(LoopForward);
    StartVoices(*sample);
    std::vector<float> frames(2 * kBlock);
    for (auto _ : state) {
        MixVoices(voices.data(), ramp, frames.data(), 866);
        MixVoices(voices.data(), ramp, frames.data() + 2 * 866, kBlock - 866);
        benchmark::DoNotOptimize(frames.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_MixVoicesInTickChunks);

// Loops of 40 samples, as chip-like instruments have: about one segment per 40 to 200 frames.
void BM_MixVoicesShortLoops(benchmark::State& state) {
    const auto sample = MakeSample(LoopForward, 40);
    StartVoices(*sample);
    std::vector<float> frames(2 * kBlock);
    for (auto _ : state) {
        MixVoices(voices.data(), ramp, frames.data(), kBlock);
        benchmark::DoNotOptimize(frames.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_MixVoicesShortLoops);

}  // namespace
}  // namespace vorlane
