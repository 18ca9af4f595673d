// Whole-song rendering offline: a minute of a busy 32-channel module and of the intro's own track
// through the block fill, reported as a real-time factor (seconds of music per second of work).
// With libxmp installed, the same modules rendered by it serve as the yardstick.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "effects/memory_file.h"
#include "music/module_source.h"
#include "music/output.h"
#include "music/xm_loader.h"
#include "platform/resources.h"
#include "tools/xmwriter/xm_writer.h"

#if VORLANE_HAVE_LIBXMP
#include <xmp.h>
#endif

namespace vorlane {
namespace {

constexpr std::int32_t rate = 44000;
constexpr double renderedSeconds = 60.0;

// 32 channels, each retriggering looped 16-bit tones at its own pitch and panning, with volume
// slides and vibrato so that ramps, loops and the tick effects all take part.
std::vector<std::uint8_t> BusyModule() {
    XmSample tone = XmSample::Pcm16({});
    for (int i = 0; i < 2048; ++i) {
        const double t = 2.0 * 3.14159265358979 * i / 64.0;
        tone.values.push_back(static_cast<std::int16_t>(9000.0 * std::sin(t) + 3000.0 * std::sin(3.0 * t)));
    }
    tone.loop = XmLoop::Forward;
    tone.loopStart = 0;
    tone.loopLength = 2048;
    XmModule module = XmModule::OneSample(tone);
    module.channelCount = 32;
    module.patterns.clear();
    XmPattern& pattern = module.AddPattern(64);
    for (int row = 0; row < 64; ++row) {
        for (int channel = 0; channel < 32; ++channel) {
            XmCell& cell = pattern.At(row, channel);
            if ((row + channel) % 8 == 0) {
                cell.note = static_cast<std::uint8_t>(25 + (channel * 7 + row) % 48);
                cell.instrument = 1;
                cell.volume = static_cast<std::uint8_t>(0x10 + 32 + channel % 32);
            } else if (row % 4 == 1) {
                cell.effect = 0x0A;  // volume slide down
                cell.parameter = 0x01;
            } else if (row % 4 == 3) {
                cell.effect = 0x04;  // vibrato
                cell.parameter = 0x46;
            }
            if (row == 0) {
                cell.effect = 0x08;  // panning
                cell.parameter = static_cast<std::uint8_t>(channel * 8);
            }
        }
    }
    module.orders = {0};
    return WriteXm(module);
}

std::vector<std::uint8_t> TrackModule() {
    const auto track = platform::FindResource("XM", "TRACK");
    return {track.begin(), track.end()};
}

// Module hooks over the bytes in memory: the resource hooks serve any MemoryFile.
const std::vector<std::uint8_t>* loading = nullptr;

ModuleHandle OpenLoading(std::string_view) {
    auto* file = new MemoryFile;
    file->length = static_cast<std::int32_t>(loading->size());
    file->data = loading->data();
    return file;
}

void CloseLoading(ModuleHandle handle) { delete static_cast<MemoryFile*>(handle); }

struct SongDeleter {
    void operator()(Song* song) const { FreeSong(song); }
};

std::unique_ptr<Song, SongDeleter> Load(const std::vector<std::uint8_t>& bytes) {
    loading = &bytes;
    InstallFileCallbacks(OpenLoading, CloseLoading, ResourceRead, ResourceSeek, ResourceTell);
    return std::unique_ptr<Song, SongDeleter>(LoadSong("module", nullptr));
}

void ReportRealTimeFactor(benchmark::State& state) {
    state.counters["realtime_factor"] =
        benchmark::Counter(renderedSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void RenderOurs(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) {
        state.SkipWithError("module not available");
        return;
    }
    auto song = Load(bytes);
    if (song == nullptr || ConfigureOutput(rate) == 0) {
        state.SkipWithError("module refused");
        return;
    }
    const auto blocks = static_cast<int>(std::ceil(renderedSeconds * rate / blockLength));
    for (auto _ : state) {
        BeginRender(song.get());
        for (int b = 0; b < blocks; ++b) {
            FillBlock();
        }
        benchmark::DoNotOptimize(RingBlock(0).data());
        EndRender();
    }
    ReportRealTimeFactor(state);
}

#if VORLANE_HAVE_LIBXMP
void RenderLibxmp(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) {
        state.SkipWithError("module not available");
        return;
    }
    xmp_context context = xmp_create_context();
    if (xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) != 0) {
        xmp_free_context(context);
        state.SkipWithError("libxmp refused the module");
        return;
    }
    constexpr int chunkFrames = 880;
    std::vector<std::int16_t> chunk(2 * chunkFrames);
    const auto chunks = static_cast<int>(std::ceil(renderedSeconds * rate / chunkFrames));
    for (auto _ : state) {
        xmp_start_player(context, rate, 0);
        for (int c = 0; c < chunks; ++c) {
            xmp_play_buffer(context, chunk.data(), static_cast<int>(chunk.size() * 2), 0);
        }
        benchmark::DoNotOptimize(chunk.data());
        xmp_end_player(context);
    }
    xmp_release_module(context);
    xmp_free_context(context);
    ReportRealTimeFactor(state);
}
#endif

const std::vector<std::uint8_t>& Busy() {
    static const std::vector<std::uint8_t> bytes = BusyModule();
    return bytes;
}

const std::vector<std::uint8_t>& Track() {
    static const std::vector<std::uint8_t> bytes = TrackModule();
    return bytes;
}

void BM_Render32Channels(benchmark::State& state) { RenderOurs(state, Busy()); }
void BM_RenderTrack(benchmark::State& state) { RenderOurs(state, Track()); }
BENCHMARK(BM_Render32Channels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderTrack)->Unit(benchmark::kMillisecond);

#if VORLANE_HAVE_LIBXMP
void BM_Libxmp32Channels(benchmark::State& state) { RenderLibxmp(state, Busy()); }
void BM_LibxmpTrack(benchmark::State& state) { RenderLibxmp(state, Track()); }
BENCHMARK(BM_Libxmp32Channels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibxmpTrack)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace vorlane
