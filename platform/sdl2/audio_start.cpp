#include "platform/sdl2/audio_start.h"

#include <SDL.h>
#include <dlfcn.h>

namespace vorlane::platform {
namespace {

using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// SDL loads ALSA at run time, so its handler is set the same way, in the one copy of the library
// the process holds. The library stays loaded: its handler must outlive SDL's own load and unload.
void SilenceAlsa() {
    static const bool silenced = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (alsa == nullptr) {
            return false;
        }
        const auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        return set != nullptr && set(&IgnoreAlsaError) == 0;
    }();
    static_cast<void>(silenced);
}

}  // namespace

bool StartSdlAudio() {
    SilenceAlsa();
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

}  // namespace vorlane::platform
