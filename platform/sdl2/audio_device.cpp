// The sound card through SDL2: the audio callback copies from the looping ring at its read
// position and counts the bytes it has handed over.

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/audio.h"
#include "platform/sdl2/audio_start.h"

namespace vorlane::platform {
namespace {

class Sdl2AudioDevice : public AudioDevice {
public:
    // A failed Open may leave the subsystem started but no device, or neither, so each is released
    // only if it was taken, the device before the subsystem.
    ~Sdl2AudioDevice() override {
        if (device != 0) {
            SDL_CloseAudioDevice(device);
        }
        if (subsystemStarted) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    bool Open(int rate) {
        // Recorded at once, so that the destructor quits the subsystem even when opening the
        // device then fails.
        subsystemStarted = StartSdlAudio();
        if (!subsystemStarted) {
            return false;
        }
        SDL_AudioSpec wanted{};
        wanted.freq = rate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        // Frames per callback buffer: 1024 stereo 16-bit frames, so each callback asks for 4096
        // bytes.
        wanted.samples = 1024;
        wanted.callback = &Sdl2AudioDevice::Callback;
        // The callback reaches this object through userdata, so the device has to be closed before
        // the object goes, which the destructor does.
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // No changes allowed: SDL converts whatever the card wants from exactly this format.
        device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device == 0) {
            return false;
        }
        // Unpaused at once; until PlayLoop gives a ring, Fill writes silence.
        SDL_PauseAudioDevice(device, 0);
        return true;
    }

    void PlayLoop(std::span<const std::int16_t> frames) override {
        // The lock keeps the callback from running between the stores, so it never sees a new ring
        // with an old offset. Only the pointer is kept, so the caller's frames must stay alive
        // until Reset or the next PlayLoop.
        SDL_LockAudioDevice(device);
        ring = reinterpret_cast<const std::uint8_t*>(frames.data());
        ringBytes = frames.size_bytes();
        readOffset = 0;
        bytesPlayed.store(0);
        SDL_UnlockAudioDevice(device);
    }

    // Bytes handed to SDL since the last PlayLoop or Reset; four bytes make one stereo 16-bit
    // frame.
    std::uint64_t BytesPlayed() override { return bytesPlayed.load(); }

    void Reset() override {
        SDL_LockAudioDevice(device);
        ring = nullptr;
        ringBytes = 0;
        readOffset = 0;
        bytesPlayed.store(0);
        SDL_UnlockAudioDevice(device);
    }

private:
    static void SDLCALL Callback(void* userdata, Uint8* stream, int length) {
        static_cast<Sdl2AudioDevice*>(userdata)->Fill(stream, static_cast<std::size_t>(length));
    }

    // Runs on SDL's audio thread with the device locked.
    void Fill(std::uint8_t* stream, std::size_t length) {
        if (ring == nullptr || ringBytes == 0) {
            // Silence is written but not added to bytesPlayed.
            std::memset(stream, 0, length);
            return;
        }
        std::size_t done = 0;
        while (done < length) {
            // Copies up to the ring's end, then wraps: with ringBytes 6000 at offset 5000, a
            // 4096-byte request takes 1000 bytes, then 3096 from the start, leaving the offset at
            // 3096.
            const std::size_t n = std::min(length - done, ringBytes - readOffset);
            std::memcpy(stream + done, ring + readOffset, n);
            done += n;
            readOffset = (readOffset + n) % ringBytes;
        }
        // Counts the whole request, even when a ring shorter than the buffer wrapped several times
        // to fill it.
        bytesPlayed.fetch_add(length);
    }

    SDL_AudioDeviceID device = 0;
    bool subsystemStarted = false;
    const std::uint8_t* ring = nullptr;
    std::size_t ringBytes = 0;
    std::size_t readOffset = 0;
    // Atomic because BytesPlayed reads it without taking the device lock while the audio thread
    // adds to it.
    std::atomic<std::uint64_t> bytesPlayed{0};
};

}  // namespace

// Null when the audio subsystem or the device cannot be opened; the half-built object is
// destroyed, which releases whatever Open had taken.
std::unique_ptr<AudioDevice> OpenSdl2AudioDevice(int rate) {
    auto device = std::make_unique<Sdl2AudioDevice>();
    if (!device->Open(rate)) {
        return nullptr;
    }
    return device;
}

}  // namespace vorlane::platform
