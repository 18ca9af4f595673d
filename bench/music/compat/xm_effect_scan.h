#pragma once
// Counts the effects an XM module's song uses, to show which tracker behaviours a module depends on.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace vorlane::compat {

// Uses of each effect in the patterns the order list plays, each such pattern counted once. Keys:
//   "0".."9", "A".."Z"  the effect column (0 only with a parameter); "E0".."EF" its E sub-commands;
//   "Kt"                K with a tick above 0 (plain "K" for tick 0);
//   "v-" "v+" "vD" "vU" "vS" "vV" "vP" "vL" "vR" "vM"  the volume column's slide down and up, fine
//                       slide down and up, vibrato speed, vibrato, panning, panning slide left and
//                       right, and tone portamento;
//   "off"               key-off notes.
struct EffectUsage {
    int channels = 0;
    int patternsScanned = 0;
    std::map<std::string, int> counts;
};

// nullopt when the bytes are not an XM module of version 1.04 (the pattern layout read here). A file
// that ends early is scanned as far as its patterns go.
std::optional<EffectUsage> ScanXmEffects(std::span<const std::uint8_t> bytes);

}  // namespace vorlane::compat
