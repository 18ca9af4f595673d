// The intro's music: every sample synthesised and every pattern written here, as one XM module.
#pragma once

#include "tools/xmwriter/xm_writer.h"

namespace vorlane::track {

// Order position that the last pattern jumps back to.
inline constexpr int kLoopOrder = 2;

XmModule ComposeTrack();

}  // namespace vorlane::track
