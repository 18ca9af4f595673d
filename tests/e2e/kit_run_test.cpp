// Runs the built program with kits as a user would: kits that do not fit are refused with one line
// and their exit status before anything starts; pictures of other sizes and kinds are shown where
// and as they should be, and a module of the kit's own is what plays.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/bmp_writer.h"
#include "platform/bitmap.h"
#include "platform/png_file.h"
#include "tests/e2e/intro_screen.h"
#include "tests/e2e/kit_fixtures.h"
#include "tests/e2e/wav_file.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using kit_fixtures::PngOf;
using kit_fixtures::Save;

// The rate both recorded WAVs must report; with two channels, a second of sound is 2 * 44000 =
// 88000 interleaved values, as the module test's length check relies on.
constexpr int mixingRate = 44000;

// What a run of the built program leaves behind: its exit status (-1 when it did not exit
// normally, such as on a signal) and everything it wrote to standard error.
struct Outcome {
    int exitCode = -1;
    std::string errors;
};

// Text overload beside the byte one taken from kit_fixtures; opened in binary so bytes such as the
// lone 0xE9 of ScriptNotUtf8 reach the file unchanged.
void Save(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Takes its copy by value and shrinks it to keep bytes, giving a file cut short; keep is meant to
// be below the size, since a larger one would pad with zeros instead.
Bytes Cut(Bytes bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
}

// A 24-bit BMP of one colour; the pixel count is multiplied in size_t so large sizes do not
// overflow int.
Bytes PlainBmp(int width, int height, imaging::Rgb colour) {
    return imaging::EncodeRgbBmp(width, height,
                                 std::vector<imaging::Rgb>(static_cast<std::size_t>(width) * height, colour));
}

// A 16-bit (5-5-5) BMP whose colour changes across it.
Bytes SixteenBitBmp(int width, int height) {
    // Fields are filled by hand instead of through EncodeRgbBmp, because only this route sets
    // bitCount to 16.
    imaging::BmpFile file;
    file.width = width;
    file.height = height;
    file.bitCount = 16;
    const std::size_t stride = imaging::BmpStride(width, 16);
    // Zero-filled, so the padding bytes each row carries past 2 * width, up to the stride, stay
    // zero.
    file.pixelData.assign(stride * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red takes x % 32 in bits 10 to 14, green y % 32 in bits 5 to 9, blue is fixed at 16;
            // e.g. x = 3, y = 2 gives 3072 + 64 + 16 = 0x0C50, stored low byte first as 0x50,
            // 0x0C.
            const int pixel = (x % 32) << 10 | (y % 32) << 5 | 16;
            file.pixelData[y * stride + 2 * x] = static_cast<std::uint8_t>(pixel);
            file.pixelData[y * stride + 2 * x + 1] = static_cast<std::uint8_t>(pixel >> 8);
        }
    }
    return imaging::EncodeBmp(file);
}

