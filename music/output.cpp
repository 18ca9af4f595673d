#include "music/output.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "music/channel.h"
#include "music/mixer.h"
#include "music/module_source.h"
#include "music/voice.h"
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

namespace {

constexpr auto pollInterval = std::chrono::milliseconds(5);
constexpr std::size_t mixAlignment = 16;

// What the output holds beyond plain numbers. At process exit it ends a thread that still runs,
// before the device and buffers it uses go away.
struct OutputResources {
    std::unique_ptr<platform::AudioDevice> device;
    std::vector<std::int16_t> ring;          // ringLength frames, left then right
    std::unique_ptr<std::byte[]> mixMemory;  // holds the mix buffer at a 16-byte boundary
    float* mixBuffer = nullptr;              // ringLength frames, left then right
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

int ConfigureOutput(std::int32_t rate) {
    if (rate < minMixRate || rate > maxMixRate) {
        return 0;
    }
    mixRate = rate;
    blockLength = (mixRate * blockMilliseconds / 1000 + 3) & ~3;
    ringLength = ringMilliseconds / blockMilliseconds * blockLength * 2;
    ConfigureRamp(mixRate);
    ResetVoices();
    return 1;
}

int OpenOutput(std::int32_t rate) {
    if (!HooksInstalled() || rate < minMixRate || rate > maxMixRate) {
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

void SetTempo(Song& song, std::int32_t bpm) {
    if (bpm < 1) {
        bpm = fallbackBpm;
    }
    song.bpm = bpm;
    // Double arithmetic over the two constants held as floats: this keeps the result equal to the
    // integer quotient mixRate x 5 / (2 x bpm) for every rate up to 96000 and every BPM.
    const double framesPerTick =
        1000.0 / (bpm * static_cast<double>(0.4f)) * mixRate * static_cast<double>(0.001f);
    // A tick of 0 frames would make the block fill call the tick handler for ever.
    song.samplesPerTick = framesPerTick < 1.0 ? 1 : static_cast<std::int32_t>(framesPerTick);
}

int BeginRender(Song* song) {
    if (song == nullptr || blockLength == 0 || output.mixThread.joinable()) {
        return 0;
    }
    song->globalVolume = song->defaultGlobalVolume;
    song->nextOrder = -1;
    song->nextRow = -1;
    song->speed = song->defaultSpeed;
    song->row = 0;
    song->order = 0;
    song->samplesToNextTick = 0;
    song->tick = 0;
    song->patternDelay = 0;
    SetTempo(*song, song->defaultBpm);
    ResetChannels(song->channelCount);
    currentSong = song;

    output.ring.assign(static_cast<std::size_t>(ringLength) * 2, 0);
    const std::size_t mixBytes = static_cast<std::size_t>(ringLength) * 2 * sizeof(float);
    std::size_t space = mixBytes + mixAlignment;
    output.mixMemory.reset(new std::byte[space]());
    void* start = output.mixMemory.get();
    output.mixBuffer = static_cast<float*>(std::align(mixAlignment, mixBytes, start, space));
    blockIndex = 0;
    return 1;
}

void EndRender() {
    stopRequested = true;
    while (mixingBusy) {
        std::this_thread::yield();
    }
    // Joining waits for the thread's real end, even when it has not yet begun to run.
    if (output.mixThread.joinable()) {
        output.mixThread.join();
    }
    // The device must stop looping the ring before the ring is released or replaced.
    if (output.device != nullptr) {
        output.device->Reset();
    }
    output.mixBuffer = nullptr;
    output.mixMemory.reset();
    output.ring = {};
    currentSong = nullptr;
    // The song may be released from here on: no voice may still point into its samples.
    for (Voice& voice : voices) {
        voice.sample = nullptr;
    }
}

void FillBlock() {
    Song& song = *currentSong;
    float* frames = output.mixBuffer + static_cast<std::ptrdiff_t>(blockIndex) * blockLength * 2;
    std::fill_n(frames, blockLength * 2, 0.0f);
    std::int32_t done = 0;
    std::int32_t left = song.samplesToNextTick;
    while (done < blockLength) {
        if (left <= 0) {
            if (song.tickHandler != nullptr) {
                song.tickHandler(song);
            }
            // A tick handler that leaves no tick length must not stall the block.
            left = std::max(song.samplesPerTick, 1);
        }
        const std::int32_t n = std::min(left, blockLength - done);
        MixVoices(frames + static_cast<std::ptrdiff_t>(done) * 2, n);
        done += n;
        left -= n;
    }
    song.samplesToNextTick = left;
    ConvertToPcm16(output.ring.data() + static_cast<std::ptrdiff_t>(blockIndex) * blockLength * 2,
                   frames, blockLength);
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

std::span<const float> MixBlock(std::int32_t block) {
    if (output.mixBuffer == nullptr || block < 0 || block >= BlockCount()) {
        return {};
    }
    return {output.mixBuffer + static_cast<std::ptrdiff_t>(block) * blockLength * 2,
            static_cast<std::size_t>(blockLength) * 2};
}

}  // namespace vorlane
