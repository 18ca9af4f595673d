// The kit folder in-process: what --export-kit writes, what --kit reads back from it, and how a
// folder that cannot be written or read is refused.

#include "shell/kit_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "imaging/bmp_writer.h"
#include "platform/bitmap.h"
#include "platform/resources.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Reads the whole file as raw bytes, so it can be compared byte for byte with the embedded
// resources.
Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Creates or truncates the file and writes the text; one test uses it to put a plain file where
// the folder should be.
void WriteAll(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Copies the bytes the platform serves now for this resource, so after ApplyKit it returns what
// the kit put in place.
Bytes Embedded(const char* type, const char* name) {
    const std::span<const std::uint8_t> bytes = platform::FindResource(type, name);
    return Bytes(bytes.begin(), bytes.end());
}

class KitFolderTest : public testing::Test {
protected:
    // Calls ShowAllResources, then removes the whole folder tree with whatever files the test left
    // in it.
    void TearDown() override {
        platform::ShowAllResources();
        fs::remove_all(folder);
    }

    // The process id in the name keeps concurrent runs from sharing a folder; nothing creates it
    // here, so each test makes it, or a file in its place, as it needs.
    const fs::path folder = fs::path(testing::TempDir()) / ("kit_folder_test_" + std::to_string(getpid()));
};

TEST_F(KitFolderTest, ExportWritesEveryFileAndReadsBackAsTheEmbeddedResources) {
    // Export creates missing parent folders. An empty string means success; otherwise the string
    // is the error line.
    ASSERT_EQ(ExportKit(folder / "made" / "here", false), "");
    const fs::path kit = folder / "made" / "here";
    for (const std::string& name : KitFileNames()) EXPECT_TRUE(fs::is_regular_file(kit / name)) << name;
    EXPECT_EQ(KitFileNames().size(), 8u);
    EXPECT_EQ(ReadAll(kit / "texture.bmp"), Embedded("BMP", "IDB_BITMAP3"));
    EXPECT_EQ(ReadAll(kit / "music.xm"), Embedded("XM", "TRACK"));
    EXPECT_EQ(ReadAll(kit / "logo-top.bmp"), Embedded("BITMAP", "102"));
    const Bytes script = ReadAll(kit / "script.txt");
    EXPECT_TRUE(std::string(script.begin(), script.end()).starts_with("VORLANE\n"));

    const KitLoad loaded = LoadKit(kit);
    ASSERT_EQ(loaded.outcome, KitLoad::Outcome::Loaded) << loaded.error;
    EXPECT_TRUE(loaded.notes.empty()) << loaded.notes.front();
    // Eight files come back as seven resources, because the README carries none.
    ASSERT_EQ(loaded.resources.size(), 7u) << "everything but the README";
    for (const KitLoad::Resource& resource : loaded.resources) {
        const Bytes embedded = Embedded(resource.type.c_str(), resource.name.c_str());
        if (resource.type == "BITMAP" || resource.type == "ICON") {
            // Pictures are rewritten in one form; what they show must not change.
            const auto mine = platform::DecodeBmp(resource.bytes);
            const auto theirs = platform::DecodeBmp(embedded);
            ASSERT_TRUE(mine && theirs) << resource.name;
            EXPECT_EQ(mine->width, theirs->width) << resource.name;
            EXPECT_EQ(mine->pixels, theirs->pixels) << resource.name;
        } else {
            // Everything that is not a bitmap or icon, such as the texture, music and script, must
            // return byte for byte.
            EXPECT_EQ(resource.bytes, embedded) << resource.type << " " << resource.name;
        }
    }
}

TEST_F(KitFolderTest, ExportKeepsExistingFilesUnlessForced) {
    fs::create_directories(folder);
    WriteAll(folder / "script.txt", "MINE");
    // Without force, one existing file makes the export refuse with a line that names the file and
    // the flag. Nothing else is written.
    EXPECT_EQ(ExportKit(folder, false),
              "vorlane: " + (folder / "script.txt").string() + ": already exists (--force overwrites it)");
    EXPECT_EQ(ReadAll(folder / "script.txt"), (Bytes{'M', 'I', 'N', 'E'}));
    EXPECT_FALSE(fs::exists(folder / "texture.bmp")) << "nothing is written when one file is in the way";

    // When forced, the file is replaced, and no file with a .part extension may remain in the
    // folder afterwards.
    ASSERT_EQ(ExportKit(folder, true), "");
    EXPECT_NE(ReadAll(folder / "script.txt"), (Bytes{'M', 'I', 'N', 'E'}));
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_FALSE(entry.path().extension() == ".part") << "a file was left half written";
    }
}

