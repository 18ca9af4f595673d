// Renders a minute of every XM module that Debian's heroes-sound-tracks and rafkill-data install,
// written by others with other trackers, through xmrender, and checks the sound that comes out.
// xmrender itself refuses a float mix that goes NaN or infinite; the sanitizer build runs this too.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/xmrender/xmrender.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;

constexpr int kSeconds = 60;
constexpr std::size_t kRate = 44000;
// Where the two packages put their modules.
const fs::path kModuleFolders[] = {"/usr/share/games/heroes/mod", "/usr/share/games/rafkill/music"};

// Every installed module, or one empty path standing for none.
std::vector<fs::path> InstalledModules() {
    std::vector<fs::path> modules;
    for (const fs::path& folder : kModuleFolders) {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            if (entry.path().extension() == ".xm") modules.push_back(entry.path());
        }
    }
    std::sort(modules.begin(), modules.end());
    if (modules.empty()) modules.emplace_back();
    return modules;
}

std::vector<std::int16_t> WavValues(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::int16_t> values;
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) {
        values.push_back(static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8));
    }
    return values;
}

struct Loudness {
    int peak = 0;
    double rms = 0.0;
    std::size_t longestHeld = 0;  // frames one side kept the same non-zero value
};

Loudness Measure(const std::vector<std::int16_t>& values) {
    Loudness loudness;
    double sum = 0.0;
    std::size_t held[2] = {0, 0};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int value = values[i];
        loudness.peak = std::max(loudness.peak, std::abs(value));
        sum += static_cast<double>(value) * value;
        std::size_t& run = held[i % 2];
        run = value != 0 && i >= 2 && values[i - 2] == value ? run + 1 : 1;
        loudness.longestHeld = std::max(loudness.longestHeld, run);
    }
    loudness.rms = values.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(values.size()));
    return loudness;
}

class RealModuleTest : public ::testing::TestWithParam<fs::path> {};

TEST_P(RealModuleTest, PlaysAMinuteOfSoundThatNeverSticks) {
    const fs::path module = GetParam();
    if (module.empty()) {
        GTEST_SKIP() << "no real modules: install heroes-sound-tracks and rafkill-data "
                        "(VORLANE_TEST_DEPS=1 scripts/install-deps.sh) to play them";
    }
    const fs::path wav = fs::temp_directory_path() /
                         ("vorlane_real_" + std::to_string(::getpid()) + "_" + module.stem().string() + ".wav");
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> args = {module.string(), wav.string(), "--seconds", std::to_string(kSeconds)};
    const std::vector<std::string_view> views(args.begin(), args.end());
    ASSERT_EQ(RunXmrender(views, out, err), 0) << err.str();
    const std::vector<std::int16_t> values = WavValues(wav);
    fs::remove(wav);
    ASSERT_EQ(values.size(), 2 * kSeconds * kRate);

    const Loudness loudness = Measure(values);
    EXPECT_GE(loudness.peak, 1000) << "silent";
    EXPECT_GE(loudness.rms, 100.0) << "all but silent";
    // Music moves: a side holding one non-zero value (full scale or not) for 50 ms is stuck.
    EXPECT_LT(loudness.longestHeld, kRate / 20) << "a constant held for " << loudness.longestHeld << " frames";
}

INSTANTIATE_TEST_SUITE_P(Installed, RealModuleTest, ::testing::ValuesIn(InstalledModules()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                             if (info.param.empty()) return std::string("none_installed");
                             std::string name = info.param.parent_path().parent_path().filename().string() + "_" +
                                                info.param.stem().string();
                             std::replace_if(name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

}  // namespace
}  // namespace vorlane
