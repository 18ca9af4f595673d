// Feeds arbitrary bytes to the compat program's XM effect scanner. Any read outside the bytes is the
// sanitizers' to catch; a scan it completes counts only cells the file's played patterns can hold.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "bench/music/compat/xm_effect_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto usage = vorlane::compat::ScanXmEffects(std::span<const std::uint8_t>(data, size));
    if (!usage) {
        return 0;
    }
    // Each cell takes at least one byte and counts at most three uses (note, volume column, effect).
    std::size_t uses = 0;
    for (const auto& [key, count] : usage->counts) {
        if (count <= 0) {
            std::fprintf(stderr, "xm_effect_scan_fuzz: %s counted %d times\n", key.c_str(), count);
            std::abort();
        }
        uses += static_cast<std::size_t>(count);
    }
    if (uses > 3 * size || usage->patternsScanned > 256) {
        std::fprintf(stderr, "xm_effect_scan_fuzz: %zu uses in %d patterns from %zu bytes\n", uses,
                     usage->patternsScanned, size);
        std::abort();
    }
    return 0;
}
