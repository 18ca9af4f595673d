#pragma once
// A kit's music: any XM module the music core loads, taken as it is.

#include <cstdint>
#include <span>

#include "effects/kit_resource.h"

namespace vorlane {

// The module's bytes when the loader takes it, with a note of what a file that ends early lacks;
// the loader's reason when it refuses it.
KitResource MakeKitMusic(std::span<const std::uint8_t> module);

}  // namespace vorlane
