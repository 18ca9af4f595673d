/*
 * Builds the status area's five text lines from a StatusInputs. The helpers here keep names
 * printable and turn a peak into a meter bar.
 */
#include "tools/play/status_view.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace vorlane {

std::string PrintableText(std::string_view text) {
    std::string printable(text);
    for (char& c : printable) {
        // Where char is signed, bytes from 0x80 up are negative and caught by the first test, so
        // every non-ASCII byte becomes '?' either way.
        if (c < 0x20 || c >= 0x7F) {
            c = '?';
        }
    }
    return printable;
}

std::string PeakMeter(std::int32_t peak, int width) {
    int lit = 0;
    // Zero has no dB value, so a silent peak shows an empty bar.
    if (peak > 0) {
        // Peak 32768 gives 0 dB and a full bar. With width 24 and the 48 dB floor, peak 8192 is
        // about -12 dB, giving fraction 0.75 and 18 characters lit; a peak below -48 dB lights
        // none.
        const double db = 20.0 * std::log10(std::min(peak, 32768) / 32768.0);
        const double fraction = std::clamp((db + meterFloorDb) / meterFloorDb, 0.0, 1.0);
        lit = static_cast<int>(std::lround(fraction * width));
    }
    return std::string(static_cast<std::size_t>(lit), '#') + std::string(static_cast<std::size_t>(width - lit), '.');
}

std::vector<std::string> StatusLines(const StatusInputs& in) {
    const ModuleFacts& facts = in.facts;
    const PlaybackStatus& play = in.playback;
    std::vector<std::string> lines;

    std::ostringstream file;
    file << "[" << in.fileNumber << "/" << in.fileCount << "] " << PrintableText(in.fileName);
    lines.push_back(file.str());

    std::ostringstream module;
    module << "title: " << facts.title << "   tracker: " << facts.tracker << "   channels: " << facts.channels;
    lines.push_back(module.str());

    // A song without durationFrames shows --:-- for its length.
    std::ostringstream where;
    where << "order " << play.position.order << "/" << facts.orders << "   pattern " << play.position.pattern
          << "   row " << play.position.row << "/" << in.rowCount << "   "
          << FormatDuration(play.songFrame, facts.rate) << " / "
          << (facts.durationFrames ? FormatDuration(*facts.durationFrames, facts.rate) : std::string("--:--"));
    where << "   pass " << play.pass;
    // While looping, the pass count has no end to show, so only the pass number appears.
    if (play.looping) {
        where << " (looping)";
    } else {
        where << " of " << play.passes;
    }
    if (play.paused) {
        where << "   PAUSED";
    }
    lines.push_back(where.str());

    std::ostringstream levels;
    levels << "L " << PeakMeter(play.peakLeft, meterWidth) << "  R " << PeakMeter(play.peakRight, meterWidth)
           << "   volume " << play.volume << "%";
    lines.push_back(levels.str());

    lines.emplace_back("space pause  left/right order  n/p file  +/- volume  l loop  q quit");
    return lines;
}

}  // namespace vorlane
