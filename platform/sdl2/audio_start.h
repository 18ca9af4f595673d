#pragma once
// Starting SDL's audio quietly.

namespace vorlane::platform {

// Starts SDL's audio subsystem (pair with SDL_QuitSubSystem(SDL_INIT_AUDIO)); false without a sound
// system. Whatever ALSA would print to stderr while SDL looks for a card is swallowed: a missing card
// is told once, by the caller, not in ALSA's eight lines.
bool StartSdlAudio();

}  // namespace vorlane::platform
