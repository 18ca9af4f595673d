#include "audio/output.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "audio/module_source.h"
#include "music/mixer.h"
#include "platform/audio.h"
#include "platform/thread.h"

namespace vorlane {

std::int32_t mixRate = 0;
std::int32_t blockLength = 0;
std::int32_t ringLength = 0;
Song* currentSong = nullptr;
std::int32_t blockIndex = 0;

std::atomic<bool> stopRequested{false};
std::atomic<bool> mixingBusy{false};
std::atomic<bool> threadFinished{true};
std::atomic<int> mixingWaiters{0};

namespace {

constexpr auto pollInterval = std::chrono::milliseconds(5);

// What the output holds beyond plain numbers. At process exit it ends a thread that still runs,
// before the device and buffers it uses go away.
struct OutputResources {
    std::unique_ptr<platform::AudioDevice> device;
    std::unique_ptr<Engine> engine;
    std::vector<std::int16_t> ring;  // ringLength frames, left then right
    std::thread mixThread;

    ~OutputResources() {
        stopRequested = true;
        if (mixThread.joinable()) {
            mixThread.join();
        }
        currentSong = nullptr;
    }
};

OutputResources output;

bool HooksInstalled() {
    return fileCallbacks.open != nullptr && fileCallbacks.close != nullptr &&
           fileCallbacks.read != nullptr && fileCallbacks.seek != nullptr &&
           fileCallbacks.tell != nullptr;
}

std::int32_t BlockCount() { return ringLength / blockLength; }

}  // namespace

void WaitWhileMixing() {
    mixingWaiters.fetch_add(1);
    while (mixingBusy) {
        std::this_thread::yield();
    }
    mixingWaiters.fetch_sub(1);
}

int ConfigureOutput(std::int32_t rate) {
    if (!IsSupportedRate(rate) || output.mixThread.joinable()) {
        return 0;
    }
    output.engine = std::make_unique<Engine>(rate);
    mixRate = rate;
    blockLength = output.engine->blockLength;
    ringLength = ringMilliseconds / blockMilliseconds * blockLength * 2;
    return 1;
}

int OpenOutput(std::int32_t rate) {
    if (!HooksInstalled() || !IsSupportedRate(rate)) {
        return 0;
    }
    CloseOutput();
    output.device = platform::OpenAudioDevice(rate);
    if (output.device == nullptr) {
        return 0;
    }
    return ConfigureOutput(rate);
}

bool OutputIsOpen() { return output.device != nullptr; }

void CloseOutput() {
    // A thread still asking the device for its position must end before the device goes.
    EndRender();
    output.device.reset();
}

Engine* OutputEngine() { return output.engine.get(); }

int BeginRender(Song* song) {
    if (song == nullptr || output.engine == nullptr || output.mixThread.joinable()) {
        return 0;
    }
    output.engine->Start(*song);
    currentSong = song;
    output.ring.assign(static_cast<std::size_t>(ringLength) * 2, 0);
    blockIndex = 0;
    return 1;
}

void EndRender() {
    stopRequested = true;
    WaitWhileMixing();
    // Joining waits for the thread's real end, even when it has not yet begun to run.
    if (output.mixThread.joinable()) {
        output.mixThread.join();
    }
    // The device must stop looping the ring before the ring is released or replaced.
    if (output.device != nullptr) {
        output.device->Reset();
    }
    output.ring = {};
    currentSong = nullptr;
    if (output.engine != nullptr) {
        output.engine->Stop();
    }
}

void FillBlock() {
    const auto values = static_cast<std::size_t>(blockLength) * 2;
    const auto block = std::span<std::int16_t>(output.ring).subspan(static_cast<std::size_t>(blockIndex) * values, values);
    output.engine->Render(block);
    blockIndex = blockIndex + 1 == BlockCount() ? 0 : blockIndex + 1;
}

int RefillBehind(std::uint64_t bytesPlayed) {
    if (currentSong == nullptr) {
        return 0;
    }
    const std::int32_t blocks = BlockCount();
    const auto framesIntoRing = static_cast<std::int32_t>(bytesPlayed / 4 % static_cast<std::uint64_t>(ringLength));
    const std::int32_t playBlock = framesIntoRing / blockLength;
    const std::int32_t lastFill = playBlock == 0 ? blocks - 1 : playBlock - 1;
    int rendered = 0;
    // The plain comparison covers the case without a wrap; with the device in block 1 the second
    // clause lets the ring's end be finished and wrapped to block 0.
    while (blockIndex != playBlock &&
           (blockIndex <= lastFill || (lastFill == 0 && blockIndex != 1))) {
        mixingBusy = true;
        FillBlock();
        mixingBusy = false;
        ++rendered;
    }
    return rendered;
}

void MixThreadMain() {
    threadFinished = false;
    while (!stopRequested) {
        RefillBehind(output.device->BytesPlayed());
        std::this_thread::sleep_for(pollInterval);
    }
    threadFinished = true;
}

int StartPlayback(Song* song) {
    if (song == nullptr || output.device == nullptr) {
        return 0;
    }
    StopPlayback(song);
    BeginRender(song);
    do {
        FillBlock();
    } while (blockIndex != 0);
    output.device->PlayLoop(output.ring);
    stopRequested = false;
    // Cleared before the thread exists, so that a stop straight after this start still waits.
    threadFinished = false;
    output.mixThread = platform::StartHighPriorityThread(&MixThreadMain);
    return 1;
}

int StopPlayback(Song* song) {
    if (song == nullptr) {
        return 0;
    }
    EndRender();
    return 1;
}

std::span<const std::int16_t> RingBlock(std::int32_t block) {
    if (output.ring.empty() || block < 0 || block >= BlockCount()) {
        return {};
    }
    return std::span<const std::int16_t>(output.ring).subspan(
        static_cast<std::size_t>(block) * blockLength * 2, static_cast<std::size_t>(blockLength) * 2);
}

std::span<const float> LastMixBlock() {
    if (output.engine == nullptr) {
        return {};
    }
    return output.engine->mixBlock;
}

}  // namespace vorlane
