// compat [MODULE.xm...]: how close our engine plays each module to the trackers. Renders a minute of
// each module at 44,000 Hz with ours, libopenmpt and libxmp, takes libopenmpt's render as the reference
// and libxmp's distance from it as the yardstick, and prints a table, the count of modules where ours
// is no further than libxmp, and notes on what each module uses. Without modules, it measures the XM
// modules of Debian's heroes-sound-tracks and rafkill-data.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bench/music/compat/audio_measures.h"
#include "bench/music/compat/compat_report.h"
#include "bench/music/compat/renders.h"
#include "bench/music/compat/xm_effect_scan.h"

namespace vorlane::compat {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t rate = 44000;
constexpr double seconds = 60.0;
// This is 32767, the largest 16-bit sample, on the WAV reader's scale where -32768 is -1. A value
// read back from xmrender's WAV at either rail therefore counts as clipped.
constexpr float fullScale = 32767.0f / 32768.0f;
constexpr std::string_view usage =
    "usage: compat [MODULE.xm...]\n"
    "Compares a minute of each module as our xmrender, libopenmpt and libxmp render it, at 44,000 Hz.\n"
    "Without modules: the XM modules of Debian's heroes-sound-tracks and rafkill-data.\n";

// The error_code overload leaves the iterator at its end for a missing folder, so an absent
// package adds nothing instead of throwing.
std::vector<fs::path> InstalledModules() {
    std::vector<fs::path> found;
    for (const char* folder : {"/usr/share/games/heroes/mod", "/usr/share/games/rafkill/music"}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            // The comparison is case-sensitive, so a file ending in .XM is not picked up.
            if (entry.path().extension() == ".xm") {
                found.push_back(entry.path());
            }
        }
    }
    // Sorted so the table order does not depend on the order of the directory listing.
    std::sort(found.begin(), found.end());
    return found;
}

std::size_t ClippedValues(const std::vector<float>& values) {
    return static_cast<std::size_t>(
        std::count_if(values.begin(), values.end(), [](float v) { return v >= fullScale || v <= -1.0f; }));
}

// Scans effects first so the notes have them even when no render can be compared. libopenmpt's
// render is the reference: if it fails, the report returns with only its failure and scan, and the
// other two are never rendered.
ModuleReport Measure(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    ModuleReport report;
    report.name = path.filename().string();
    report.effects = ScanXmEffects(bytes);
    const RenderRequest request{path, bytes, rate, seconds};
    const Render reference = RenderLibopenmpt(request, report.positions);
    if (const auto* failure = std::get_if<std::string>(&reference)) {
        report.failure = *failure;
        return report;
    }
    const RenderAnalysis referenceAnalysis = Analyse(std::get<std::vector<float>>(reference), rate);
    // The path of the xmrender program comes from the VORLANE_XMRENDER macro.
    const Render ours = RenderOurs(request, VORLANE_XMRENDER);
    const Render libxmp = RenderLibxmp(request);
    std::optional<RenderAnalysis> oursAnalysis;
    std::optional<RenderAnalysis> libxmpAnalysis;
    if (const auto* values = std::get_if<std::vector<float>>(&ours)) {
        report.oursClipped = ClippedValues(*values);
        oursAnalysis = Analyse(*values, rate);
        report.ours = Compare(*oursAnalysis, referenceAnalysis);
    } else {
        // Ours sets failure; libxmp's reason is appended after "; " so that both reasons can show
        // in the row.
        report.failure = std::get<std::string>(ours);
    }
    if (const auto* values = std::get_if<std::vector<float>>(&libxmp)) {
        libxmpAnalysis = Analyse(*values, rate);
        report.libxmp = Compare(*libxmpAnalysis, referenceAnalysis);
    } else {
        report.failure += (report.failure.empty() ? "" : "; ") + std::get<std::string>(libxmp);
    }
    // Departure compares ours with libxmp, so it needs both analyses; otherwise the notes say no
    // departure.
    if (oursAnalysis && libxmpAnalysis) {
        FindDeparture(*oursAnalysis, *libxmpAnalysis, referenceAnalysis, rate, report);
    }
    return report;
}

int Run(int argc, char** argv) {
    std::vector<fs::path> modules;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            std::cout << usage;
            return 0;
        }
        // Any argument longer than one character that starts with '-' is an option; a lone "-"
        // falls through and is taken as a module path.
        if (argument.size() > 1 && argument.front() == '-') {
            std::cerr << "compat: unknown option '" << argument << "' (see --help)\n";
            return 1;
        }
        modules.emplace_back(argument);
    }
    // The default module set is used only when no paths were given.
    if (modules.empty()) {
        modules = InstalledModules();
        if (modules.empty()) {
            std::cerr << "compat: no modules given, and neither heroes-sound-tracks nor rafkill-data is installed\n";
            return 1;
        }
    }
    // Every file is read before any render, so an unreadable path stops the run before the table
    // header is printed.
    std::vector<std::vector<std::uint8_t>> files;
    for (const fs::path& module : modules) {
        std::ifstream in(module, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The stream state, the regular-file check and the empty check each reject a path, such as
        // a directory or an empty file, with the same message.
        if (!in || !fs::is_regular_file(module) || files.back().empty()) {
            std::cerr << "compat: cannot read " << module.string() << "\n";
            return 1;
        }
    }
    // The width is at least that of the "module" heading; passing nameWidth + 1 leaves one space
    // after the longest name.
    std::size_t nameWidth = std::string_view("module").size();
    for (const fs::path& module : modules) {
        nameWidth = std::max(nameWidth, module.filename().string().size());
    }
    PrintTableHeader(std::cout, nameWidth + 1);
    std::vector<ModuleReport> reports;
    for (std::size_t m = 0; m < modules.size(); ++m) {
        // Each row is printed right after its module is measured, while the pass count and notes
        // wait for all the reports.
        reports.push_back(Measure(modules[m], files[m]));
        PrintTableRow(std::cout, nameWidth + 1, reports.back());
    }
    PrintPassCount(std::cout, reports);
    PrintNotes(std::cout, reports);
    return 0;
}

}  // namespace
}  // namespace vorlane::compat

int main(int argc, char** argv) { return vorlane::compat::Run(argc, argv); }
