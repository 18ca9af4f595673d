/*
 * Reads and writes kit folders through a fixed table of places, each tying a file stem and its
 * extensions to a resource type and name and a function that checks and converts the file. LoadKit
 * walks the table in order, refuses the whole kit at the first problem, and keeps only resources
 * whose bytes differ from the embedded ones; ApplyKit then installs them. ExportKit turns the
 * embedded resources back into files, the script as text, and writes them with a readme through
 * temporary .part files.
 */
#include "shell/kit_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

#include "effects/kit_image.h"
#include "effects/kit_script.h"
#include "platform/resources.h"
#include "shell/kit_music.h"
#include "shell/kit_readme.h"
#include "shell/scene_globals.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// 64 shifted left by 20 is 64 MiB; the message shifts back by 20 to print 64.
constexpr std::uintmax_t largestKitFile = 64u << 20;
constexpr std::string_view musicType = "XM";

// A script problem gives a resource with no bytes and the description as its problem, which
// LoadKit turns into a refusal.
KitResource MakeKitScript(std::span<const std::uint8_t> file) {
    const ScriptTranslation translated =
        ReadScriptText(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
    if (translated.problem) return {{}, DescribeScriptProblem(*translated.problem), {}};
    return {translated.bytes, {}, {}};
}

// One file of a kit: its name (the first extension is the one exported), the resource it
// replaces, and the rules it must meet.
struct KitPlace {
    std::string_view stem;
    std::vector<std::string_view> extensions;
    std::string_view type;
    std::string_view name;
    KitResource (*make)(std::span<const std::uint8_t>);
    bool isScript = false;  // exported as text, not as the resource's bytes
};

// Table order is the order LoadKit checks and ExportKit writes, so a bad file early in the table
// hides any problem in a later one.
const std::vector<KitPlace>& KitPlaces() {
    static const std::vector<KitPlace> places = {
        {"texture", {".bmp", ".png"}, "BMP", "IDB_BITMAP3", MakeKitTexture},
        {"logo-top", {".bmp", ".png"}, "BITMAP", "102", MakeKitLogo},
        {"logo-bottom", {".bmp", ".png"}, "BITMAP", "103", MakeKitLogo},
        {"font", {".bmp", ".png"}, "BITMAP", "104", MakeKitFont},
        {"script", {".txt"}, "STRING", "1", MakeKitScript, true},
        {"music", {".xm"}, musicType, "TRACK", MakeKitMusic},
        {"icon", {".bmp", ".png"}, "ICON", "101", MakeKitIcon},
    };
    return places;
}

std::string Line(const fs::path& path, const std::string& what) { return "vorlane: " + path.string() + ": " + what; }

// The whole file, or nothing with the reason.
std::optional<Bytes> ReadKitFile(const fs::path& path, std::string& problem) {
    std::error_code error;
    // A folder, a device or a pipe is no kit file (and opening a pipe would wait for a writer); a
    // link to nothing is found missing by the open.
    const fs::file_status status = fs::status(path, error);
    // status follows links, so a link to nothing leaves exists false and the open below reports it
    // as unreadable.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        problem = "not a file";
        return std::nullopt;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (file == nullptr) {
        problem = std::string("cannot be read (") + std::strerror(errno) + ")";
        return std::nullopt;
    }
    // The size limit is checked before the buffer is made, so an oversized file is never allocated
    // for.
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) {
        problem = "cannot be read (" + error.message() + ")";
        return std::nullopt;
    }
    if (size > largestKitFile) {
        problem = "larger than " + std::to_string(largestKitFile >> 20) + " MB";
        return std::nullopt;
    }
    Bytes bytes(static_cast<std::size_t>(size));
    // An empty file skips fread and comes back as an empty byte list, for the place's make
    // function to judge.
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        problem = "cannot be read";
        return std::nullopt;
    }
    return bytes;
}

// The file of the place that the folder holds, if any; a refusal when it holds more than one.
std::optional<fs::path> FileOf(const fs::path& folder, const KitPlace& place, std::string& error) {
    std::optional<fs::path> found;
    for (const std::string_view extension : place.extensions) {
        const fs::path candidate = folder / (std::string(place.stem) + std::string(extension));
        std::error_code ignored;
        // symlink_status counts a dangling link as present, so it still takes part in the
        // both-extensions refusal and is later reported unreadable by ReadKitFile.
        if (!fs::exists(fs::symlink_status(candidate, ignored))) continue;
        // For example texture.bmp beside texture.png refuses the kit; a place with a single
        // extension never reaches this.
        if (found) {
            error = Line(folder,
                         "both " + found->filename().string() + " and " + candidate.filename().string() + "; keep one");
            return std::nullopt;
        }
        found = candidate;
    }
    return found;
}

