/*
 * Checks the module-source wrappers and the hooks behind them. The five file callbacks are
 * installed together or not at all. The memory-backed resource hooks clamp seeks and reads to
 * their bytes, and null sources read nothing and tell zero. The file-backed hooks behave like the
 * resource hooks over a real file but refuse what they cannot open. TearDown clears the callbacks
 * and calls platform::ShowAllResources, so no test's hooks carry into the next.
 */
#include "audio/module_source.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/resources.h"

namespace vorlane {
namespace {

class ModuleSourceTest : public ::testing::Test {
protected:
    void TearDown() override {
        InstallFileCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
        platform::ShowAllResources();
    }
};

// Each round installs the full set, then a set with one hook null; all five being null afterwards
// shows the partial set cleared the earlier one rather than being ignored.
TEST_F(ModuleSourceTest, HooksAreInstalledAllOrNone) {
    for (int missing = 0; missing < 5; ++missing) {
        SCOPED_TRACE(missing);
        InstallResourceCallbacks();
        InstallFileCallbacks(missing == 0 ? nullptr : ResourceOpen, missing == 1 ? nullptr : ResourceClose,
                             missing == 2 ? nullptr : ResourceRead, missing == 3 ? nullptr : ResourceSeek,
                             missing == 4 ? nullptr : ResourceTell);
        EXPECT_EQ(fileCallbacks.open, nullptr);
        EXPECT_EQ(fileCallbacks.close, nullptr);
        EXPECT_EQ(fileCallbacks.read, nullptr);
        EXPECT_EQ(fileCallbacks.seek, nullptr);
        EXPECT_EQ(fileCallbacks.tell, nullptr);
    }
    // A final full install shows the clearing was not lasting.
    InstallResourceCallbacks();
    EXPECT_EQ(fileCallbacks.open, ResourceOpen);
    EXPECT_EQ(fileCallbacks.tell, ResourceTell);
}

TEST_F(ModuleSourceTest, WithoutHooksNothingOpens) {
    // With the hooks cleared, as TearDown leaves them, no name opens.
    EXPECT_EQ(OpenModuleSource("TRACK"), nullptr);
}

TEST_F(ModuleSourceTest, NullSourceReadsNothingAndTellsZero) {
    InstallResourceCallbacks();
    std::uint8_t byte = 7;
    // Each wrapper takes null without touching its arguments: the byte keeps its 7.
    EXPECT_EQ(ReadModuleSource(&byte, 1, nullptr), 0);
    EXPECT_EQ(byte, 7);
    SeekModuleSource(nullptr, 5, SeekFromStart);
    EXPECT_EQ(TellModuleSource(nullptr), 0);
    CloseModuleSource(nullptr);
}

TEST_F(ModuleSourceTest, SeekKeepsTheCursorInsideItsBytes) {
    struct Case {
        std::int32_t offset;
        std::uint8_t mode;
        std::int32_t expected;
    };
    // From a cursor at 10 of 100 bytes: +5 from current gives 15, 200 from start clamps to 100, -7
    // to the end gives 100, mode 9 leaves 10, and -30 from current and -1 from start both clamp to
    // 0.
    const Case cases[] = {
        {5, SeekFromCurrent, 15}, {200, SeekFromStart, 100}, {-7, SeekToEnd, 100},
        {3, 9, 10},               {-30, SeekFromCurrent, 0}, {-1, SeekFromStart, 0},
    };
    std::vector<std::uint8_t> bytes(100);
    for (const Case& c : cases) {
        // A fresh cursor per case, 100 bytes long with its position at 10.
        MemoryFile cursor{100, 10, bytes.data()};
        ResourceSeek(&cursor, c.offset, c.mode);
        EXPECT_EQ(ResourceTell(&cursor), c.expected) << c.offset << " mode " << int{c.mode};
    }
}

TEST_F(ModuleSourceTest, ReadIsClampedToTheBytesLeft) {
    std::vector<std::uint8_t> bytes(100);
    for (int i = 0; i < 100; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    // Two bytes from the end, a 10-byte read copies 98 and 99, leaves the rest zero and stops at
    // 100, where the next read gets 0.
    MemoryFile cursor{100, 98, bytes.data()};
    std::array<std::uint8_t, 10> destination{};
    EXPECT_EQ(ResourceRead(destination.data(), 10, &cursor), 2);
    EXPECT_EQ(destination[0], 98);
    EXPECT_EQ(destination[1], 99);
    EXPECT_EQ(destination[2], 0);
    EXPECT_EQ(ResourceTell(&cursor), 100);
    EXPECT_EQ(ResourceRead(destination.data(), 10, &cursor), 0);
    EXPECT_EQ(ResourceTell(&cursor), 100);
}

TEST_F(ModuleSourceTest, WrappersPassThroughToTheHooks) {
    InstallResourceCallbacks();
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6};
    // A module source over bytes in memory: the resource hooks take any cursor as their handle.
    auto* cursor = new MemoryFile{6, 0, bytes.data()};
    // Built directly around the cursor, so the wrappers are checked without OpenModuleSource.
    auto* source = new ModuleSource{cursor};
    // Seeking to 4 of 6 leaves two bytes, 5 and 6, so a read of 4 returns 2 and ends at 6.
    SeekModuleSource(source, 4, SeekFromStart);
    std::uint8_t destination[4] = {};
    EXPECT_EQ(ReadModuleSource(destination, 4, source), 2);
    EXPECT_EQ(destination[0], 5);
    EXPECT_EQ(TellModuleSource(source), 6);
    CloseModuleSource(source);
}

TEST_F(ModuleSourceTest, MissingResourceOpensAsAnEmptyCursor) {
    InstallResourceCallbacks();
    // An unknown name still gives a source, of no bytes: reads return 0 and its end is at 0.
    ModuleSource* source = OpenModuleSource("NO SUCH MODULE");
    ASSERT_NE(source, nullptr);
    std::uint8_t byte = 42;
    EXPECT_EQ(ReadModuleSource(&byte, 1, source), 0);
    SeekModuleSource(source, 0, SeekToEnd);
    EXPECT_EQ(TellModuleSource(source), 0);
    CloseModuleSource(source);
}

TEST_F(ModuleSourceTest, FileHooksServeAFileLikeTheResourceHooks) {
    const std::filesystem::path path =
        std::filesystem::path(::testing::TempDir()) / ("module_source_test_" + std::to_string(::getpid()) + ".bin");
    {
        std::ofstream file(path, std::ios::binary);
        for (int i = 0; i < 100; ++i) {
            file.put(static_cast<char>(i));
        }
    }
    InstallFileBackedCallbacks();
    ModuleSource* source = OpenModuleSource(path.string());
    ASSERT_NE(source, nullptr);
    // The same rules over a 100-byte file: the end is at 100, a read at 98 gets 2, then -30 from
    // 100 gives 70 and -100 from 70 clamps to 0.
    SeekModuleSource(source, 0, SeekToEnd);
    EXPECT_EQ(TellModuleSource(source), 100);
    SeekModuleSource(source, 98, SeekFromStart);
    std::uint8_t destination[10] = {};
    EXPECT_EQ(ReadModuleSource(destination, 10, source), 2);
    EXPECT_EQ(destination[1], 99);
    SeekModuleSource(source, -30, SeekFromCurrent);
    EXPECT_EQ(TellModuleSource(source), 70);
    SeekModuleSource(source, -100, SeekFromCurrent);
    EXPECT_EQ(TellModuleSource(source), 0);
    CloseModuleSource(source);
    std::filesystem::remove(path);
}

TEST_F(ModuleSourceTest, FileHooksRefuseWhatCannotBeRead) {
    InstallFileBackedCallbacks();
    // A missing path or a directory gives null, unlike the resource hooks, which open a missing
    // name as an empty source.
    EXPECT_EQ(OpenModuleSource("/no/such/file.xm"), nullptr);
    EXPECT_EQ(OpenModuleSource(::testing::TempDir()), nullptr);
}

}  // namespace
}  // namespace vorlane
