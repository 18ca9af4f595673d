// Video export: a minute of the intro written to .mp4 by the exporter, against the encoder alone
// fed the same frames and sound (recorded beforehand), in one run. Reported as real-time factors
// (seconds of video per second of wall time) with RenderFrame's share of the export's time; and
// the exporter's resident memory over a ten-minute export, which should stay flat.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/run_options.h"
#include "shell/application.h"
#include "shell/config.h"
#include "shell/fixed_clock.h"
#include "shell/fps_line.h"
#include "shell/lockstep_audio.h"
#include "shell/scene.h"
#include "shell/scene_globals.h"
#include "shell/shell_globals.h"
#include "shell/song_audio.h"
#include "shell/video_export.h"
#include "shell/virtual_clock_loop.h"
#include "video/video_encoder.h"

namespace vorlane {
namespace {

using Clock = std::chrono::steady_clock;

const std::string outputPath = "/tmp/video_bench_" + std::to_string(getpid()) + ".mp4";

// Processor time of the calling thread, in seconds.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// RenderFrame, timed by the processor time it takes (wall time would count the waits of a busy
// machine).
double renderSeconds = 0;
bool TimedRenderFrame() {
    const double start = ThreadSeconds();
    const bool result = RenderFrame();
    renderSeconds += ThreadSeconds() - start;
    return result;
}

platform::RunOptions ExportOptions(std::int64_t seconds) {
    platform::RunOptions options;
    options.backend = platform::Backend::Headless;
    options.fixedClock = true;
    options.videoPath = outputPath;
    options.videoMilliseconds = seconds * 1000;
    return options;
}

// The frames and sound the exporter would write for seconds of video, kept in memory.
struct Recording {
    std::int64_t frames = 0;
    std::vector<std::uint16_t> pixels;  // frame after frame
    std::vector<std::int16_t> sound;
};

Recording RecordIntro(std::int64_t seconds) {
    platform::RunOptions options = ExportOptions(seconds);
    options.videoPath.clear();
    platform::SetRunOptions(options);
    Recording recording;
    recording.frames = VideoFrameCount(seconds * 1000);
    const std::size_t framePixels = static_cast<std::size_t>(screenWidth) * screenHeight;
    recording.pixels.reserve(framePixels * static_cast<std::size_t>(recording.frames));
    FixedClock fixed;
    frameCount = 0;  // the frames-per-second line counts from the start, as in a run of the program
    RunApplication({SetupScene, RenderFrame, ReleaseScene}, [&](SceneStep renderFrame) {
        VirtualClockLoop loop(fixed.clock, fixed.musicStartTick, renderFrame);
        const std::unique_ptr<SongAudio> audio =
            StartSongAudio(musicPlayer.LoadedSong(), mixingRate, musicPlayer.Mode());
        LockstepAudio lockstep(*audio, mixingRate);
        for (std::int64_t k = 0; k < recording.frames; ++k) {
            loop.RunUntil(k * videoFrameMs);
            const auto screen = display.primary->Pixels();
            recording.pixels.insert(recording.pixels.end(), screen.begin(), screen.end());
            lockstep.RenderUntil((k + 1) * videoFrameMs, [&](std::span<const std::int16_t> values) {
                recording.sound.insert(recording.sound.end(), values.begin(), values.end());
                return true;
            });
        }
        return 0;
    });
    return recording;
}

// Processor time of the whole process (every thread), in seconds.
double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Wall-time factors, and the processor seconds each second of video took: on a busy machine the
// wall time says little, the processor time still tells what two free cores would manage.
void ReportFactor(benchmark::State& state, std::int64_t seconds, Clock::duration wall, double processSeconds) {
    const double wallSeconds = std::chrono::duration<double>(wall).count();
    state.counters["realtime_x"] = static_cast<double>(seconds) / wallSeconds;
    state.counters["video_fps"] = static_cast<double>(VideoFrameCount(seconds * 1000)) / wallSeconds;
    state.counters["cpu_s_per_video_s"] = processSeconds / static_cast<double>(seconds);
    std::error_code unknown;
    const auto bytes = std::filesystem::file_size(outputPath, unknown);
    if (!unknown) state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_ExportMp4(benchmark::State& state) {
    const std::int64_t seconds = state.range(0);
    for (auto _ : state) {
        platform::SetRunOptions(ExportOptions(seconds));
        frameCount = 0;
        renderSeconds = 0;
        const double startCpu = ProcessSeconds();
        const Clock::time_point start = Clock::now();
        const int exitCode = ExportVideo({SetupScene, TimedRenderFrame, ReleaseScene});
        const Clock::duration wall = Clock::now() - start;
        const double cpu = ProcessSeconds() - startCpu;
        state.SetIterationTime(std::chrono::duration<double>(wall).count());
        if (exitCode != 0) state.SkipWithError("the export failed");
        ReportFactor(state, seconds, wall, cpu);
        // Of the whole export's processor time (the encoder's threads included).
        state.counters["render_share_pct"] = 100.0 * renderSeconds / cpu;
    }
    std::remove(outputPath.c_str());
}
BENCHMARK(BM_ExportMp4)->Arg(60)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

void BM_EncoderAloneMp4(benchmark::State& state) {
    const std::int64_t seconds = state.range(0);
    const Recording recording = RecordIntro(seconds);
    const std::size_t framePixels = static_cast<std::size_t>(screenWidth) * screenHeight;
    for (auto _ : state) {
        const double startCpu = ProcessSeconds();
        const Clock::time_point start = Clock::now();
        video::VideoEncoder encoder;
        bool ok = encoder.Open(outputPath, {screenWidth, screenHeight, 1000, static_cast<int>(videoFrameMs),
                                            mixingRate})
                      .Ok();
        std::int64_t soundFrames = 0;
        for (std::int64_t k = 0; ok && k < recording.frames; ++k) {
            ok = encoder.PushFrame(recording.pixels.data() + static_cast<std::size_t>(k) * framePixels,
                                   screenWidth * 2)
                     .Ok();
            const std::int64_t next = AudioFramesAt((k + 1) * videoFrameMs, mixingRate);
            const std::span<const std::int16_t> sound(recording.sound);
            ok = ok && encoder
                           .PushAudio(sound.subspan(static_cast<std::size_t>(soundFrames) * 2,
                                                    static_cast<std::size_t>(next - soundFrames) * 2))
                           .Ok();
            soundFrames = next;
        }
        ok = ok && encoder.Finish().Ok();
        const Clock::duration wall = Clock::now() - start;
        const double cpu = ProcessSeconds() - startCpu;
        state.SetIterationTime(std::chrono::duration<double>(wall).count());
        if (!ok) state.SkipWithError("the encoder failed");
        ReportFactor(state, seconds, wall, cpu);
    }
    std::remove(outputPath.c_str());
}
BENCHMARK(BM_EncoderAloneMp4)->Arg(60)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// Resident memory of this process in MB, from /proc.
double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

void BM_ExportMemory(benchmark::State& state) {
    const std::int64_t seconds = state.range(0);
    for (auto _ : state) {
        std::vector<double> samples;
        std::atomic<bool> done{false};
        std::thread sampler([&] {
            while (!done) {
                samples.push_back(ResidentMegabytes());
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
        platform::SetRunOptions(ExportOptions(seconds));
        const double startCpu = ProcessSeconds();
        const Clock::time_point start = Clock::now();
        const int exitCode = ExportVideo({SetupScene, RenderFrame, ReleaseScene});
        const Clock::duration wall = Clock::now() - start;
        const double cpu = ProcessSeconds() - startCpu;
        done = true;
        sampler.join();
        state.SetIterationTime(std::chrono::duration<double>(wall).count());
        if (exitCode != 0 || samples.size() < 10) {
            state.SkipWithError("the export failed");
            break;
        }
        ReportFactor(state, seconds, wall, cpu);
        // Past the set-up, at a tenth, half and nine tenths of the way, and the most seen.
        const auto at = [&](double part) { return samples[static_cast<std::size_t>(part * (samples.size() - 1))]; };
        state.counters["rss_10pct_MB"] = at(0.1);
        state.counters["rss_50pct_MB"] = at(0.5);
        state.counters["rss_90pct_MB"] = at(0.9);
        state.counters["rss_max_MB"] = *std::max_element(samples.begin(), samples.end());
    }
    std::remove(outputPath.c_str());
}
BENCHMARK(BM_ExportMemory)->Arg(600)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace
}  // namespace vorlane
