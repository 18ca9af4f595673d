// Whole-song rendering offline: a minute of a busy 32-channel module, of the intro's own track and
// of the XM modules Debian's game music packages install, through one engine, as defined and in
// tracker mode, reported as a real-time factor (seconds of music per second of work). With libxmp
// installed, the same modules rendered by it serve as the yardstick; the installed modules are then
// rendered by both in turn, in each mode.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <time.h>

#include "music/engine.h"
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

std::unique_ptr<Song> Load(const std::vector<std::uint8_t>& bytes) { return LoadXm(bytes).song; }

void ReportRealTimeFactor(benchmark::State& state) {
    state.counters["realtime_factor"] =
        benchmark::Counter(renderedSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

// One minute of the song through one engine, block by block, from its start.
void RenderMinute(Engine& engine, const Song& song, std::vector<std::int16_t>& block) {
    const auto blocks = static_cast<int>(std::ceil(renderedSeconds * rate / engine.blockLength));
    engine.Start(song);
    for (int b = 0; b < blocks; ++b) {
        engine.Render(block);
    }
    benchmark::DoNotOptimize(block.data());
    engine.Stop();
}

void RenderOurs(benchmark::State& state, const std::vector<std::uint8_t>& bytes, PlayMode mode) {
    if (bytes.empty()) {
        state.SkipWithError("module not available");
        return;
    }
    auto song = Load(bytes);
    if (song == nullptr) {
        state.SkipWithError("module refused");
        return;
    }
    Engine engine(rate, mode);
    std::vector<std::int16_t> block(static_cast<std::size_t>(engine.blockLength) * 2);
    for (auto _ : state) {
        RenderMinute(engine, *song, block);
    }
    ReportRealTimeFactor(state);
}

#if VORLANE_HAVE_LIBXMP
// A module loaded into libxmp for as long as this lives; context is null when it was refused.
struct LibxmpModule {
    xmp_context context = nullptr;

    explicit LibxmpModule(const std::vector<std::uint8_t>& bytes) : context(xmp_create_context()) {
        if (xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) != 0) {
            xmp_free_context(context);
            context = nullptr;
        }
    }
    LibxmpModule(const LibxmpModule&) = delete;
    LibxmpModule& operator=(const LibxmpModule&) = delete;
    ~LibxmpModule() {
        if (context != nullptr) {
            xmp_release_module(context);
            xmp_free_context(context);
        }
    }

    // One minute of the module in 880-frame chunks, from its start.
    void RenderMinute(std::vector<std::int16_t>& chunk) {
        const auto chunks = static_cast<int>(std::ceil(renderedSeconds * rate * 2 / chunk.size()));
        xmp_start_player(context, rate, 0);
        for (int c = 0; c < chunks; ++c) {
            xmp_play_buffer(context, chunk.data(), static_cast<int>(chunk.size() * sizeof(std::int16_t)), 0);
        }
        benchmark::DoNotOptimize(chunk.data());
        xmp_end_player(context);
    }
};

constexpr std::size_t chunkValues = 2 * 880;

void RenderLibxmp(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) {
        state.SkipWithError("module not available");
        return;
    }
    LibxmpModule module(bytes);
    if (module.context == nullptr) {
        state.SkipWithError("libxmp refused the module");
        return;
    }
    std::vector<std::int16_t> chunk(chunkValues);
    for (auto _ : state) {
        module.RenderMinute(chunk);
    }
    ReportRealTimeFactor(state);
}

// Processor time of the calling thread, in seconds: on a loaded machine it counts only the work
// done, so that both renderers are measured alike.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Ours and libxmp in turn on one module, each iteration rendering a minute with both, so that the
// ratio of the two real-time factors sees the same machine. The time reported is ours.
void RenderSideBySide(benchmark::State& state, const std::vector<std::uint8_t>& bytes, PlayMode mode) {
    auto song = Load(bytes);
    LibxmpModule module(bytes);
    if (song == nullptr || module.context == nullptr) {
        state.SkipWithError("module refused");
        return;
    }
    Engine engine(rate, mode);
    std::vector<std::int16_t> block(static_cast<std::size_t>(engine.blockLength) * 2);
    std::vector<std::int16_t> chunk(chunkValues);
    double ours = 0.0;
    double theirs = 0.0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        RenderMinute(engine, *song, block);
        const double middle = ThreadSeconds();
        module.RenderMinute(chunk);
        const double end = ThreadSeconds();
        ours += middle - start;
        theirs += end - middle;
        state.SetIterationTime(middle - start);
    }
    const double seconds = renderedSeconds * static_cast<double>(state.iterations());
    state.counters["ours_x"] = seconds / ours;
    state.counters["libxmp_x"] = seconds / theirs;
    state.counters["ratio"] = theirs / ours;
}

// The XM modules of Debian's heroes-sound-tracks and rafkill-data, where installed.
std::vector<std::filesystem::path> InstalledModules() {
    std::vector<std::filesystem::path> found;
    for (const char* folder : {"/usr/share/games/heroes/mod", "/usr/share/games/rafkill/music"}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.path().extension() == ".xm") {
                found.push_back(entry.path());
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const bool installedModulesRegistered = [] {
    for (const auto& path : InstalledModules()) {
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(ReadFile(path));
        const std::string module =
            path.parent_path().parent_path().filename().string() + "/" + path.filename().string();
        for (const PlayMode mode : {PlayMode::AsDefined, PlayMode::Tracker}) {
            const std::string name = (mode == PlayMode::Tracker ? "BM_SideBySideTracker/" : "BM_SideBySide/") + module;
            benchmark::RegisterBenchmark(name.c_str(), [bytes, mode](benchmark::State& state) {
                RenderSideBySide(state, *bytes, mode);
            })->UseManualTime()->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();
#endif

const std::vector<std::uint8_t>& Busy() {
    static const std::vector<std::uint8_t> bytes = BusyModule();
    return bytes;
}

const std::vector<std::uint8_t>& Track() {
    static const std::vector<std::uint8_t> bytes = TrackModule();
    return bytes;
}

void BM_Render32Channels(benchmark::State& state) { RenderOurs(state, Busy(), PlayMode::AsDefined); }
void BM_RenderTrack(benchmark::State& state) { RenderOurs(state, Track(), PlayMode::AsDefined); }
void BM_Render32ChannelsTracker(benchmark::State& state) { RenderOurs(state, Busy(), PlayMode::Tracker); }
void BM_RenderTrackTracker(benchmark::State& state) { RenderOurs(state, Track(), PlayMode::Tracker); }
BENCHMARK(BM_Render32Channels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderTrack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render32ChannelsTracker)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderTrackTracker)->Unit(benchmark::kMillisecond);

#if VORLANE_HAVE_LIBXMP
void BM_Libxmp32Channels(benchmark::State& state) { RenderLibxmp(state, Busy()); }
void BM_LibxmpTrack(benchmark::State& state) { RenderLibxmp(state, Track()); }
BENCHMARK(BM_Libxmp32Channels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibxmpTrack)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace vorlane
