#include "platform/audio.h"

#include <mutex>
#include <string>

#include "platform/run_options.h"
#include "platform/wav_writer.h"

namespace vorlane::platform {
namespace {

std::string recordingError;  // why the last recording could not be written; empty if it could

std::string CannotWrite(const std::string& path) { return "cannot write " + path; }

// Wraps a device and writes every byte it has played to a WAV file. What was played is copied out
// of the ring whenever the position is asked for: the mixing thread asks before it rewrites the
// blocks behind the position, so the copy always sees them as they were played.
class RecordingAudioDevice : public AudioDevice {
public:
    explicit RecordingAudioDevice(std::unique_ptr<AudioDevice> inner) : inner(std::move(inner)) {}

    ~RecordingAudioDevice() override {
        std::lock_guard lock(mutex);
        CatchUp(inner->BytesPlayed());
        if (!wav.Close()) recordingError = CannotWrite(path);
    }

    bool Open(const std::string& newPath, int rate) {
        path = newPath;
        return wav.Open(path, rate);
    }

    void PlayLoop(std::span<const std::int16_t> frames) override {
        std::lock_guard lock(mutex);
        CatchUp(inner->BytesPlayed());
        ring = frames;
        recorded = 0;
        inner->PlayLoop(frames);
    }

    std::uint64_t BytesPlayed() override {
        std::lock_guard lock(mutex);
        const std::uint64_t played = inner->BytesPlayed();
        CatchUp(played);
        return played;
    }

    void Reset() override {
        std::lock_guard lock(mutex);
        CatchUp(inner->BytesPlayed());
        inner->Reset();
        ring = {};
        recorded = 0;
    }

private:
    // Writes the whole frames between what is recorded and what is played, looping the ring.
    void CatchUp(std::uint64_t played) {
        if (ring.empty()) {
            return;
        }
        const std::uint64_t ringValues = ring.size();
        std::uint64_t target = played / 4 * 2;  // values of whole frames
        while (recorded < target) {
            const std::uint64_t at = recorded % ringValues;
            const std::uint64_t n = std::min(target - recorded, ringValues - at);
            wav.Write(ring.subspan(at, n));
            recorded += n;
        }
    }

    std::unique_ptr<AudioDevice> inner;
    std::mutex mutex;
    std::string path;
    WavWriter wav;
    std::span<const std::int16_t> ring;
    std::uint64_t recorded = 0;  // values (two per frame) written since PlayLoop
};

std::unique_ptr<AudioDevice> OpenBackend(int rate) {
    switch (CurrentRunOptions().backend) {
        case Backend::Sdl2:
            return OpenSdl2AudioDevice(rate);
        case Backend::Headless:
            break;
    }
    return OpenHeadlessAudioDevice(rate);
}

}  // namespace

std::unique_ptr<AudioDevice> OpenAudioDevice(int rate) {
    auto device = OpenBackend(rate);
    const std::string& path = CurrentRunOptions().recordAudioPath;
    if (path.empty()) {
        return device;
    }
    recordingError.clear();
    if (device == nullptr) {
        device = OpenHeadlessAudioDevice(rate);
    }
    auto recording = std::make_unique<RecordingAudioDevice>(std::move(device));
    if (!recording->Open(path, rate)) {
        recordingError = CannotWrite(path);
        return nullptr;
    }
    return recording;
}

bool FinishAudioRecording(std::string& error) {
    if (recordingError.empty()) {
        return true;
    }
    error = std::move(recordingError);
    recordingError.clear();
    return false;
}

}  // namespace vorlane::platform