// Paths carry the process id, so concurrent test processes sharing the temp folder do not meet.
class KitRunTest : public testing::Test {
protected:
    // Each case starts from an empty kit folder that its fill or test body then populates;
    // FolderMissing removes it again.
    void SetUp() override { fs::create_directories(kit); }
    void TearDown() override {
        // Whatever a case did to the folder's files, they can be removed.
        std::error_code ignored;
        // Owner permissions are added back so that UnreadableFile's file can be deleted; the
        // error_code overloads keep a removed or absent folder from throwing here.
        for (const auto& entry : fs::recursive_directory_iterator(kit, ignored)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(kit, ignored);
        fs::remove_all(frames);
        fs::remove(sound);
        // On failure the screenshot is copied into the working folder under the test's name before
        // it is deleted, so it can be looked at.
        if (HasFailure() && fs::exists(screenshot)) {
            const auto kept = fs::absolute(std::string("kit_run_") +
                                           testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
            fs::copy_file(screenshot, kept, fs::copy_options::overwrite_existing);
            std::printf("screenshot kept as %s\n", kept.c_str());
        }
        fs::remove(screenshot);
    }

    // Runs through the shell with standard output discarded and standard error sent to a file,
    // which is read into errors and deleted; a status that is not a normal exit becomes -1.
    Outcome Run(const std::string& arguments) {
        const std::string errorsPath = stem + ".err";
        const std::string command = std::string(VORLANE_EXECUTABLE) + " " + arguments + " >/dev/null 2>" + errorsPath;
        const int status = std::system(command.c_str());
        Outcome outcome;
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::stringstream errors;
        errors << std::ifstream(errorsPath).rdbuf();
        outcome.errors = errors.str();
        fs::remove(errorsPath);
        return outcome;
    }

    // A headless run of the intro with the kit, recording its picture, frames and sound.
    Outcome RunWithKit(const fs::path& folder, int frameCount = 40) {
        // All three outputs are requested, so SomethingStarted can tell whether the run got past
        // the kit check.
        return Run("--headless --kit " + folder.string() + " --frames " + std::to_string(frameCount) +
                   " --screenshot " + screenshot + " --capture-dir " + frames.string() + " --record-audio " + sound);
    }

    // A refused kit must leave none of the three outputs; any one existing means the intro began.
    bool SomethingStarted() const { return fs::exists(screenshot) || fs::exists(frames) || fs::exists(sound); }

    const std::string stem = testing::TempDir() + "kit_run_" + std::to_string(getpid());
    const fs::path kit = stem + "_kit";
    const fs::path frames = stem + "_frames";
    const std::string screenshot = stem + ".png";
    const std::string sound = stem + ".wav";
};

// One refused kit: label names the case and the test, fill builds the folder, exitCode is the
// expected status, and line is appended to "vorlane: " plus the kit path.
struct BadKit {
    const char* label;
    std::function<void(const fs::path& kit)> fill;
    int exitCode;
    std::string line;  // after "vorlane: <kit>"; the whole line unless prefixOnly
    // Set where the message's tail is not fixed, as for the damaged PNG's detail; only the start
    // is compared then.
    bool prefixOnly = false;
};

class BadKitTest : public KitRunTest, public testing::WithParamInterface<BadKit> {};

TEST_P(BadKitTest, IsRefusedWithOneLineBeforeAnythingStarts) {
    const BadKit& bad = GetParam();
    bad.fill(kit);
    // Checked after fill, since root bypasses permission bits and would read the file that
    // UnreadableFile makes unreadable.
    if (geteuid() == 0 && std::string(bad.label) == "UnreadableFile") {
        GTEST_SKIP() << "root reads files whatever their permissions";
    }
    const Outcome outcome = RunWithKit(kit);
    EXPECT_EQ(outcome.exitCode, bad.exitCode) << outcome.errors;
    // For LogoTooLarge this gives "vorlane: <kit>/logo-top.bmp: 700x90 is larger than 640x80";
    // TwoFilesForOnePlace and FolderMissing start their line with ": " since they name the folder
    // itself.
    const std::string expected = "vorlane: " + kit.string() + bad.line;
    if (bad.prefixOnly) {
        EXPECT_TRUE(outcome.errors.starts_with(expected)) << outcome.errors;
    } else {
        EXPECT_EQ(outcome.errors, expected + "\n");
    }
    // Even with prefixOnly the whole output must be a single newline-ended line.
    EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1) << outcome.errors;
    EXPECT_FALSE(SomethingStarted()) << "a screenshot, a frame or a recording was written";
}

// Status 1 for a kit whose files are refused, 2 only for a kit folder that does not exist; each
// label doubles as the test name, so labels must be unique and valid as names.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadKitTest,
    testing::Values(
        BadKit{"LogoTooLarge",
               [](const fs::path& kit) {
                   // Wider and taller than the 640x80 band the message names.
                   Save(kit / "logo-top.bmp", PlainBmp(700, 90, {50, 60, 70}));
               },
               1, "/logo-top.bmp: 700x90 is larger than 640x80"},
        // 30 x 30 at 24 bits: rows of 92 bytes after 54 bytes of headers, 2,814 bytes in all.
        BadKit{"TruncatedBmp",
               [](const fs::path& kit) {
                   Save(kit / "texture.bmp", Cut(PlainBmp(30, 30, {1, 2, 3}), 1000));
               },
               1, "/texture.bmp: cut short: 1000 bytes, its pixels need 2814"},
        BadKit{"CorruptPng",
               [](const fs::path& kit) {
                   const Bytes png = PngOf(40, 40, [](int, int) { return imaging::Rgb{0, 0, 0}; });
                   // A 40 x 40 PNG cut to its first 300 bytes; only the message's prefix is fixed.
                   Save(kit / "logo-bottom.png", Cut(png, 300));
               },
               1, "/logo-bottom.png: a damaged PNG: ", true},
        BadKit{"FontSheetOfAnotherSize",
               [](const fs::path& kit) {
                   Save(kit / "font.bmp", PlainBmp(200, 80, {9, 9, 9}));
               },
               1, "/font.bmp: 200x80 is not the font sheet's size 193x73 (16 x 6 cells of 11x11 with 1-pixel gutters)"},
        BadKit{"ScriptUnknownCode", [](const fs::path& kit) { Save(kit / "script.txt", "HELLO\nA {wait 2}"); }, 1,
               "/script.txt: line 2, column 3: unknown code {wait 2} (the codes are {pause N}, {page} and {{ for a "
               "brace)"},
        BadKit{"ScriptPauseOutOfRange", [](const fs::path& kit) { Save(kit / "script.txt", "{pause 12}"); }, 1,
               "/script.txt: line 1, column 1: {pause 12}: the pause is {pause N} with one digit N, 0 to 9 (hundreds "
               "of frames)"},
        BadKit{"ScriptUnclosedCode", [](const fs::path& kit) { Save(kit / "script.txt", "AB{page\n"); }, 1,
               "/script.txt: line 1, column 3: a { without its } on the same line (write {{ for a brace)"},
        BadKit{"ScriptCharacterOutsideTheFont", [](const fs::path& kit) { Save(kit / "script.txt", "\n\nS\xC3\xB8S"); },
               1,
               "/script.txt: line 3, column 2: U+00F8 '\xC3\xB8' is not in the font, which has the characters 32 to "
               "127 (space to ~ and DEL)"},
        BadKit{"ScriptNotUtf8", [](const fs::path& kit) { Save(kit / "script.txt", "A\xE9"); }, 1,
               "/script.txt: line 1, column 2: not UTF-8 text (byte 0xE9)"},
        BadKit{"ScriptPageTooFull", [](const fs::path& kit) { Save(kit / "script.txt", std::string(2001, 'Z')); }, 1,
               "/script.txt: line 1, column 2001: the page has more than 2000 characters, as many as the pager holds "
               "(start a new page with {page})"},
        BadKit{"MusicNotXm", [](const fs::path& kit) { Save(kit / "music.xm", "MThd not a module at all"); }, 1,
               "/music.xm: not an XM module"},
        BadKit{"NotAPicture", [](const fs::path& kit) { Save(kit / "icon.bmp", "GIF89a"); }, 1,
               "/icon.bmp: neither a BMP nor a PNG file"},
        BadKit{"FolderInPlaceOfAFile", [](const fs::path& kit) { fs::create_directory(kit / "texture.png"); }, 1,
               "/texture.png: not a file"},
        BadKit{"LinkToNothing", [](const fs::path& kit) { fs::create_symlink(kit / "gone.xm", kit / "music.xm"); }, 1,
               "/music.xm: cannot be read (No such file or directory)"},
        BadKit{"UnreadableFile",
               [](const fs::path& kit) {
                   Save(kit / "script.txt", "HI");
                   fs::permissions(kit / "script.txt", fs::perms::none);
               },
               1, "/script.txt: cannot be read (Permission denied)"},
        BadKit{"TwoFilesForOnePlace",
               [](const fs::path& kit) {
                   Save(kit / "texture.bmp", PlainBmp(4, 4, {1, 2, 3}));
                   Save(kit / "texture.png", PngOf(4, 4, [](int, int) { return imaging::Rgb{1, 2, 3}; }));
               },
               1, ": both texture.bmp and texture.png; keep one"},
        BadKit{"FolderMissing", [](const fs::path& kit) { fs::remove(kit); }, 2, ": no such folder"}),
    [](const testing::TestParamInfo<BadKit>& info) { return info.param.label; });

