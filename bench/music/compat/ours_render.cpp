// Our render comes from the xmrender program, run as a separate process, so that this program measures
// exactly what a user of xmrender hears.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "bench/music/compat/renders.h"
#include "bench/music/compat/wav_reader.h"

extern char** environ;

namespace vorlane::compat {
namespace {

std::string Number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Runs the program with the arguments, its report on stdout silenced (its stderr still says why it
// failed), and waits for it; the exit status, or -1 when it did not exit.
int Run(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

Render RenderOurs(const RenderRequest& request, const std::filesystem::path& xmrenderPath) {
    const std::filesystem::path wav =
        std::filesystem::temp_directory_path() / ("vorlane_compat_" + std::to_string(::getpid()) + ".wav");
    const int status = Run({xmrenderPath.string(), request.module.string(), wav.string(), "--seconds",
                            Number(request.seconds), "--rate", std::to_string(request.rate)});
    if (status != 0) {
        std::filesystem::remove(wav);
        return status < 0 ? "could not run " + xmrenderPath.string() : std::string("xmrender refused it");
    }
    std::ifstream in(wav, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    in.close();
    std::filesystem::remove(wav);
    std::optional<WavAudio> audio = ReadWav16Stereo(bytes);
    if (!audio || audio->rate != request.rate) {
        return "xmrender wrote no 16-bit stereo WAV at " + std::to_string(request.rate) + " Hz";
    }
    return std::move(audio->values);
}

}  // namespace vorlane::compat
