#pragma once
// How many bytes an XM module says it occupies, by its own header, pattern, instrument and
// sample sizes: a file shorter than that is truncated, even where the loader would read on.

#include <cstdint>
#include <span>

namespace vorlane {

// The end of the module's last declared byte, counting from the file's start. Walks every
// declared pattern, instrument and sample: call it on a module the loader has accepted.
std::uint64_t DeclaredModuleSize(std::span<const std::uint8_t> module);

}  // namespace vorlane