// Only five frames: the point is the one conversion line on standard error and that the intro
// still runs and writes its screenshot.
TEST_F(KitRunTest, SixteenBitTextureIsConvertedWithOneLineAndTheIntroRuns) {
    Save(kit / "texture.bmp", SixteenBitBmp(64, 48));
    const Outcome outcome = RunWithKit(kit, 5);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    // 32 reds (x) by 32 greens (y) with one blue make 1,024 colours, cut to 255.
    EXPECT_EQ(outcome.errors, "vorlane: " + (kit / "texture.bmp").string() +
                                  ": converted from a 64x48 BMP of 16 bits to 256x256 with 255 colours\n");
    EXPECT_TRUE(fs::exists(screenshot));
}

TEST_F(KitRunTest, PngTextureIsConvertedAndDrawn) {
    // Two colours, far from each other and from the panel's darkness: orange left, teal right.
    const imaging::Rgb orange{248, 128, 0};
    const imaging::Rgb teal{0, 160, 152};
    // An 80 x 60 picture, orange where x < 40 and teal elsewhere, so the conversion reports
    // exactly 2 colours.
    Save(kit / "texture.png", PngOf(80, 60, [&](int x, int) { return x < 40 ? orange : teal; }));
    const Outcome outcome = RunWithKit(kit, 30);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "vorlane: " + (kit / "texture.png").string() +
                                  ": converted from a 80x60 PNG to 256x256 with 2 colours\n");

    const std::optional<platform::Bitmap> shot = platform::ReadPng(screenshot);
    ASSERT_TRUE(shot);
    // Outside the panel the warp shows texels only: every pixel is one of the two colours as the
    // 16-bit screen shows them, and both are there.
    const std::uint32_t shownOrange = intro_screen::ShownColour(0xF800 | 32 << 5);  // 248 -> 31, 128 -> 32
    const std::uint32_t shownTeal = intro_screen::ShownColour(40 << 5 | 19);        // 160 -> 40, 152 -> 19
    // Columns 320 to 639 of rows 80 to 399 lie in the warp area right of the panel, which ends at
    // x = 310, so no darkening mixes in; set equality demands both colours and nothing else.
    std::set<std::uint32_t> seen;
    for (int y = 80; y < 400; ++y) {
        for (int x = 320; x < 640; ++x) seen.insert(shot->At(x, y));
    }
    EXPECT_EQ(seen, (std::set<std::uint32_t>{shownOrange, shownTeal}));
}

