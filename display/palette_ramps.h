#pragma once
// The palette of an 8-bit surface: four ramps from 0 to 252 in steps of 4 (red, green, blue, grey).

#include "platform/palette.h"

namespace vorlane {

void FillPaletteRamps(platform::PaletteEntries& entries);

}  // namespace vorlane
