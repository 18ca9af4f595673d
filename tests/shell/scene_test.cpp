// The scene driven directly on a headless window, under a clock the test moves: what the set-up
// starts, what a frame reads and allocates, and what the release gives up.

#include "shell/scene.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "audio/output.h"
#include "imaging/bmp_writer.h"
#include "platform/frame_recorder.h"
#include "platform/manual_clock.h"
#include "platform/resources.h"
#include "platform/run_options.h"
#include "platform/window.h"
#include "shell/config.h"
#include "shell/scene_globals.h"
#include "shell/shell_globals.h"

namespace {

// Allocations made on the thread that asks for them to be counted (the music's threads are not).
// Every form of new and delete is replaced, so that all of them meet in malloc and free.
thread_local bool countAllocations = false;
thread_local int allocationsCounted = 0;

void* TryAllocate(std::size_t size, std::size_t alignment = 0) noexcept {
    if (countAllocations) ++allocationsCounted;
    size = size == 0 ? 1 : size;
    return alignment <= alignof(std::max_align_t)
               ? std::malloc(size)
               : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* Allocate(std::size_t size, std::size_t alignment = 0) {
    void* memory = TryAllocate(size, alignment);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

// Kept out of line: where a delete below was inlined, the compiler saw free() given memory from
// operator new and warned, not knowing that every new here takes its memory from malloc.
[[gnu::noinline]] void Release(void* memory) noexcept { std::free(memory); }

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return Allocate(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return Allocate(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return TryAllocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return TryAllocate(size, static_cast<std::size_t>(a));
}
void operator delete(void* memory) noexcept { Release(memory); }
void operator delete[](void* memory) noexcept { Release(memory); }
void operator delete(void* memory, std::size_t) noexcept { Release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { Release(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { Release(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { Release(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { Release(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { Release(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { Release(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { Release(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { Release(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { Release(memory); }

namespace vorlane {
namespace {

constexpr std::uint32_t frameStepMs = 21;

class SceneTest : public testing::Test {
protected:
    void SetUp() override {
        platform::SetRunOptions({});
        platform::ResetFrameRecording();
        mainWindow = window.get();
    }
    void TearDown() override {
        ReleaseScene();
        mainWindow = nullptr;
        platform::ShowAllResources();
    }

    void NextFrame() {
        clock.Advance(frameStepMs);
        RenderFrame();
    }

    // Starts 300 ms before the tick count wraps, so the set-up's pause carries it across.
    platform::ManualClock clock{0xFFFFFFFFu - 300};
    platform::ScopedClockSource useClock{clock};
    std::unique_ptr<platform::Window> window =
        platform::CreateHeadlessWindow({"scene test", screenWidth, screenHeight, true});
};

TEST_F(SceneTest, SetUpStartsTheMusicAndReleaseStopsItAndGivesEverythingUp) {
    ASSERT_TRUE(SetupScene());
    EXPECT_FALSE(window->PointerVisible());
    ASSERT_NE(musicPlayer.LoadedSong(), nullptr);
    EXPECT_EQ(currentSong, musicPlayer.LoadedSong());
    EXPECT_TRUE(OutputIsOpen());
    // The warp is drawn with rows screenWidth pixels apart, so the surface must be laid out so.
    ASSERT_NE(warpSurface.Lock(), nullptr);
    EXPECT_EQ(warpSurface.lockPitch, screenWidth * 2);
    EXPECT_EQ(warpSurface.height, effectAreaHeight);
    warpSurface.Unlock();

    EXPECT_TRUE(ReleaseScene());
    EXPECT_EQ(currentSong, nullptr);
    EXPECT_FALSE(OutputIsOpen());
    const SurfaceBase* surfaces[] = {&display, &warpSurface, &panelSurface, &topLogoSurface, &bottomLogoSurface};
    for (const SurfaceBase* surface : surfaces) EXPECT_EQ(surface->surface, nullptr);
    EXPECT_EQ(display.directDraw, nullptr);
    EXPECT_EQ(warpGrid, nullptr);
}

TEST_F(SceneTest, FailedDisplayFailsTheSetUpAndReleaseStillCopes) {
    mainWindow = nullptr;
    EXPECT_FALSE(SetupScene());
    EXPECT_EQ(currentSong, nullptr);
    EXPECT_EQ(warpSurface.surface, nullptr);
    EXPECT_TRUE(ReleaseScene());
    EXPECT_TRUE(ReleaseScene());
    EXPECT_EQ(display.surface, nullptr);
}

// Half the seconds since the set-up, in single precision, over an unsigned difference that the
// tick count's wrap during the pause leaves continuous.
TEST_F(SceneTest, FirstFrameWarpsAtHalfTheSecondsSinceSetUpAcrossATickWrap) {
    ASSERT_TRUE(SetupScene());
    ASSERT_LT(clock.TickCount(), 1000u) << "the pause should have wrapped the tick count";
    NextFrame();
    std::vector<WarpPoint> expected(warpGridPoints);
    ComputeWarpGrid(static_cast<float>(1000 + frameStepMs) * 0.001f * 0.5f, expected);
    ASSERT_NE(warpGrid, nullptr);
    for (std::size_t k = 0; k < warpGridPoints; ++k) {
        ASSERT_EQ(warpGrid[k].u, expected[k].u) << "point " << k;
        ASSERT_EQ(warpGrid[k].v, expected[k].v) << "point " << k;
    }
}

TEST_F(SceneTest, LogosAreCentredInTheirBandsRoundingDown) {
    ASSERT_TRUE(SetupScene());
    // 177 x 52 and 114 x 52: (640 - 177) / 2 = 231.5, (80 - 52) / 2 = 14; below, 400 + 14.
    EXPECT_EQ(topLogoRect, (platform::Rect{231, 14, 408, 66}));
    EXPECT_EQ(bottomLogoRect, (platform::Rect{263, 414, 377, 466}));
    ReleaseScene();

    const std::vector<imaging::Rgb> pixels(101 * 3, imaging::Rgb{200, 100, 50});
    platform::ReplaceResource("BITMAP", "102", imaging::EncodeRgbBmp(101, 3, pixels));
    platform::HideResource("BITMAP", "103");
    ASSERT_TRUE(SetupScene());
    EXPECT_EQ(topLogoRect, (platform::Rect{269, 38, 370, 41}));
    EXPECT_TRUE(bottomLogoRect.IsEmpty()) << "no picture, no place";
}

TEST_F(SceneTest, FramesAllocateNothing) {
    ASSERT_TRUE(SetupScene());
    countAllocations = true;
    for (int frame = 0; frame < 30; ++frame) NextFrame();
    countAllocations = false;
    EXPECT_EQ(allocationsCounted, 0);
}

}  // namespace
}  // namespace vorlane
