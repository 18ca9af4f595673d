// The player's share of one core: the device's thread asks for 1024 frames at a time at 44,100 Hz
// and Playback renders them, here back to back. realtime is the seconds of music rendered per second
// of processor time; the player's goal of at most 2% of one core is a factor of 50 or more. The
// longest module Debian's game
// music packages install is played when present (rafkill's 28-channel song5.xm runs five minutes),
// else a busy 32-channel module made here.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "music/xm_loader.h"
#include "tools/play/playback.h"
#include "tools/play/song_timeline.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane {
namespace {

constexpr std::int32_t rate = 44100;
constexpr std::size_t periodFrames = 1024;

std::vector<std::uint8_t> BusyModule() {
    XmSample tone = XmSample::Pcm16({});
    for (int i = 0; i < 2048; ++i) {
        tone.values.push_back(static_cast<std::int16_t>(9000.0 * std::sin(2.0 * 3.14159265358979 * i / 64.0)));
    }
    tone.loop = XmLoop::Forward;
    tone.loopLength = 2048;
    XmModule module = XmModule::OneSample(tone);
    module.channelCount = 32;
    module.patterns.clear();
    XmPattern& pattern = module.AddPattern(64);
    for (int row = 0; row < 64; ++row) {
        for (int channel = 0; channel < 32; ++channel) {
            if ((row + channel) % 8 == 0) {
                pattern.At(row, channel) = XmCell{static_cast<std::uint8_t>(25 + (channel * 7 + row) % 48), 1, 0, 0, 0};
            }
        }
    }
    return WriteXm(module);
}

std::vector<std::uint8_t> ModuleBytes() {
    std::ifstream in("/usr/share/games/rafkill/music/song5.xm", std::ios::binary);
    if (!in) {
        return BusyModule();
    }
    return {std::istreambuf_iterator<char>(in), {}};
}

void BM_PlaybackFill(benchmark::State& state) {
    const std::unique_ptr<Song> song = LoadXm(ModuleBytes(), LoadOptions{.trackerLayouts = true}).song;
    const std::vector<std::int64_t> starts = OrderStartFrames(*song, rate, PlayMode::Tracker, 0);
    Playback playback(rate, PlayMode::Tracker, nullptr);
    playback.Play(*song, starts, 0);
    std::vector<std::int16_t> period(periodFrames * 2);
    for (auto _ : state) {
        playback.Fill(period);
        benchmark::DoNotOptimize(period.data());
    }
    const double musicSeconds = static_cast<double>(state.iterations() * periodFrames) / rate;
    state.counters["realtime"] = benchmark::Counter(musicSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlaybackFill)->MinTime(5.0);

}  // namespace
}  // namespace vorlane
