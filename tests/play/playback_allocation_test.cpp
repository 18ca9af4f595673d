// The device's thread never allocates: Fill renders, cuts at the song's end, starts the song again
// and finishes it with what Play made. Every allocation of this program is counted while a test
// asks for it on its thread.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "music/xm_loader.h"
#include "tests/play/play_fixture.h"
#include "tools/play/playback.h"
#include "tools/play/song_timeline.h"

namespace {

thread_local bool counting = false;
thread_local int allocations = 0;

void* Allocate(std::size_t size) {
    if (counting) {
        ++allocations;
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

// Counts the allocations made on this thread while it lives.
class CountAllocations {
public:
    CountAllocations() {
        allocations = 0;
        counting = true;
    }
    ~CountAllocations() { counting = false; }
    int Count() const { return allocations; }
};

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace vorlane {
namespace {

TEST(PlaybackAllocation, TheCounterSeesAnAllocation) {
    CountAllocations count;
    const auto made = std::make_unique<int>(1);
    EXPECT_EQ(count.Count(), 1);
}

TEST(PlaybackAllocation, FillAllocatesNothingAcrossBlocksEndsAndPasses) {
    for (const PlayMode mode : {PlayMode::Tracker, PlayMode::AsDefined}) {
        const std::unique_ptr<Song> song = LoadXm(test::FixtureModule()).song;
        const std::vector<std::int64_t> starts = OrderStartFrames(*song, test::fixtureRate, mode, 1 << 20);
        int doneCalls = 0;
        Playback playback(test::fixtureRate, mode, [&doneCalls] { ++doneCalls; });
        playback.Play(*song, starts, 3);
        std::vector<std::int16_t> chunk(777 * 2);

        CountAllocations count;
        while (!playback.Done()) {
            playback.Fill(chunk);
        }
        playback.Fill(chunk);
        EXPECT_EQ(count.Count(), 0);
        EXPECT_EQ(doneCalls, 1);
    }
}

// Real modules written by others, when the test dependencies are installed: every effect they use
// runs on the device's thread too.
TEST(PlaybackAllocation, FillAllocatesNothingInRealModules) {
    std::vector<std::filesystem::path> modules;
    for (const char* folder : {"/usr/share/games/heroes/mod", "/usr/share/games/rafkill/music"}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.path().extension() == ".xm") {
                modules.push_back(entry.path());
            }
        }
    }
    if (modules.empty()) {
        GTEST_SKIP() << "no Debian modules (heroes-sound-tracks, rafkill-data) installed";
    }
    constexpr std::int64_t framesPlayed = 20 * test::fixtureRate;
    for (const std::filesystem::path& path : modules) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        const std::unique_ptr<Song> song = LoadXm(bytes, LoadOptions{.trackerLayouts = true}).song;
        ASSERT_NE(song, nullptr) << path;
        const std::vector<std::int64_t> starts = OrderStartFrames(*song, test::fixtureRate, PlayMode::Tracker, 0);
        Playback playback(test::fixtureRate, PlayMode::Tracker, nullptr);
        playback.Play(*song, starts, 1);
        std::vector<std::int16_t> chunk(1024 * 2);

        CountAllocations count;
        for (std::int64_t frames = 0; frames < framesPlayed; frames += 1024) {
            playback.Fill(chunk);
        }
        EXPECT_EQ(count.Count(), 0) << path;
    }
}

}  // namespace
}  // namespace vorlane
