#pragma once
// The xmrender command: renders an XM module to a WAV file with this player's engine.

#include <ostream>
#include <span>
#include <string_view>

namespace vorlane {

// Runs `xmrender IN.xm OUT.wav [--seconds S] [--rate HZ] [--as-defined] [--trace FILE.tsv]` or
// `xmrender --info IN.xm` (arguments without the program name).
// Returns the exit code: 0 on success; 1 after one line on err for any failure, leaving no output
// file behind.
int RunXmrender(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace vorlane
