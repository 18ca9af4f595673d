/*
 * Drives MusicPlayer with real XM files written to the temp directory and served by the
 * file-backed hooks, under a manual audio clock, so a device plays only as far as the test moves
 * it. The cases cover the hooks a player's construction installs, Init failing on a missing hook,
 * Play and Stop needing a loaded song, and how a second or failing Load affects the song already
 * playing. A last case compares the device's recorded output with an offline engine render.
 * TearDown stops and closes the player and deletes the three files, whatever the test did.
 */
#include "audio/music_player.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/module_source.h"
#include "audio/output.h"
#include "music/engine.h"
#include "platform/manual_clock.h"
#include "platform/resources.h"
#include "platform/run_options.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane {
namespace {

// Named after the process too: ctest runs this suite's tests side by side, each writing its own.
std::filesystem::path WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto path =
        std::filesystem::temp_directory_path() / ("vorlane_player_" + std::to_string(::getpid()) + "_" + name);
    // A temporary stream, flushed and closed at the end of the statement, before the path is
    // returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A one-channel module that plays a note on its first row.
std::vector<std::uint8_t> NoteModule() {
    // 256 bytes of constant 40 as an 8-bit sample, with one note cell on row 0 of channel 0.
    XmModule module = XmModule::OneSample(XmSample::Pcm8(std::vector<std::int8_t>(256, 40)));
    module.patterns[0].At(0, 0) = XmCell{49, 1, 0, 0, 0};
    return WriteXm(module);
}

class MusicPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        firstPath = WriteFile("first.xm", NoteModule());
        secondPath = WriteFile("second.xm", NoteModule());
        // 400 bytes of 'x': a file that opens but does not load as a song, for the failure cases.
        notXmPath = WriteFile("not_xm.xm", std::vector<std::uint8_t>(400, 'x'));
    }

    void TearDown() override {
        // Stop comes before Close and both run even when the test never loaded a song; their
        // results are ignored here.
        player.Stop();
        player.Close();
        for (const auto& path : {firstPath, secondPath, notXmPath}) std::filesystem::remove(path);
    }

    // Serves modules from files instead of the program's resources.
    static void UseFiles() { InstallFileBackedCallbacks(); }

    // Devices play only as far as the test moves this clock.
    platform::ManualAudioClock clock;
    // Declared after clock and before player, so the clock is in use for the player's whole life
    // and removed only after the player is destroyed.
    platform::ScopedAudioClock useClock{clock};
    MusicPlayer player;
    std::filesystem::path firstPath, secondPath, notXmPath;
};

TEST_F(MusicPlayerTest, ConstructionInstallsTheResourceHooks) {
    // The hooks are cleared first, so only the constructor can have installed the five resource
    // hooks checked below.
    InstallFileCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
    MusicPlayer fresh;
    EXPECT_EQ(fileCallbacks.open, &ResourceOpen);
    EXPECT_EQ(fileCallbacks.close, &ResourceClose);
    EXPECT_EQ(fileCallbacks.read, &ResourceRead);
    EXPECT_EQ(fileCallbacks.seek, &ResourceSeek);
    EXPECT_EQ(fileCallbacks.tell, &ResourceTell);
    EXPECT_EQ(fresh.LoadedSong(), nullptr);
}

TEST_F(MusicPlayerTest, InitWithAHookMissingFailsAndLeavesTheOutputClosed) {
    InstallFileCallbacks(ResourceOpen, ResourceClose, nullptr, ResourceSeek, ResourceTell);
    // With read missing, Init returns 0 and opens nothing; with the file hooks complete, it
    // returns 1 and Close returns 1.
    EXPECT_EQ(player.Init(44000), 0);
    EXPECT_FALSE(OutputIsOpen());
    UseFiles();
    EXPECT_EQ(player.Init(44000), 1);
    EXPECT_TRUE(OutputIsOpen());
    EXPECT_EQ(player.Close(), 1);
    EXPECT_FALSE(OutputIsOpen());
}

TEST_F(MusicPlayerTest, LoadOfANameThatIsNoXmResourceFails) {
    // The resource hooks the player installed serve no such name: Load returns 0 and leaves no
    // song.
    EXPECT_EQ(player.Load("NO_SUCH_TRACK", nullptr), 0);
    EXPECT_EQ(player.LoadedSong(), nullptr);
}

TEST_F(MusicPlayerTest, PlayAndStopNeedALoadedSong) {
    ASSERT_EQ(player.Init(44000), 1);
    // Both return 0 with nothing loaded, and Play still does after a failed Load of the file that
    // is not XM.
    EXPECT_EQ(player.Play(), 0);
    EXPECT_EQ(player.Stop(), 0);
    UseFiles();
    EXPECT_EQ(player.Load(notXmPath.string(), nullptr), 0);
    EXPECT_EQ(player.Play(), 0);
}

