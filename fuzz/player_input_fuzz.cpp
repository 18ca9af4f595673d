// Feeds arbitrary bytes to what the player reads besides the music: the terminal's key bytes and a
// module's names. The key decoder must find its feet again at the next escape sequence whatever came
// before; the names must come out as at most 20 printable characters without trailing blanks.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "music/song.h"
#include "tools/module_info/module_info.h"
#include "tools/play/keys.h"

namespace vorlane {
namespace {

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "player_input_fuzz: %s\n", what);
        std::abort();
    }
}

void DecodeKeys(std::span<const std::uint8_t> bytes) {
    KeyDecoder decoder;
    for (const std::uint8_t byte : bytes) {
        decoder.Feed(byte);
    }
    PlayerKey last = PlayerKey::None;
    for (const char byte : std::string("\x1b[C")) {
        last = decoder.Feed(static_cast<std::uint8_t>(byte));
    }
    Require(last == PlayerKey::NextOrder, "an arrow key after other bytes was not read as one");
}

void CheckName(const std::string& name) {
    Require(name.size() <= 20, "a name longer than its field");
    for (const char c : name) {
        Require(c >= 0x20 && c < 0x7F, "a name with a byte that is not printable");
    }
    Require(name.empty() || name.back() != ' ', "a name ending in a blank");
}

void ReadNames(std::span<const std::uint8_t> bytes) {
    const Song empty{};
    const ModuleFacts facts = ReadModuleFacts(bytes, empty, 8000, PlayMode::Tracker);
    CheckName(facts.title);
    CheckName(facts.tracker);
}

}  // namespace
}  // namespace vorlane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    vorlane::DecodeKeys(bytes);
    vorlane::ReadNames(bytes);
    return 0;
}
