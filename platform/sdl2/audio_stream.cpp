// The sound card through SDL2, asking for its frames: SDL's audio callback hands its buffer to the
// source to fill.

#include <SDL.h>

#include "platform/audio_stream.h"
#include "platform/sdl2/audio_start.h"

namespace vorlane::platform {
namespace {

class Sdl2AudioStream : public AudioStream {
public:
    explicit Sdl2AudioStream(FrameSource& source) : source(source) {}

    ~Sdl2AudioStream() override {
        // Closing waits for a callback that is running, so Fill is over once this returns.
        if (device != 0) {
            SDL_CloseAudioDevice(device);
        }
        if (subsystemStarted) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    bool Open(int rate) {
        subsystemStarted = StartSdlAudio();
        if (!subsystemStarted) {
            return false;
        }
        SDL_AudioSpec wanted{};
        wanted.freq = rate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = 1024;
        wanted.callback = &Sdl2AudioStream::Callback;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // No changes allowed: SDL converts whatever the card wants from exactly this format.
        device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device == 0) {
            return false;
        }
        SDL_PauseAudioDevice(device, 0);
        return true;
    }

private:
    static void SDLCALL Callback(void* userdata, Uint8* stream, int length) {
        auto* values = reinterpret_cast<std::int16_t*>(stream);
        static_cast<Sdl2AudioStream*>(userdata)->source.Fill({values, static_cast<std::size_t>(length) / 2});
    }

    FrameSource& source;
    SDL_AudioDeviceID device = 0;
    bool subsystemStarted = false;
};

}  // namespace

std::unique_ptr<AudioStream> OpenSdl2AudioStream(int rate, FrameSource& source) {
    auto stream = std::make_unique<Sdl2AudioStream>(source);
    if (!stream->Open(rate)) {
        return nullptr;
    }
    return stream;
}

}  // namespace vorlane::platform
