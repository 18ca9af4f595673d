#pragma once
// Audio output: the ring of 16-bit stereo frames the sound device loops, the tempo rule, block
// rendering (ticks placed exactly at frames) and the mixing thread that keeps the ring filled.

#include <atomic>
#include <cstdint>
#include <span>

#include "music/song.h"

namespace vorlane {

inline constexpr std::int32_t ringMilliseconds = 1000;
inline constexpr std::int32_t blockMilliseconds = 20;
// Rates outside this range give no sensible block or tick length and are refused.
inline constexpr std::int32_t minMixRate = 1000;
inline constexpr std::int32_t maxMixRate = 192000;
// The tempo taken for a BPM below 1, which has no finite tick length.
inline constexpr std::int32_t fallbackBpm = 125;

// Output settings, fixed by OpenOutput (or ConfigureOutput). Lengths count frames.
extern std::int32_t mixRate;      // frames per second
extern std::int32_t blockLength;  // 20 ms of frames rounded up to a multiple of 4
extern std::int32_t ringLength;   // (ringMilliseconds / 20) x blockLength x 2: always 100 blocks

// Playback state, set up by StartPlayback (or BeginRender).
extern Song* currentSong;
extern std::int32_t blockIndex;  // the next block to render

// The start and stop handshake; each flag has one writer.
extern std::atomic<bool> stopRequested;   // main thread: the mixing thread is to end
extern std::atomic<bool> mixingBusy;      // mixing thread: set while it renders a block
extern std::atomic<bool> threadFinished;  // mixing thread: set when it ends (and before any exists)

// Opens the sound device for 16-bit stereo at rate frames/s and fixes the block, ring and ramp
// sizes; resets all voices. 0 with nothing changed when a module hook is missing or the rate is
// out of range; 0 when the device cannot be opened (the earlier device is closed by then).
int OpenOutput(std::int32_t rate);

// Resets and closes the device, ending playback first if it still runs.
void CloseOutput();

// Whether a device is open.
bool OutputIsOpen();

// Stops whatever plays, resets the song's playback state and its channels, renders the whole
// ring, hands it to the device and starts the mixing thread. 1, or 0 for a null song.
int StartPlayback(Song* song);

// Ends the mixing thread (waiting for its real end), resets the device, silences every voice and
// releases the ring and mix buffer. 1, or 0 for a null song; any non-null song stops whatever is
// playing.
int StopPlayback(Song* song);

// Sets Song::bpm and Song::samplesPerTick (mixRate x 5 / (2 x bpm), at least 1). A BPM below 1
// is taken as fallbackBpm.
void SetTempo(Song& song, std::int32_t bpm);

// Renders block blockIndex of currentSong into the ring and moves blockIndex on, wrapping.
void FillBlock();

// The mixing thread's body: polls the device every 5 ms and renders the blocks behind the one it
// plays, until stopRequested.
void MixThreadMain();

// The refill rule: renders every block from blockIndex up to the one just behind the block the
// device is in after bytesPlayed bytes, never that block itself. Returns the blocks rendered.
int RefillBehind(std::uint64_t bytesPlayed);

// Offline rendering without a device or thread (xmrender, tests): ConfigureOutput fixes the sizes
// like OpenOutput; BeginRender sets up the song, ring and mix buffer like StartPlayback but renders
// nothing (0 for a null song, an unconfigured output or while the mixing thread runs); EndRender
// ends whatever plays, as StopPlayback does, and releases them.
int ConfigureOutput(std::int32_t rate);
int BeginRender(Song* song);
void EndRender();

// Block b of the ring as 2 x blockLength interleaved values (left first); empty without a ring.
std::span<const std::int16_t> RingBlock(std::int32_t block);

// Block b of the float mix buffer, 2 x blockLength values; empty without one.
std::span<const float> MixBlock(std::int32_t block);

}  // namespace vorlane
