// vorlane --video with a kit, run as a user would: the lossless file against the kit's intro
// composed in this process at the same virtual times, and the kit's module rendered offline as
// trackers play it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "audio/music_player.h"
#include "platform/resources.h"
#include "shell/config.h"
#include "shell/kit_folder.h"
#include "shell/scene_globals.h"
#include "tests/e2e/kit_fixtures.h"
#include "tests/video/composed_intro.h"
#include "tests/video/program_run.h"
#include "tests/video/video_file_reader.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using namespace kit_fixtures;

class KitVideoTest : public testing::Test {
protected:
    void SetUp() override { fs::create_directories(kit); }
    void TearDown() override {
        platform::ShowAllResources();
        musicPlayer.SetMode(PlayMode::AsDefined);
        fs::remove_all(folder);
    }

    const std::string folder = testing::TempDir() + "kit_video_test_" + std::to_string(getpid());
    const fs::path kit = fs::path(folder) / "kit";
};

TEST_F(KitVideoTest, VideoOfAKitIsItsIntroFrameForFrameAndItsModuleSampleForSample) {
    Save(kit / "logo-top.png", PngOf(stripeWidth, stripeHeight, StripeColour));
    const std::string script = "KIT{pause 1}";
    Save(kit / "script.txt", Bytes(script.begin(), script.end()));
    const Bytes tune = SquareTune();
    Save(kit / "music.xm", tune);

    const std::string path = folder + "/kit.mkv";
    const ProgramOutcome outcome =
        RunProgram("--video " + path + " --seconds 2 --kit " + kit.string(), folder + "/errors.txt");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    std::string error;
    const std::optional<DecodedVideo> video = ReadVideoFile(path, error);
    ASSERT_TRUE(video) << error;

    // 2,000 ms is 95.2 periods of 21 ms: 95 pictures, composed here with the same kit in place.
    ASSERT_EQ(video->pictures.size(), 95u);
    const KitLoad loaded = LoadKit(kit);
    ASSERT_EQ(loaded.outcome, KitLoad::Outcome::Loaded) << loaded.error;
    ApplyKit(loaded);
    ComposedIntro intro;
    ASSERT_TRUE(intro.Ready());
    ExpectPicturesShowTheIntro(video->pictures, intro);

    // 924 sound frames a picture at 44,000 Hz, every one the tune as trackers play it.
    ASSERT_EQ(video->sound.size(), 95u * 924 * 2);
    const std::vector<std::int16_t> expected = RenderOffline(tune, PlayMode::Tracker, mixingRate, 95 * 924 * 2);
    const auto firstDifference = std::mismatch(expected.begin(), expected.end(), video->sound.begin()).first;
    EXPECT_EQ(firstDifference, expected.end()) << "sound differs from value " << firstDifference - expected.begin();
}

}  // namespace
}  // namespace vorlane
