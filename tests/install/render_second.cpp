// Built outside the source tree against the installed library: loads a module from its bytes and
// renders one second of it. Prints the frames rendered and whether any was not silent.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "music/vorlane_music.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const vorlane::LoadResult loaded = vorlane::LoadXm(bytes);
    if (!loaded.song) {
        std::fprintf(stderr, "refused: %s\n", vorlane::LoadErrorText(loaded.error));
        return 1;
    }
    vorlane::Engine engine(44100);
    engine.Start(*loaded.song);
    std::vector<std::int16_t> second(2 * 44100);
    const std::size_t frames = engine.Render(second);
    bool sound = false;
    for (const std::int16_t value : second) sound = sound || value != 0;
    std::printf("%zu frames, %s\n", frames, sound ? "sound" : "silence");
    return 0;
}
