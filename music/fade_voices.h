#pragma once
// Tracker mode's fade-out voices. When a new note replaces a sounding one, or a stop silences it, the
// old sound goes on in a spare voice (those beyond the channels' voices) whose gains ramp down to
// silence over the ramp length, while the channel's voice starts the new note from silence: nothing
// jumps. A spare voice is free again once its ramp has ended.

#include "music/engine.h"
#include "music/voice.h"

namespace vorlane {

// Hands voice's sound, if it sounds, to a spare voice that fades it out, and leaves voice at gain 0.
void HandOffToFadeVoice(Engine& engine, Voice& voice);

// Silences every spare voice.
void ClearFadeVoices(Engine& engine);

}  // namespace vorlane
