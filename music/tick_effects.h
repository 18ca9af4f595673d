#pragma once
// The effects of every tick but a row's first: one dispatch for the volume column and one for the
// effect column, each channel ending in its voice update.

#include "music/engine.h"

namespace vorlane {

// One tick other than tick 0 of the current row, for every played channel.
void ProcessTickEffects(Engine& engine);

}  // namespace vorlane
