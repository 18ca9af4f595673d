#pragma once
// The lines at the bottom of the terminal that the player redraws in place.

#include <ostream>
#include <string>
#include <vector>

namespace vorlane {

class StatusArea {
public:
    explicit StatusArea(std::ostream& out) : out(out) {}

    // Replaces the lines drawn last with lines, each cut to width - 1 columns so that none wraps; the
    // cursor stays on the line below them.
    void Draw(const std::vector<std::string>& lines, int width);
    // Removes the lines drawn last, so that a message can take their place.
    void Clear();

private:
    std::ostream& out;
    int shown = 0;  // lines on screen
};

}  // namespace vorlane
