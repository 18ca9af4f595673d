/*
 * Plays one song per engine: Start resets tempo, position, channels and the song-end watch from
 * the song, RenderBlock fills the float mix block one tick at a time, and HandOut passes that
 * block to Render or RenderFloat in whatever piece sizes callers ask for. Ticks run only through
 * RunTick, which calls the song's tick handler, feeds the song-end watch and the tick observer,
 * and moves tickFrame on. The frames left of the current tick (samplesToNextTick) and of the
 * current block (blockFramesUsed) carry over between calls. FramesToSongEnd runs RunTick alone,
 * without mixing, to measure a song.
 */
#include "music/engine.h"

#include <algorithm>

#include "music/extended_effects.h"
#include "music/fade_voices.h"
#include "music/headroom.h"
#include "music/replay_position.h"

namespace vorlane {

bool IsSupportedRate(std::int32_t rate) { return rate >= minMixRate && rate <= maxMixRate; }

// Example: at 44100, 882 frames plus 3 is 885, masked down to 884, the next multiple of 4; at
// 48000, 960 stays 960.
std::int32_t BlockLengthFor(std::int32_t rate) { return (rate * blockMilliseconds / 1000 + 3) & ~3; }

// blockFramesUsed starts at blockLength so that the first hand-out renders a fresh block instead
// of handing out the zeroed one.
Engine::Engine(std::int32_t rate, PlayMode playMode)
    : mode(playMode),
      mixRate(std::clamp(rate, minMixRate, maxMixRate)),
      blockLength(BlockLengthFor(mixRate)),
      ramp(RampFor(mixRate)),
      mixBlock(static_cast<std::size_t>(blockLength) * 2, 0.0f),
      blockFramesUsed(blockLength) {
    for (int i = 0; i < voiceCount; ++i) {
        voices[i].index = i;
        voices[i].step = 1;
    }
}

Engine::~Engine() = default;

void Engine::ResetChannels(int count) {
    // Only the first count records are cleared; channels past them keep whatever they held.
    const int used = std::clamp(count, 0, maxChannels);
    for (int i = 0; i < used; ++i) {
        channels[i] = Channel{};
        channels[i].voice = &voices[i];
        channels[i].index = i;
    }
}

void Engine::SetTempo(std::int32_t bpmValue) {
    if (bpmValue < 1) {
        bpmValue = fallbackBpm;
    }
    // Example: at 44100 and 125 BPM a tick lasts 20 ms, 882 frames.
    bpm = bpmValue;
    // Double arithmetic over the two constants held as floats: this keeps the result equal to the
    // integer quotient mixRate x 5 / (2 x bpm) for every rate up to 96000 and every BPM.
    const double framesPerTick =
        1000.0 / (bpm * static_cast<double>(0.4f)) * mixRate * static_cast<double>(0.001f);
    // A tick of 0 frames would make the block fill call the tick handler for ever.
    samplesPerTick = framesPerTick < 1.0 ? 1 : static_cast<std::int32_t>(framesPerTick);
}

void Engine::Start(const Song& played) {
    song = &played;
    globalVolume = played.defaultGlobalVolume;
    globalVolumeSlideMemory = 0;
    // -1 means no jump is pending.
    nextOrder = -1;
    nextRow = -1;
    speed = played.defaultSpeed;
    row = 0;
    order = 0;
    // 0 makes the first RenderBlock run tick 0 before it mixes any frame.
    samplesToNextTick = 0;
    tick = 0;
    patternDelay = 0;
    SetTempo(played.defaultBpm);
    ResetChannels(played.channelCount);
    songEnd.Reset(played);
    tickFrame = 0;
    tickRun = 0;
    blockFramesUsed = blockLength;
    framesHandedOut = 0;
    // Only tracker mode sets the headroom gain and clears the fade-out voices; AsDefined keeps
    // masterGain as it was.
    if (mode == PlayMode::Tracker) {
        masterGain = HeadroomGain(played.channelCount);
        ClearFadeVoices(*this);
    }
}

void Engine::Stop() {
    song = nullptr;
    // The song may be released from here on: no voice may still point into its samples.
    for (Voice& voice : voices) {
        voice.sample = nullptr;
    }
    blockFramesUsed = blockLength;
}

bool Engine::SeekToOrder(std::int32_t target) {
    if (song == nullptr || target < 0 || target >= PlayedSongLength(*song)) {
        return false;
    }
    // The reference is taken before Stop, which clears song; Start then resets position and the
    // song-end watch before the target order is set.
    const Song& played = *song;
    Stop();
    Start(played);
    order = target;
    nextOrder = target;
    nextRow = 0;
    return true;
}

std::int32_t Engine::RunTick() {
    // The tick counter as it stands before the tick handler runs; Position reports it.
    tickRun = tick;
    // Rows an E6x loop repeats are the song going on, not coming back.
    const bool watched = tick == 0 && !songEnd.Ended() && !PatternLoopRepeats(*this);
    if (song->tickHandler != nullptr) {
        song->tickHandler(*this);
    }
    // The watch is asked with the order and row as the handler left them, and the end is marked at
    // tickFrame, which is still this tick's first frame.
    if (watched && songEnd.ComesBack(*song, order, row)) {
        songEnd.MarkEnd(tickFrame);
    }
    if (tickObserver != nullptr) {
        ReportTick(*this, tickRun, *tickObserver);
    }
    // A tick handler that leaves no tick length must not stall the block.
    const std::int32_t length = std::max(samplesPerTick, 1);
    tickFrame += length;
    return length;
}

void Engine::RenderBlock() {
    float* frames = mixBlock.data();
    std::fill(mixBlock.begin(), mixBlock.end(), 0.0f);
    std::int32_t done = 0;
    // Example: blockLength 884, 882 frames per tick, left 0: a tick runs and 882 frames mix,
    // another tick runs and 2 frames mix, and 880 carry into the next block.
    std::int32_t left = samplesToNextTick;
    while (done < blockLength) {
        if (left <= 0) {
            left = RunTick();
        }
        const std::int32_t n = std::min(left, blockLength - done);
        float* segment = frames + static_cast<std::ptrdiff_t>(done) * 2;
        if (mode == PlayMode::Tracker) {
            // Tracker mode also mixes the fading voices and returns how many of them still sound.
            fadingCount = MixTrackerVoices(voices.data(), fadingVoices.data(), fadingCount, ramp, segment, n);
        } else {
            MixVoices(voices.data(), ramp, segment, n);
        }
        done += n;
        left -= n;
    }
    samplesToNextTick = left;
    blockFramesUsed = 0;
}

template <typename Value, typename Copy>
std::size_t Engine::HandOut(std::span<Value> frames, Copy copy) {
    if (song == nullptr) {
        std::fill(frames.begin(), frames.end(), Value{});
        return 0;
    }
    // Two values per frame, so total counts stereo frames.
    const std::size_t total = frames.size() / 2;
    std::size_t done = 0;
    while (done < total) {
        // A block is rendered only once every frame of the last one has been copied out.
        if (blockFramesUsed == blockLength) {
            RenderBlock();
        }
        const auto n = std::min<std::size_t>(total - done, static_cast<std::size_t>(blockLength - blockFramesUsed));
        copy(frames.data() + done * 2, mixBlock.data() + static_cast<std::ptrdiff_t>(blockFramesUsed) * 2,
             static_cast<std::int32_t>(n));
        blockFramesUsed += static_cast<std::int32_t>(n);
        done += n;
    }
    framesHandedOut += static_cast<std::int64_t>(total);
    return total;
}

std::size_t Engine::Render(std::span<std::int16_t> frames) {
    return HandOut(frames, [](std::int16_t* to, const float* from, std::int32_t n) { ConvertToPcm16(to, from, n); });
}

std::size_t Engine::RenderFloat(std::span<float> frames) {
    return HandOut(frames, [](float* to, const float* from, std::int32_t n) { std::copy_n(from, 2 * n, to); });
}

SongPosition Engine::Position() const {
    SongPosition position;
    position.order = order;
    position.row = row;
    position.tick = tickRun;
    // An order outside the table leaves pattern at 0.
    if (song != nullptr && order >= 0 && order < orderTableSize) {
        position.pattern = song->orderTable[static_cast<std::size_t>(order)];
    }
    return position;
}

std::optional<std::int64_t> Engine::SongEndFrame() const { return songEnd.EndFrame(); }

std::optional<std::int64_t> FramesToSongEnd(const Song& song, std::int32_t rate, std::int64_t maxFrames,
                                            PlayMode mode) {
    Engine engine(rate, mode);
    engine.Start(song);
    std::int64_t frames = 0;
    // The loop may run one tick past maxFrames; an end marked in that tick can still lie beyond
    // it, so it is checked again below.
    while (!engine.SongEndFrame() && frames <= maxFrames) {
        frames += engine.RunTick();
    }
    const std::optional<std::int64_t> end = engine.SongEndFrame();
    if (!end || *end > maxFrames) {
        return std::nullopt;
    }
    return end;
}

}  // namespace vorlane
