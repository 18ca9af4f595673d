// Pins the as-defined engine's output bit for bit: xmrender --as-defined renders of the intro's track, of writer-built
// modules that use every effect the engine knows, and of Debian's real modules (when installed),
// at two rates, whole song and fixed length, each reduced to a hash of the WAV file. The hashes
// were taken from the engine before it became a library; any change of arithmetic shows here.
// VORLANE_PRINT_RENDER_HASHES=1 prints the table instead of checking it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/xmrender/xmrender.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;

// Renders modules with RunXmrender and --as-defined at 44000 and 48000 Hz, both whole and for 7
// seconds, and hashes each WAV file with 64-bit FNV-1a. Each hash is checked against the included
// table, keyed by case name. SetUpTestSuite writes two generated modules into a per-process
// temporary folder first, and Cases lists them together with VORLANE_TRACK_XM and any .xm files in
// two system directories. TearDownTestSuite deletes the folder, and each render deletes its own
// WAV after hashing. With VORLANE_PRINT_RENDER_HASHES set, the test prints table lines instead of
// checking.
std::uint64_t Fnv1a64(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 0x100000001b3ull;
    }
    return hash;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file byte for byte, with no newline translation.
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::int8_t> Saw(int length) {
    std::vector<std::int8_t> values(static_cast<std::size_t>(length));
    // Rises from −128 in equal steps. For a length of 200, i = 100 gives 0 and i = 199 gives
    // 199·256/200 = 254, minus 128, which is 126.
    for (int i = 0; i < length; ++i) values[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(i * 256 / length - 128);
    return values;
}

// Two channels on the Amiga table playing every row and later-tick effect of the engine.
XmModule AmigaEffectsModule() {
    XmSample sample = XmSample::Pcm8(Saw(200));
    sample.loop = XmLoop::Forward;
    sample.loopStart = 50;
    sample.loopLength = 150;
    sample.finetune = -20;
    XmModule module = XmModule::OneSample(sample, 32);
    module.flags = 0;
    module.channelCount = 2;
    // Drops the patterns OneSample made, so the two patterns below are the only ones.
    module.patterns.clear();
    XmPattern& a = module.AddPattern(32);
    const XmCell cells0[][2] = {
        {{49, 1, 0, 0x00, 0x37}, {37, 1, 0x30, 0x08, 0x40}},
        {{0, 0, 0, 0x04, 0x46}, {0, 0, 0, 0x01, 0x08}},
        {{0, 0, 0, 0x04, 0x00}, {0, 0, 0, 0x02, 0x04}},
        {{52, 1, 0, 0x03, 0x10}, {40, 1, 0, 0x09, 0x02}},
        {{0, 0, 0, 0x05, 0x02}, {0, 0, 0, 0x07, 0x48}},
        {{0, 0, 0, 0x06, 0x20}, {0, 0, 0, 0x07, 0x00}},
        {{0, 0, 0, 0x0A, 0x03}, {44, 1, 0, 0x1B, 0x36}},
        {{0, 0, 0, 0x10, 0x20}, {0, 0, 0, 0x1D, 0x21}},
        {{0, 0, 0, 0x11, 0x08}, {0, 0, 0, 0x19, 0x30}},
        {{0, 0, 0, 0x11, 0x80}, {0, 0, 0, 0x21, 0x13}},
        {{61, 1, 0, 0x0C, 0x20}, {0, 0, 0, 0x21, 0x24}},
        {{0, 0, 0, 0x0F, 0x03}, {97, 0, 0, 0, 0}},
        {{0, 0, 0, 0x0F, 0x90}, {49, 1, 0, 0x00, 0x4A}},
        {{0, 0, 0, 0x0D, 0x04}, {0, 0, 0, 0, 0}},
    };
    // Only the first 14 of the 32 rows hold notes or effects; the rest stay empty.
    for (int row = 0; row < 14; ++row) {
        a.At(row, 0) = cells0[row][0];
        a.At(row, 1) = cells0[row][1];
    }
    XmPattern& b = module.AddPattern(16);
    b.At(0, 0) = XmCell{25, 1, 0x40, 0x02, 0x10};
    b.At(0, 1) = XmCell{73, 1, 0x20, 0x00, 0x0C};
    b.At(4, 0) = XmCell{0, 0, 0, 0x01, 0x20};
    b.At(8, 1) = XmCell{0, 0, 0, 0x0B, 0x00};
    // Plays pattern a, then b, then a again.
    module.orders = {0, 1, 0};
    return module;
}

// One channel on the linear table: a 16-bit ping-pong sample under volume and panning envelopes
// with sustain and loops, fadeout, instrument vibrato, key-off, K, L and every volume-column range.
XmModule LinearEnvelopesModule() {
    std::vector<std::int16_t> values(300);
    // A ramp that repeats every 60 values, from −30000 up to 29000.
    for (int i = 0; i < 300; ++i) values[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((i % 60) * 1000 - 30000);
    XmSample sample = XmSample::Pcm16(values);
    sample.loop = XmLoop::PingPong;
    sample.loopStart = 100;
    sample.loopLength = 120;
    sample.relativeNote = 12;
    XmInstrument instrument = XmInstrument::WithSample(sample);
    instrument.volumeEnvelope.points = {{0, 0}, {4, 64}, {10, 40}, {20, 50}, {40, 0}};
    instrument.volumeEnvelope.type = kEnvelopeOn | kEnvelopeSustain | kEnvelopeLoop;
    instrument.volumeEnvelope.sustain = 2;
    instrument.volumeEnvelope.loopStart = 1;
    instrument.volumeEnvelope.loopEnd = 3;
    instrument.panningEnvelope.points = {{0, 32}, {8, 0}, {16, 64}};
    instrument.panningEnvelope.type = kEnvelopeOn | kEnvelopeLoop;
    instrument.panningEnvelope.loopStart = 0;
    instrument.panningEnvelope.loopEnd = 2;
    instrument.vibratoType = 1;
    instrument.vibratoSweep = 8;
    instrument.vibratoDepth = 6;
    instrument.vibratoRate = 20;
    instrument.fadeout = 900;
    XmModule module;
    module.channelCount = 1;
    module.instruments = {instrument};
    XmPattern& p = module.AddPattern(40);
    const XmCell cells[] = {
        {49, 1, 0, 0, 0},       {0, 0, 0x65, 0, 0},     {0, 0, 0x92, 0, 0},     {0, 0, 0xA4, 0, 0},
        {0, 0, 0xB6, 0, 0},     {0, 0, 0xC3, 0, 0},     {0, 0, 0xD2, 0, 0},     {0, 0, 0xE4, 0, 0},
        {56, 0, 0xF4, 0, 0},    {0, 0, 0x74, 0, 0},     {0, 0, 0x83, 0x15, 8},  {0, 0, 0x50, 0x14, 2},
        {0, 0, 0, 0, 0},        {97, 0, 0, 0, 0},       {0, 0, 0, 0, 0},        {44, 1, 0x40, 0, 0},
        {0, 1, 0, 0, 0},        {0, 0, 0, 0x14, 0},     {61, 1, 0x1F, 0x0E, 0xA3}, {0, 0, 0x60, 0x0E, 0x91},
    };
    // The cells go on even rows only, so 20 cells fill the 40-row pattern.
    for (int row = 0; row < 20; ++row) p.At(row * 2, 0) = cells[row];
    module.orders = {0, 0};
    // Together with orders {0, 0}, a restart at position 1 loops back onto the second play of the
    // pattern.
    module.restartPosition = 1;
    return module;
}

struct HashCase {
    // Also the key looked up in kExpected, and the base of the WAV file's name.
    std::string name;
    fs::path module;
    std::int32_t rate;
    bool wholeSong;
};

class RenderHashTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps runs going at the same time from sharing a folder.
        folder = fs::temp_directory_path() / ("vorlane_render_hash_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        WriteModule("amiga_effects.xm", WriteXm(AmigaEffectsModule()));
        WriteModule("linear_envelopes.xm", WriteXm(LinearEnvelopesModule()));
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }

    static void WriteModule(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    static std::vector<HashCase> Cases() {
        std::vector<fs::path> modules = {VORLANE_TRACK_XM, folder / "amiga_effects.xm", folder / "linear_envelopes.xm"};
        for (const char* dir : {"/usr/share/games/heroes/mod", "/usr/share/games/rafkill/music"}) {
            std::error_code error;
            std::vector<fs::path> found;
            // The error_code overload turns a missing directory into no entries instead of an
            // exception.
            for (const auto& entry : fs::directory_iterator(dir, error)) {
                if (entry.path().extension() == ".xm") found.push_back(entry.path());
            }
            // Sorted so the cases, and the printed table, come out in a fixed order.
            std::sort(found.begin(), found.end());
            modules.insert(modules.end(), found.begin(), found.end());
        }
        std::vector<HashCase> cases;
        for (const fs::path& module : modules) {
            for (const std::int32_t rate : {44000, 48000}) {
                for (const bool whole : {true, false}) {
                    // Example: amiga_effects at 44000 Hz gives amiga_effects_whole_44000 and
                    // amiga_effects_7s_44000.
                    cases.push_back({module.stem().string() + (whole ? "_whole_" : "_7s_") + std::to_string(rate),
                                     module, rate, whole});
                }
            }
        }
        return cases;
    }

    static std::uint64_t RenderHash(const HashCase& c) {
        const fs::path out = folder / (c.name + ".wav");
        std::vector<std::string> args{c.module.string(), out.string(), "--rate", std::to_string(c.rate),
                                      "--as-defined"};
        if (!c.wholeSong) {
            args.insert(args.end(), {"--seconds", "7"});
        }
        const std::vector<std::string_view> views(args.begin(), args.end());
        std::ostringstream sink;
        std::ostringstream err;
        // A failed run records the failure and yields 0 instead of a hash, so the loop goes on to
        // the other cases.
        if (RunXmrender(views, sink, err) != 0) {
            ADD_FAILURE() << c.name << ": " << err.str();
            return 0;
        }
        const std::uint64_t hash = Fnv1a64(ReadBytes(out));
        fs::remove(out);
        return hash;
    }

    static inline fs::path folder;
};

// Taken from the engine before it became a library (see the header comment).
const std::map<std::string, std::uint64_t> kExpected = {
#include "tests/music/render_hashes.inc"
};

TEST_F(RenderHashTest, EveryRenderMatchesItsHash) {
    // Any value enables printing, even "0", since only whether the variable exists is checked.
    const bool print = std::getenv("VORLANE_PRINT_RENDER_HASHES") != nullptr;
    for (const HashCase& c : Cases()) {
        const std::uint64_t hash = RenderHash(c);
        if (print) {
            // Printed in the same form as the entries of the included table.
            std::printf("    {\"%s\", 0x%016llxull},\n", c.name.c_str(), static_cast<unsigned long long>(hash));
            continue;
        }
        const auto expected = kExpected.find(c.name);
        // A case with no entry ends the test, so no hash after it is checked.
        ASSERT_NE(expected, kExpected.end()) << c.name << " has no hash";
        EXPECT_EQ(hash, expected->second) << c.name;
    }
}

}  // namespace
}  // namespace vorlane
