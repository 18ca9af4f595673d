#pragma once
// An X server of a test's own: Xvfb on a display number it picks itself, with one screen whose
// pixels the test reads back from the file Xvfb keeps the screen in (XWD format).

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vorlane::platform {

class XvfbScreen {
public:
    static constexpr const char* program = "Xvfb";

    // Whether Xvfb can be found on the PATH.
    static bool Installed() {
        const char* path = std::getenv("PATH");
        std::string folders = path != nullptr ? path : "/usr/bin";
        for (std::size_t start = 0; start <= folders.size();) {
            const std::size_t end = std::min(folders.find(':', start), folders.size());
            if (access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
            start = end + 1;
        }
        return false;
    }

    XvfbScreen() = default;
    XvfbScreen(const XvfbScreen&) = delete;
    XvfbScreen& operator=(const XvfbScreen&) = delete;

    ~XvfbScreen() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Starts the server with a black screen of width x height pixels at 24 bits and returns once it
    // takes connections; false, with Xvfb's own words in error, when it does not come up.
    bool Start(int width, int height, std::string& error) {
        std::filesystem::create_directories(folder);
        int ready[2];
        if (pipe(ready) != 0) {
            error = "no pipe";
            return false;
        }
        const std::string readyFd = std::to_string(ready[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const std::string log = (folder / "xvfb.log").string();
        pid = fork();
        if (pid == 0) {
            // The server goes with the test, however the test ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(ready[0]);
            const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (logFd >= 0) {
                dup2(logFd, STDOUT_FILENO);
                dup2(logFd, STDERR_FILENO);
            }
            execlp(program, program, "-displayfd", readyFd.c_str(), "-screen", "0", screen.c_str(), "-fbdir",
                   folder.c_str(), "-br", "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // Xvfb writes its display number once it listens; the pipe ends without one if it fails.
        std::string number;
        char c = 0;
        while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (pid < 0 || number.empty()) {
            std::ifstream said(log);
            error = "Xvfb did not start: " + std::string(std::istreambuf_iterator<char>(said), {});
            return false;
        }
        display = ":" + number;
        return true;
    }

    // The display name for DISPLAY, such as ":1".
    const std::string& Display() const { return display; }

    // The screen as it is now, 0xRRGGBB row by row; empty when the file cannot be read as a 24-bit
    // true-colour XWD image.
    std::vector<std::uint32_t> Pixels(int& width, int& height) const {
        std::ifstream in(folder / "Xvfb_screen0", std::ios::binary);
        const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
        // The header: 25 big-endian 32-bit fields, then the window name.
        const auto field = [&](int index) {
            const std::size_t at = static_cast<std::size_t>(index) * 4;
            return static_cast<std::uint32_t>(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
        };
        if (file.size() < 100) return {};
        const std::uint32_t headerSize = field(0), bitsPerPixel = field(11), bytesPerLine = field(12);
        const bool lsbFirst = field(7) == 0;
        const std::uint32_t colours = field(19);
        width = static_cast<int>(field(4));
        height = static_cast<int>(field(5));
        const std::size_t start = headerSize + static_cast<std::size_t>(colours) * 12;
        if (bitsPerPixel != 32 || field(14) != 0xFF0000 || field(15) != 0xFF00 || field(16) != 0xFF ||
            file.size() < start + static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height)) {
            return {};
        }
        std::vector<std::uint32_t> pixels;
        pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = &file[start + static_cast<std::size_t>(y) * bytesPerLine + 4u * x];
                const std::uint32_t value = lsbFirst ? (p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24)
                                                     : (static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
                pixels.push_back(value & 0xFFFFFF);
            }
        }
        return pixels;
    }

private:
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vorlane_xvfb_" + std::to_string(getpid()));
    pid_t pid = -1;
    std::string display;
};

}  // namespace vorlane::platform