// Writes bytes to path through a file beside it, so that no half-written file is ever left.
std::string WriteWhole(const fs::path& path, std::span<const std::uint8_t> bytes) {
    // The .part file sits in the same folder, so the rename replaces path in one step.
    const fs::path partial = path.string() + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // close flushes, so testing the stream after it also catches errors raised while flushing.
        if (!out) {
            std::error_code ignored;
            fs::remove(partial, ignored);
            return Line(path, "cannot be written");
        }
    }
    std::error_code error;
    fs::rename(partial, path, error);
    if (error) {
        // The removal reuses error and its outcome is not checked; the rename failure is what gets
        // reported.
        fs::remove(partial, error);
        return Line(path, "cannot be written");
    }
    return {};
}

}  // namespace

KitLoad LoadKit(const fs::path& folder) {
    KitLoad kit;
    std::error_code error;
    // is_directory follows links, so a link to a folder is accepted as the kit folder.
    if (!fs::is_directory(folder, error)) {
        kit.outcome = KitLoad::Outcome::NoFolder;
        kit.error = Line(folder, fs::exists(folder, error) ? "not a folder" : "no such folder");
        return kit;
    }
    // refuse returns a copy of kit with notes and resources emptied, so a refused load carries
    // only its outcome and one error line.
    const auto refuse = [&kit](std::string line) {
        kit.outcome = KitLoad::Outcome::Refused;
        kit.error = std::move(line);
        kit.notes.clear();
        kit.resources.clear();
        return kit;
    };
    for (const KitPlace& place : KitPlaces()) {
        std::string line;
        // FileOf sets line only when two extensions are both present; neither a path nor a line
        // means the place is skipped and its embedded resource stays.
        const std::optional<fs::path> path = FileOf(folder, place, line);
        if (!line.empty()) return refuse(line);
        if (!path) continue;
        std::string problem;
        const std::optional<Bytes> bytes = ReadKitFile(*path, problem);
        if (!bytes) return refuse(Line(*path, problem));
        KitResource made = place.make(*bytes);
        if (!made.problem.empty()) return refuse(Line(*path, made.problem));
        if (!made.note.empty()) kit.notes.push_back(Line(*path, made.note));
        // A file that gives the embedded resource back leaves it in place: the intro's own track
        // then keeps the as-defined engine.
        const std::span<const std::uint8_t> embedded = platform::FindResource(place.type, place.name);
        // Compares content and length; a missing embedded resource is an empty span, so only an
        // empty result would match it.
        if (std::equal(made.bytes.begin(), made.bytes.end(), embedded.begin(), embedded.end())) continue;
        kit.resources.push_back({std::string(place.type), std::string(place.name), std::move(made.bytes)});
    }
    return kit;
}

void ApplyKit(const KitLoad& kit) {
    for (const KitLoad::Resource& resource : kit.resources) {
        platform::ReplaceResource(resource.type, resource.name, resource.bytes);
        // Replacing the music switches the player to tracker mode; a track equal to the embedded
        // one was dropped in LoadKit and never gets here.
        if (resource.type == musicType) musicPlayer.SetMode(PlayMode::Tracker);
    }
}

std::vector<std::string> KitFileNames() {
    std::vector<std::string> names;
    for (const KitPlace& place : KitPlaces()) {
        // Uses the same first extension ExportKit writes, in table order, with the readme last.
        names.push_back(std::string(place.stem) + std::string(place.extensions[0]));
    }
    names.push_back(kitReadmeName);
    return names;
}

std::string ExportKit(const fs::path& folder, bool overwrite) {
    // All file contents are built before the disk is touched, so a missing resource or a script
    // problem writes nothing.
    std::vector<std::pair<fs::path, Bytes>> files;
    for (const KitPlace& place : KitPlaces()) {
        const fs::path path = folder / (std::string(place.stem) + std::string(place.extensions[0]));
        const std::span<const std::uint8_t> resource = platform::FindResource(place.type, place.name);
        if (resource.empty()) return Line(path, "the program holds no such resource to write");
        if (!place.isScript) {
            files.emplace_back(path, Bytes(resource.begin(), resource.end()));
            continue;
        }
        std::string problem;
        const std::optional<std::string> text = WriteScriptText(resource, problem);
        if (!text) return Line(path, problem);
        files.emplace_back(path, Bytes(text->begin(), text->end()));
    }
    const std::string_view readme = KitReadme();
    files.emplace_back(folder / kitReadmeName, Bytes(readme.begin(), readme.end()));

    std::error_code error;
    // A non-folder at the path is refused first; without --force any existing file, a dangling
    // link included, refuses the export before the folder is made.
    if (fs::exists(folder, error) && !fs::is_directory(folder, error)) return Line(folder, "not a folder");
    if (!overwrite) {
        for (const auto& [path, bytes] : files) {
            if (fs::exists(fs::symlink_status(path, error))) {
                return Line(path, "already exists (--force overwrites it)");
            }
        }
    }
    fs::create_directories(folder, error);
    if (error) return Line(folder, "cannot be made (" + error.message() + ")");
    // Files are written one at a time; a failure stops here and leaves the files already written
    // in place.
    for (const auto& [path, bytes] : files) {
        std::string failed = WriteWhole(path, bytes);
        if (!failed.empty()) return failed;
    }
    return {};
}

}  // namespace vorlane
