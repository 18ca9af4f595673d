/*
 * Turns each ModuleReport into text: one fixed-width table row per module, a pass count, and a
 * notes block. FindDeparture fills the departure fields that the notes read. Measure calls it only
 * when both ours and libxmp rendered; without it departsAt stays empty and the notes say no
 * departure. The helpers in the anonymous namespace format numbers, closeness pairs, effect counts
 * and song positions. Columns line up because names are padded to one shared width and the figures
 * use fixed printf widths.
 */
#include "bench/music/compat/compat_report.h"

#include <algorithm>
#include <cstdio>

namespace vorlane::compat {
namespace {

// snprintf cuts text longer than the 32-byte buffer; for example, "%7.2f" of 1.5 gives "   1.50".
std::string Fixed(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Pads on the right up to width but never cuts, so a longer name is kept whole and its row just
// runs wider.
std::string Padded(std::string text, std::size_t width) {
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

// The dash form is 15 characters, the same as the two fixed fields and their space (7 + 1 + 7), so
// a missing figure keeps the columns aligned.
std::string Figures(const std::optional<Closeness>& closeness) {
    if (!closeness) {
        return "      -       -";
    }
    return Fixed("%7.2f", closeness->distance) + " " + Fixed("%7.4f", closeness->correlation);
}

// E sub-commands first, then the rest of the effect column, then the volume column and key-offs.
std::string EffectList(const EffectUsage& usage) {
    std::string extended;
    std::string others;
    for (const auto& [key, count] : usage.counts) {
        // Two-character keys starting with E are the scanner's E sub-commands. counts is an
        // ordered map, so both lists come out sorted by key: {A:1, E9:2, off:5} gives "E: E9x2;
        // others: Ax1 offx5".
        std::string& list = key.size() == 2 && key[0] == 'E' ? extended : others;
        list += (list.empty() ? "" : " ") + key + "x" + std::to_string(count);
    }
    return "E: " + (extended.empty() ? std::string("none") : extended) + "; others: " + others;
}

// "12 s (order 3, pattern 5, row 16)" for the start of a whole second.
std::string Moment(const ModuleReport& report, double second) {
    // Truncates the second to an index into positions, which has one entry per second libopenmpt
    // rendered; past its end the song position is left out.
    const auto index = static_cast<std::size_t>(second);
    std::string text = std::to_string(index) + " s";
    if (index < report.positions.size()) {
        const SongPosition& at = report.positions[index];
        text += " (order " + std::to_string(at.order) + ", pattern " + std::to_string(at.pattern) + ", row " +
                std::to_string(at.row) + ")";
    }
    return text;
}

}  // namespace

void FindDeparture(const RenderAnalysis& ours, const RenderAnalysis& yardstick, const RenderAnalysis& reference,
                   std::int32_t rate, ModuleReport& report) {
    // Only frames present in all three spectrograms are compared, so the loop ends where the
    // shortest render does.
    const std::size_t frames = std::min({ours.spectrogram.frames, yardstick.spectrogram.frames,
                                         reference.spectrogram.frames});
    // The spectrum frames that start within each second.
    const auto firstFrameOf = [rate](std::size_t second) {
        // Rounds up to the first frame whose start (frame times hop) is at or after the second's
        // first sample. At 44,000 Hz, second 1 starts at frame (44000 + 1023) / 1024 = 43, so
        // second 0 holds frames 0 to 42.
        return (second * static_cast<std::size_t>(rate) + spectrumHop - 1) / spectrumHop;
    };
    report.departsAt.reset();
    // Starting at 0 means only a second where ours is further than the yardstick can become the
    // worst one.
    report.worstExcessDb = 0.0;
    for (std::size_t second = 0; firstFrameOf(second) < frames; ++second) {
        const std::size_t first = firstFrameOf(second);
        const std::size_t count = firstFrameOf(second + 1) - first;
        // Positive when ours is further from the reference than the yardstick over this second;
        // for example, 5.2 - 1.8 = 3.4 dB, which exceeds departureDb.
        const double excess = SpectralDistance(ours.spectrogram, reference.spectrogram, first, count) -
                              SpectralDistance(yardstick.spectrogram, reference.spectrogram, first, count);
        if (excess > departureDb && !report.departsAt) {
            report.departsAt = static_cast<double>(second);
        }
        // Strictly greater, so among equal excesses the earlier second stays the worst.
        if (excess > report.worstExcessDb) {
            report.worstExcessDb = excess;
            report.worstAt = static_cast<double>(second);
        }
    }
}

void PrintTableHeader(std::ostream& out, std::size_t nameWidth) {
    out << Padded("module", nameWidth) << "  ours d  ours r  xmp d   xmp r   pass\n";
}

void PrintTableRow(std::ostream& out, std::size_t nameWidth, const ModuleReport& report) {
    out << Padded(report.name, nameWidth) << Figures(report.ours) << " " << Figures(report.libxmp) << "  "
        << (report.Passes() ? "yes" : "no");
    if (!report.failure.empty()) {
        out << "  (" << report.failure << ")";
    }
    // endl flushes, so each row shows as soon as Run has measured its module.
    out << std::endl;
}

void PrintPassCount(std::ostream& out, std::span<const ModuleReport> reports) {
    const auto passes = std::count_if(reports.begin(), reports.end(), [](const auto& r) { return r.Passes(); });
    out << "passes: " << passes << " of " << reports.size() << "\n";
}

void PrintNotes(std::ostream& out, std::span<const ModuleReport> reports) {
    out << "\nnotes: effects in the patterns played (each pattern once), our values at full scale, and where ours\n"
           "is first more than "
        << departureDb << " dB further from libopenmpt than libxmp is, over one second\n";
    for (const ModuleReport& report : reports) {
        out << report.name << ": ";
        if (report.effects) {
            out << report.effects->channels << " channels; ";
        }
        out << "clipped " << report.oursClipped << "; ";
        // departsAt is set only when FindDeparture ran and some second exceeded departureDb; the
        // worst second is printed only alongside it.
        if (report.departsAt) {
            out << "departs at " << Moment(report, *report.departsAt) << ", worst at " << Moment(report, report.worstAt)
                << ": +" << Fixed("%.1f", report.worstExcessDb) << " dB";
        } else {
            out << "no departure";
        }
        // effects is empty when ScanXmEffects rejected the bytes, for example a file whose version
        // is not 0x0104.
        out << "\n  " << (report.effects ? EffectList(*report.effects) : std::string("not scanned")) << "\n";
    }
}

}  // namespace vorlane::compat
