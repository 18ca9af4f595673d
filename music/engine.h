#pragma once
// The engine: plays one song at a time into the caller's buffers. It holds everything a player keeps
// while playing (output settings, channels, voices, the float mix block, tempo, tick and block
// bookkeeping, the position); two engines share nothing, so songs can play at once on as many threads.
//
// The members below the methods are the engine's working state under the names the replay uses; the
// replay's functions read and write them. Callers use the methods.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "music/channel.h"
#include "music/mixer.h"
#include "music/song.h"
#include "music/song_end_watch.h"
#include "music/tick_trace.h"
#include "music/voice.h"

namespace vorlane {

inline constexpr std::int32_t blockMilliseconds = 20;
// Rates outside this range give no sensible block or tick length and are refused.
inline constexpr std::int32_t minMixRate = 1000;
inline constexpr std::int32_t maxMixRate = 192000;
// The tempo taken for a BPM below 1, which has no finite tick length.
inline constexpr std::int32_t fallbackBpm = 125;

bool IsSupportedRate(std::int32_t rate);

// 20 ms of frames at rate, rounded up to a multiple of 4: the unit the engine renders in.
std::int32_t BlockLengthFor(std::int32_t rate);

// How the engine plays: AsDefined is the intro's engine, exactly as it was verified (the intro's own
// track always plays so); Tracker plays other people's modules the way their trackers do.
enum class PlayMode { AsDefined, Tracker };

struct SongPosition {
    std::int32_t order = 0;
    std::int32_t pattern = 0;  // the pattern number the order table names there
    std::int32_t row = 0;
    std::int32_t tick = 0;
};

class Engine {
public:
    // rate must satisfy IsSupportedRate; a rate outside the range is taken as the nearest end.
    explicit Engine(std::int32_t rate, PlayMode mode = PlayMode::AsDefined);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    virtual ~Engine();

    // Plays song from its first order with its defaults: tempo, speed, global volume, fresh channels.
    // The song must outlive its play (until Stop, the next Start or the engine's end).
    void Start(const Song& song);
    // Forgets the song; every voice falls silent. Rendering then gives silence.
    void Stop();
    const Song* CurrentSong() const { return song; }

    // Fills the whole buffer with interleaved stereo frames (left first) and returns their number;
    // silence, and 0, without a song. Any split of a run of calls gives the same frames.
    std::size_t Render(std::span<std::int16_t> frames);
    // The same frames before their conversion: floats with full scale at 32767.
    std::size_t RenderFloat(std::span<float> frames);

    // Where the replay stands after the last tick run: the row being played and that tick. The
    // engine renders whole blocks, so this runs up to one block (20 ms) ahead of FramesRendered.
    SongPosition Position() const;
    // Frames handed out by Render and RenderFloat since Start.
    std::int64_t FramesRendered() const { return framesHandedOut; }
    // Once the song has come back to a row it played before (or wrapped round from its last order):
    // the frame where that row begins. Empty before; like Position, it runs up to a block ahead.
    std::optional<std::int64_t> SongEndFrame() const;
    // Restarts the song (as Start does) at the first row of order; false with nothing changed when
    // there is no song or order lies outside it.
    bool SeekToOrder(std::int32_t order);

    // Tells observer (null for none) the state of every channel after each tick from now on; the
    // observer must outlive its watch.
    void SetTickObserver(TickObserver* observer) { tickObserver = observer; }

    // Sets bpm and samplesPerTick (mixRate x 5 / (2 x bpm), at least 1). A BPM below 1 is taken as
    // fallbackBpm.
    void SetTempo(std::int32_t bpmValue);
    // Renders the next block (blockLength frames) into the float mix block; the tick handler runs at
    // every tick boundary inside it.
    void RenderBlock();
    // Runs one tick without mixing: the tick handler, then the song-end watch. Returns the tick's
    // length in frames.
    std::int32_t RunTick();

    PlayMode mode = PlayMode::AsDefined;

    // Output settings.
    std::int32_t mixRate = 0;      // frames per second
    std::int32_t blockLength = 0;  // frames per block
    RampSettings ramp;

    // Playback state.
    const Song* song = nullptr;
    std::int32_t samplesToNextTick = 0;
    std::int32_t samplesPerTick = 0;
    std::int32_t globalVolume = 0;
    std::uint8_t globalVolumeSlideMemory = 0;
    std::int32_t tick = 0;
    std::int32_t speed = 0;
    std::int32_t bpm = 0;
    std::int32_t row = 0;
    std::int32_t order = 0;
    std::int32_t patternDelay = 0;
    std::int32_t nextRow = 0;    // -1 for none
    std::int32_t nextOrder = 0;  // -1 for none

    // Pattern channel i drives voices[i]; only the first Song::channelCount channels are used.
    std::array<Channel, maxChannels> channels{};
    std::array<Voice, voiceCount> voices{};
    // The block being handed out: 2 x blockLength values, left then right.
    std::vector<float> mixBlock;

    // Tracker mode: the gain of the whole mix (part of every voice's gains); the fade-out voices
    // sounding, by index, and the spare voice the next hand-off tries first.
    float masterGain = 1.0f;
    std::array<std::uint8_t, voiceCount - mixedVoiceCount> fadingVoices{};
    std::int32_t fadingCount = 0;
    std::int32_t nextFadeVoice = mixedVoiceCount;

private:
    // Clears the first count channel records and wires channel i to voice i.
    void ResetChannels(int count);
    template <typename Value, typename Copy>
    std::size_t HandOut(std::span<Value> frames, Copy copy);

    SongEndWatch songEnd;
    std::int32_t tickRun = 0;           // the tick the last RunTick ran
    TickObserver* tickObserver = nullptr;
    std::int64_t tickFrame = 0;         // where the next tick begins
    std::int32_t blockFramesUsed = 0;  // frames of mixBlock already handed out
    std::int64_t framesHandedOut = 0;
};

// Frames from the start of song to where it first comes back (SongEndFrame), at rate, played in mode;
// empty when that lies beyond maxFrames. Ticks only, nothing is mixed.
std::optional<std::int64_t> FramesToSongEnd(const Song& song, std::int32_t rate, std::int64_t maxFrames,
                                            PlayMode mode = PlayMode::AsDefined);

}  // namespace vorlane
