#pragma once
// One module's figures and notes, and the table and notes printed from them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "bench/music/compat/audio_measures.h"
#include "bench/music/compat/renders.h"
#include "bench/music/compat/xm_effect_scan.h"

namespace vorlane::compat {

struct ModuleReport {
    std::string name;
    std::optional<Closeness> ours;    // to libopenmpt's render
    std::optional<Closeness> libxmp;  // to libopenmpt's render
    std::string failure;              // why a figure is missing
    std::optional<EffectUsage> effects;
    std::size_t oursClipped = 0;      // values of ours at full scale
    std::optional<double> departsAt;  // seconds: where ours first departs
    double worstAt = 0.0;             // seconds: where ours is furthest beyond libxmp
    double worstExcessDb = 0.0;
    std::vector<SongPosition> positions;  // libopenmpt's, at the start of each second

    bool Passes() const { return ours && libxmp && compat::Passes(*ours, *libxmp); }
};

// Where ours is further from the reference than the yardstick is, second by second: the first second
// where it is more than departureDb further, and the second where it is furthest.
inline constexpr double departureDb = 3.0;
void FindDeparture(const RenderAnalysis& ours, const RenderAnalysis& yardstick, const RenderAnalysis& reference,
                   std::int32_t rate, ModuleReport& report);

void PrintTableHeader(std::ostream& out, std::size_t nameWidth);
void PrintTableRow(std::ostream& out, std::size_t nameWidth, const ModuleReport& report);
void PrintPassCount(std::ostream& out, std::span<const ModuleReport> reports);
void PrintNotes(std::ostream& out, std::span<const ModuleReport> reports);

}  // namespace vorlane::compat
