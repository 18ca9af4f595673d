#pragma once
// A kit: a folder of files that replace the intro's own pictures, text and music. Exporting writes
// the embedded ones there as editable files; loading checks every file the folder holds and turns
// each into the resource read in its place. Messages are whole lines for stderr ("vorlane: ...").

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorlane {

struct KitLoad {
    enum class Outcome { Loaded, Refused, NoFolder };

    struct Resource {
        std::string type;
        std::string name;
        std::vector<std::uint8_t> bytes;
    };

    Outcome outcome = Outcome::Loaded;
    std::string error;                // Refused or NoFolder: the one line naming the file and the fault
    std::vector<std::string> notes;   // Loaded: a line for each file converted or taken with a flaw
    std::vector<Resource> resources;  // Loaded: what the folder's files replace (where they differ)
};

// Reads and checks every kit file in folder; a file the folder lacks, or one that gives the
// embedded resource back, leaves it as embedded. The first file that does not fit refuses the
// whole kit.
KitLoad LoadKit(const std::filesystem::path& folder);

// Puts a loaded kit's resources in place of the embedded ones. A module of the kit's own is
// someone else's music: the music player reads and plays it as trackers do.
void ApplyKit(const KitLoad& kit);

// Writes the embedded resources and a README.txt of their rules into folder, made if missing.
// Refuses, writing nothing, when a file to write exists and overwrite is false. Empty on
// success; otherwise the one line saying what went wrong (no file is left half written).
std::string ExportKit(const std::filesystem::path& folder, bool overwrite);

// The names ExportKit writes, in its order.
std::vector<std::string> KitFileNames();

}  // namespace vorlane
