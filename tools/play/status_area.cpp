/*
 * Redraws a block of terminal lines in place with ANSI escapes. shown remembers how many lines are
 * on screen, so the next Draw or Clear can move the cursor back up over them.
 */
#include "tools/play/status_area.h"

#include <algorithm>
#include <string_view>

namespace vorlane {
namespace {

constexpr char clearToLineEnd[] = "\x1b[K";
constexpr char clearToScreenEnd[] = "\x1b[J";

void MoveUp(std::ostream& out, int lines) {
    out << '\r';
    if (lines > 0) {
        out << "\x1b[" << lines << 'A';
    }
}

}  // namespace

void StatusArea::Draw(const std::vector<std::string>& lines, int width) {
    MoveUp(out, shown);
    const auto columns = static_cast<std::size_t>(std::max(width - 1, 1));
    for (const std::string& line : lines) {
        out << std::string_view(line).substr(0, columns) << clearToLineEnd << '\n';
    }
    // When there are fewer lines than last time, the old lines left below the new ones are erased.
    if (static_cast<int>(lines.size()) < shown) {
        out << clearToScreenEnd;
    }
    shown = static_cast<int>(lines.size());
    out.flush();
}

void StatusArea::Clear() {
    if (shown == 0) {
        return;
    }
    MoveUp(out, shown);
    out << clearToScreenEnd;
    out.flush();
    shown = 0;
}

}  // namespace vorlane
