#pragma once
// Modules built in code for the player's tests, and files holding them.
//
// Every fixture plays `orders` patterns of `rows` rows once, pattern i at order i, at speed 6 and
// 125 BPM: a tick lasts rate x 5 / (2 x 125) frames (882 at 44,100 Hz), a row 6 ticks (5,292
// frames). A looped square wave starts on the first row of every pattern, so the song is never silent.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/xmwriter/xm_writer.h"

namespace vorlane::test {

inline constexpr std::int32_t fixtureRate = 44100;
inline constexpr std::int64_t fixtureFramesPerRow = 6 * 882;

struct FixtureShape {
    std::string title = "Player Fixture";
    std::string tracker = "Fixture Tracker";
    int orders = 2;
    int rows = 4;
};

inline XmModule FixtureXm(const FixtureShape& shape = {}) {
    std::vector<std::int8_t> square(32, 100);
    std::fill(square.begin() + 16, square.end(), static_cast<std::int8_t>(-100));
    XmSample sample = XmSample::Pcm8(square);
    sample.loop = XmLoop::Forward;
    sample.loopLength = 32;
    XmModule module;
    module.name = shape.title;
    module.trackerName = shape.tracker;
    module.channelCount = 2;
    module.instruments.push_back(XmInstrument::WithSample(sample));
    for (int i = 0; i < shape.orders; ++i) {
        XmPattern& pattern = module.AddPattern(static_cast<std::uint16_t>(shape.rows));
        pattern.At(0, 0) = XmCell{49, 1, 0, 0, 0};
        module.orders.push_back(static_cast<std::uint8_t>(i));
    }
    return module;
}

inline std::vector<std::uint8_t> FixtureModule(const FixtureShape& shape = {}) { return WriteXm(FixtureXm(shape)); }

// A file in the temporary folder named after the process and name, removed at the end.
class FixtureFile {
public:
    FixtureFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
        : path((std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + name)).string()) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~FixtureFile() { std::filesystem::remove(path); }
    FixtureFile(const FixtureFile&) = delete;
    FixtureFile& operator=(const FixtureFile&) = delete;

    const std::string path;
};

}  // namespace vorlane::test