TEST_F(MusicPlayerTest, PlaysTheLoadedSongUntilStopped) {
    UseFiles();
    ASSERT_EQ(player.Init(44000), 1);
    ASSERT_EQ(player.Load(firstPath.string(), nullptr), 1);
    ASSERT_NE(player.LoadedSong(), nullptr);
    EXPECT_EQ(player.Play(), 1);
    // currentSong is what the output plays: Play sets it to the loaded song and Stop clears it.
    EXPECT_EQ(currentSong, player.LoadedSong());
    EXPECT_EQ(player.Stop(), 1);
    EXPECT_EQ(currentSong, nullptr);
    EXPECT_NE(player.LoadedSong(), nullptr);  // stopping keeps the song
}

TEST_F(MusicPlayerTest, SecondLoadReplacesTheSongWhileTheFirstPlaysOn) {
    UseFiles();
    ASSERT_EQ(player.Init(44000), 1);
    ASSERT_EQ(player.Load(firstPath.string(), nullptr), 1);
    Song* first = player.LoadedSong();
    ASSERT_EQ(player.Play(), 1);
    // The second Load changes LoadedSong but not currentSong: the first song keeps playing.
    ASSERT_EQ(player.Load(secondPath.string(), nullptr), 1);
    EXPECT_NE(player.LoadedSong(), first);
    EXPECT_EQ(currentSong, first);
}

TEST_F(MusicPlayerTest, LoadThatFailsAfterOpeningStopsPlayback) {
    UseFiles();
    ASSERT_EQ(player.Init(44000), 1);
    ASSERT_EQ(player.Load(firstPath.string(), nullptr), 1);
    ASSERT_EQ(player.Play(), 1);
    // A file that opens but fails to load drops the loaded song and also stops the one playing.
    EXPECT_EQ(player.Load(notXmPath.string(), nullptr), 0);
    EXPECT_EQ(player.LoadedSong(), nullptr);
    EXPECT_EQ(currentSong, nullptr);
}

TEST_F(MusicPlayerTest, LoadThatCannotOpenLeavesPlaybackAlone) {
    UseFiles();
    ASSERT_EQ(player.Init(44000), 1);
    ASSERT_EQ(player.Load(firstPath.string(), nullptr), 1);
    Song* first = player.LoadedSong();
    ASSERT_EQ(player.Play(), 1);
    // A path that cannot be opened drops the loaded song but leaves the first one playing.
    EXPECT_EQ(player.Load("/nonexistent/track.xm", nullptr), 0);
    EXPECT_EQ(player.LoadedSong(), nullptr);
    EXPECT_EQ(currentSong, first);
    // Stopped here, as LoadedSong no longer names it.
    StopPlayback(first);
}

// What the device played, as recorded, is what offline rendering of the same song gives. The device
// plays by a clock of the test's; the live thread's laps are mixing_thread_test's.
TEST_F(MusicPlayerTest, DevicePlaysTheIntrosTrackAsRenderedOffline) {
    // Skipped while no XM resource named TRACK is present.
    if (platform::FindResource("XM", "TRACK").empty()) {
        GTEST_SKIP() << "the track is not embedded yet";
    }
    const auto recording =
        std::filesystem::temp_directory_path() / ("vorlane_player_track_" + std::to_string(::getpid()) + ".wav");
    platform::RunOptions options;
    options.recordAudioPath = recording.string();
    // The recording path is set before the output opens and reset after it closes, so later tests
    // record nothing.
    platform::SetRunOptions(options);
    ASSERT_EQ(player.Init(44000), 1);
    ASSERT_EQ(player.Load("TRACK", nullptr), 1);
    ASSERT_EQ(player.Play(), 1);
    // 300 ms on the manual clock: 300 x 44,000 / 1000 = 13,200 frames for the device to play.
    clock.Advance(std::chrono::milliseconds(300));
    EXPECT_EQ(player.Stop(), 1);
    EXPECT_EQ(player.Close(), 1);
    platform::SetRunOptions(platform::RunOptions{});

    std::ifstream in(recording, std::ios::binary);
    const std::vector<std::uint8_t> wav{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(recording);
    // A 44-byte header, then 13,200 frames of two 16-bit values, 4 bytes each: 52,844 bytes.
    ASSERT_EQ(wav.size(), 44u + 4u * 13200);  // 300 ms of the pre-filled ring

    // An engine of the test's own, apart from the output the device played through.
    Engine engine(44000);
    // Started from the song the player still holds, since Stop keeps it.
    engine.Start(*player.LoadedSong());
    // (52,844 - 44) / 2 = 26,400 values, left and right interleaved.
    std::vector<std::int16_t> rendered((wav.size() - 44) / 2);
    engine.Render(rendered);
    for (std::size_t v = 0; v < (wav.size() - 44) / 2; ++v) {
        // Each value is little-endian, two bytes past the header.
        const auto value = static_cast<std::int16_t>(wav[44 + 2 * v] | wav[45 + 2 * v] << 8);
        ASSERT_EQ(value, rendered[v]) << "value " << v;
    }
}

}  // namespace
}  // namespace vorlane