TEST_F(KitRunTest, LogoOfAnotherSizeShowsItsPixelsCentredInItsBand) {
    using namespace kit_fixtures;
    Save(kit / "logo-top.png", PngOf(stripeWidth, stripeHeight, StripeColour));
    const Outcome outcome = RunWithKit(kit, 5);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");

    const std::optional<platform::Bitmap> shot = platform::ReadPng(screenshot);
    ASSERT_TRUE(shot);
    // The stripe is expected at x 269 to 369 and y 38 to 40 of the top band.
    const platform::Rect placed{stripeLeft, stripeTopInBand, stripeLeft + stripeWidth, stripeTopInBand + stripeHeight};
    // Every pixel of the 640 x 80 band is checked: black except the stripe; ASSERT stops at the
    // first wrong pixel instead of reporting thousands.
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 640; ++x) {
            std::uint32_t expected = 0;
            if (intro_screen::Inside(placed, x, y)) {
                const imaging::Rgb c = StripeColour(x - placed.left, y - placed.top);
                // The kit colour goes through the RGB565 reduction and back, as the 16-bit screen
                // shows it.
                expected = intro_screen::ShownColour(
                    platform::ReduceToRgb565(std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue));
            }
            ASSERT_EQ(shot->At(x, y), expected) << "at (" << x << ", " << y << ")";
        }
    }
    // The bottom logo, not in the kit, stays the embedded one at its place.
    intro_screen::ExpectLogo(*shot, intro_screen::bottomLogo, "103");
}

