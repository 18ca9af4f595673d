/*
 * Loads a module file from disk for the player. It returns either a LoadedModule or an error of
 * the form "path: reason". The checks run in order: existence, regular file, size, read, XM parse
 * and sample data. Only a song that passes all of them gets its facts, order start frames and
 * loader notes computed.
 */
#include "tools/play/module_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "music/xm_loader.h"
#include "tools/play/song_timeline.h"

namespace vorlane {
namespace {

constexpr std::uintmax_t largestModuleBytes = 0x7FFFFFFF;

ModuleFileLoad Refuse(const std::string& path, const std::string& reason) {
    ModuleFileLoad refused;
    refused.error = path + ": " + reason;
    return refused;
}

}  // namespace

ModuleFileLoad LoadModuleFile(const std::string& path, std::int32_t rate, PlayMode mode) {
    std::error_code error;
    // The error_code overloads report a missing or unreachable path through the status instead of
    // throwing.
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        return Refuse(path, "no such file");
    }
    // A device or a pipe may never end: only a regular file has a size to read up to.
    if (!std::filesystem::is_regular_file(status)) {
        return Refuse(path, "not a regular file");
    }
    // On failure this file_size overload returns the all-ones value, which is above the cap, so
    // such a file is refused as too large.
    if (std::filesystem::file_size(path, error) >= largestModuleBytes) {
        return Refuse(path, "too large for a module");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Refuse(path, std::string("cannot read: ") + std::strerror(errno));
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) {
        return Refuse(path, "cannot read");
    }
    // Tracker layouts are requested only in Tracker mode.
    LoadResult loaded = LoadXm(bytes, LoadOptions{.trackerLayouts = mode == PlayMode::Tracker});
    if (loaded.song == nullptr) {
        return Refuse(path, LoadErrorText(loaded.error));
    }
    if (!HasSampleData(*loaded.song)) {
        return Refuse(path, "nothing to play: no instrument holds sample data");
    }
    auto module = std::make_unique<LoadedModule>();
    module->facts = ReadModuleFacts(bytes, *loaded.song, rate, mode);
    module->orderStarts = OrderStartFrames(*loaded.song, rate, mode, longestMeasuredSeconds * rate);
    const std::string& missing = loaded.song->missingData;
    const std::string& leftOut = loaded.song->leftOut;
    // Joins the two notes with "; " only when both are non-empty: "a" and "b" give "a; b", while
    // "" and "b" give "b".
    module->notes = missing + (missing.empty() || leftOut.empty() ? "" : "; ") + leftOut;
    // The song is moved only after the facts, order starts and notes have read it through
    // loaded.song.
    module->song = std::move(loaded.song);
    return {std::move(module), {}};
}

}  // namespace vorlane