TEST_F(KitFolderTest, ExportIntoAFileIsRefused) {
    // The folder's path is a plain file here, so even a forced export is refused.
    WriteAll(folder, "not a folder");
    EXPECT_EQ(ExportKit(folder, true), "vorlane: " + folder.string() + ": not a folder");
}

TEST_F(KitFolderTest, AFolderTakesOnlyWhatItHoldsAndOneFileForEachPlace) {
    fs::create_directories(folder);
    // An existing empty folder still loads as a kit with no resources, since absent files are
    // simply left out.
    const KitLoad empty = LoadKit(folder);
    EXPECT_EQ(empty.outcome, KitLoad::Outcome::Loaded);
    EXPECT_TRUE(empty.resources.empty());

    // The script becomes a STRING resource, and by the expected bytes '{pause 1}' turns into 13
    // followed by the digit '1'. The unrelated notes.txt is ignored.
    WriteAll(folder / "script.txt", "HI{pause 1}");
    WriteAll(folder / "notes.txt", "not a kit file: left alone");
    const KitLoad one = LoadKit(folder);
    ASSERT_EQ(one.outcome, KitLoad::Outcome::Loaded) << one.error;
    ASSERT_EQ(one.resources.size(), 1u);
    EXPECT_EQ(one.resources[0].type, "STRING");
    EXPECT_EQ(one.resources[0].bytes, (Bytes{'H', 'I', 13, '1'}));
    // After ApplyKit, FindResource serves the loaded string in place of the embedded one.
    ApplyKit(one);
    EXPECT_EQ(Embedded("STRING", "1"), (Bytes{'H', 'I', 13, '1'}));

    const std::vector<imaging::Rgb> pixels(4, imaging::Rgb{9, 9, 9});
    const Bytes logo = imaging::EncodeRgbBmp(2, 2, pixels);
    // Only the first four bytes of the bitmap are written, next to a .png of the same stem. The
    // name clash refuses the whole load, so not even the script comes back.
    std::ofstream(folder / "logo-top.bmp", std::ios::binary).write(reinterpret_cast<const char*>(logo.data()), 4);
    std::ofstream(folder / "logo-top.png", std::ios::binary) << "x";
    const KitLoad both = LoadKit(folder);
    EXPECT_EQ(both.outcome, KitLoad::Outcome::Refused);
    EXPECT_EQ(both.error, "vorlane: " + folder.string() + ": both logo-top.bmp and logo-top.png; keep one");
    EXPECT_TRUE(both.resources.empty());
}

TEST_F(KitFolderTest, AModuleThatEndsEarlyIsTakenWithANote) {
    fs::create_directories(folder);
    // A 400-value 8-bit sawtooth is written as a one-sample module, and the last 100 bytes are cut
    // off.
    std::vector<std::int8_t> saw(400);
    for (std::size_t k = 0; k < saw.size(); ++k) saw[k] = static_cast<std::int8_t>(k);
    Bytes module = WriteXm(XmModule::OneSample(XmSample::Pcm8(saw), 16));
    module.resize(module.size() - 100);  // inside the sample's values
    std::ofstream(folder / "music.xm", std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
    const KitLoad loaded = LoadKit(folder);
    // The short module still loads, with a single note giving the number of missing bytes. Its
    // bytes are kept as they are, not padded.
    ASSERT_EQ(loaded.outcome, KitLoad::Outcome::Loaded) << loaded.error;
    ASSERT_EQ(loaded.notes.size(), 1u);
    EXPECT_TRUE(loaded.notes[0].starts_with("vorlane: " + (folder / "music.xm").string() +
                                            ": the file ends early: 100 bytes missing"))
        << loaded.notes[0];
    ASSERT_EQ(loaded.resources.size(), 1u);
    EXPECT_EQ(loaded.resources[0].bytes, module) << "taken as it is";
}

TEST_F(KitFolderTest, AMissingFolderIsNotAKit) {
    // A folder that does not exist is its own outcome, apart from Refused, with its own error
    // line.
    const KitLoad missing = LoadKit(folder / "nowhere");
    EXPECT_EQ(missing.outcome, KitLoad::Outcome::NoFolder);
    EXPECT_EQ(missing.error, "vorlane: " + (folder / "nowhere").string() + ": no such folder");
}

}  // namespace
}  // namespace vorlane