TEST_F(KitRunTest, ModuleOfItsOwnIsWhatPlaysAsTrackersPlayIt) {
    const Bytes tune = kit_fixtures::SquareTune();
    Save(kit / "music.xm", tune);
    const Outcome outcome = RunWithKit(kit, 30);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");

    const std::optional<WavSound> played = ReadWavFile(sound);
    ASSERT_TRUE(played);
    ASSERT_EQ(played->rate, mixingRate);
    // More than 88000 values, so over a second of stereo sound was recorded.
    ASSERT_GT(played->values.size(), 2u * mixingRate) << "the second of music before the first frame";
    // Everything played is the module rendered offline in tracker mode, from its start; the
    // as-defined engine, the intro's own, would have made another sound.
    const std::size_t values = played->values.size();
    // Both renders have the played length; the recording must match the tracker render exactly,
    // while the as-defined render must differ, showing the mode changes the sound.
    const auto tracker = kit_fixtures::RenderOffline(tune, PlayMode::Tracker, mixingRate, values);
    const auto asDefined = kit_fixtures::RenderOffline(tune, PlayMode::AsDefined, mixingRate, values);
    ASSERT_EQ(tracker.size(), values);
    // Compares the tracker render against the start of the recording; their lengths are equal, so
    // the recording is read only within its size.
    const auto firstDifference = std::mismatch(tracker.begin(), tracker.end(), played->values.begin()).first;
    EXPECT_EQ(firstDifference, tracker.end()) << "first difference at value " << firstDifference - tracker.begin();
    EXPECT_NE(asDefined, tracker);
    EXPECT_GT(*std::max_element(played->values.begin(), played->values.end()), 1000) << "the tune is heard";
}

TEST_F(KitRunTest, UntouchedKitOnTheFixedClockShowsAndPlaysExactlyTheBuiltInFiles) {
    // The exported kit holds the built-in files, so with the same options and the fixed clock the
    // two runs must agree exactly.
    ASSERT_EQ(Run("--export-kit " + kit.string()).exitCode, 0);
    const std::string builtInShot = stem + "_built_in.png";
    const std::string builtInSound = stem + "_built_in.wav";
    const std::string common = "--headless --fixed-clock --frames 60 ";
    const Outcome builtIn = Run(common + "--screenshot " + builtInShot + " --record-audio " + builtInSound);
    const Outcome withKit =
        Run(common + "--kit " + kit.string() + " --screenshot " + screenshot + " --record-audio " + sound);
    ASSERT_EQ(builtIn.exitCode, 0) << builtIn.errors;
    ASSERT_EQ(withKit.exitCode, 0) << withKit.errors;
    EXPECT_EQ(withKit.errors, "");

    const auto builtInPicture = platform::ReadPng(builtInShot);
    const auto kitPicture = platform::ReadPng(screenshot);
    const auto builtInWav = ReadWavFile(builtInSound);
    const auto kitWav = ReadWavFile(sound);
    // These two files are not among those TearDown deletes, so they are removed as soon as they
    // are read.
    fs::remove(builtInShot);
    fs::remove(builtInSound);
    ASSERT_TRUE(builtInPicture && kitPicture && builtInWav && kitWav);
    EXPECT_TRUE(builtInPicture->pixels == kitPicture->pixels) << "the screens differ after 60 frames";
    ASSERT_GT(builtInWav->values.size(), 0u);
    // Vector equality also compares sizes, so on the fixed clock the two recordings must be
    // equally long as well as agree value for value.
    EXPECT_TRUE(builtInWav->values == kitWav->values) << "the recordings differ";
}

}  // namespace
}  // namespace vorlane
