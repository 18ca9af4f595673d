#pragma once
// The status area's text: what plays, where the song is, the levels and the keys.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/module_info/module_info.h"
#include "tools/play/playback.h"

namespace vorlane {

inline constexpr int meterWidth = 24;
// The quietest level the meter shows, in dB below full scale.
inline constexpr double meterFloorDb = 48.0;

struct StatusInputs {
    std::string fileName;
    int fileNumber = 0;  // from 1
    int fileCount = 0;
    ModuleFacts facts;
    PlaybackStatus playback;
    int rowCount = 0;  // rows of the pattern playing
};

// The lines of the status area, without line ends.
std::vector<std::string> StatusLines(const StatusInputs& inputs);

// text with every byte that is not printable ASCII shown as '?', so that a name cannot drive the
// terminal.
std::string PrintableText(std::string_view text);

// A bar of width characters, '#' up to peak's level on a dB scale from -meterFloorDb to 0 dB full
// scale (peak 32768), '.' after.
std::string PeakMeter(std::int32_t peak, int width);

}  // namespace vorlane
