// The xmrender program at its edge: each misuse ends the process with status 1 after one line on
// stderr and nothing on stdout, with no sanitizer report or abort in between; a file that ends early
// renders after one line on stderr saying what it lacks.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tests/music/xmrender_misuses.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;

// One word for the shell, whatever it holds.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

class XmrenderProcessTest : public ::testing::TestWithParam<test::XmrenderMisuse> {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("vorlane_xmrender_process_" + std::to_string(::getpid()) + "_" +
                                              GetParam().name);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Read(const std::string& name) {
        std::ifstream in(folder / name);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path folder;
};

TEST_P(XmrenderProcessTest, ExitsWithStatusOneAfterOneLine) {
    const test::MisuseRun run = GetParam().prepare(folder);
    std::string command = VORLANE_XMRENDER;
    for (const std::string& arg : run.args) {
        command += ' ';
        command += Quoted(arg);
    }
    command += " >" + (folder / "stdout").string() + " 2>" + (folder / "stderr").string();
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = Read("stderr");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("xmrender: ", 0), 0u) << err;
    EXPECT_NE(err.find(GetParam().expected), std::string::npos) << err;
    EXPECT_EQ(Read("stdout"), "");
    if (fs::is_directory(run.output)) {
        EXPECT_TRUE(fs::is_empty(run.output));
    } else {
        EXPECT_FALSE(fs::exists(run.output));
    }
}

INSTANTIATE_TEST_SUITE_P(Misuses, XmrenderProcessTest, ::testing::ValuesIn(test::xmrenderMisuses),
                         [](const auto& info) { return std::string(info.param.name); });

// The module's last 100 bytes, inside its sample's data, are cut off: the process renders the
// whole second asked for and says on stderr that those bytes are missing.
TEST(XmrenderProcessCutTest, FileCutInsideItsSampleRendersAfterOneLine) {
    const fs::path folder = fs::temp_directory_path() / ("vorlane_xmrender_process_cut_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::vector<std::uint8_t> module =
        WriteXm(XmModule::OneSample(XmSample::Pcm8(std::vector<std::int8_t>(400, 30))));
    const fs::path input = folder / "cut.xm";
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size() - 100));
    const fs::path output = folder / "out.wav";
    const std::string command = std::string(VORLANE_XMRENDER) + " " + input.string() + " " + output.string() +
                                " --seconds 1 >" + (folder / "stdout").string() + " 2>" + (folder / "stderr").string();
    const int status = std::system(command.c_str());
    std::ifstream errFile(folder / "stderr");
    const std::string err{std::istreambuf_iterator<char>(errFile), {}};
    std::error_code error;
    const auto wavBytes = fs::file_size(output, error);
    fs::remove_all(folder);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal";
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("xmrender: ", 0), 0u) << err;
    EXPECT_NE(err.find("100 bytes missing"), std::string::npos) << err;
    // One second at the default 44,000 Hz: 44,000 frames of 4 bytes after the 44-byte header.
    EXPECT_EQ(wavBytes, 44u + 44000u * 4);
}

}  // namespace
}  // namespace vorlane
