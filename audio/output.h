#pragma once
// Audio output: the ring of 16-bit stereo frames the sound device loops, filled block by block by
// one engine from the mixing thread. The intro's music plays through it.

#include <atomic>
#include <cstdint>
#include <span>

#include "music/engine.h"
#include "music/song.h"

namespace vorlane {

inline constexpr std::int32_t ringMilliseconds = 1000;

// Output settings, fixed by OpenOutput (or ConfigureOutput). Lengths count frames.
extern std::int32_t mixRate;      // frames per second
extern std::int32_t blockLength;  // the engine's block: 20 ms of frames rounded up to a multiple of 4
extern std::int32_t ringLength;   // (ringMilliseconds / 20) x blockLength x 2: always 100 blocks

// Playback state, set up by StartPlayback (or BeginRender).
extern Song* currentSong;
extern std::int32_t blockIndex;  // the next block to render

// The start and stop handshake; each flag has one writer.
extern std::atomic<bool> stopRequested;   // main thread: the mixing thread is to end
extern std::atomic<bool> mixingBusy;      // mixing thread: set while it renders a block
extern std::atomic<bool> threadFinished;  // mixing thread: set when it ends (and before any exists)

// Spins while mixingBusy is set: a stop or a song's release waits here for the block being rendered.
void WaitWhileMixing();
// How many threads wait in WaitWhileMixing now; lets a test see a stop arrive during a block.
extern std::atomic<int> mixingWaiters;

// Opens the sound device for 16-bit stereo at rate frames/s, makes the engine for that rate and
// fixes the block and ring sizes. 0 with nothing changed when a module hook is missing or the rate is
// out of range; 0 when the device cannot be opened (the earlier device is closed by then).
int OpenOutput(std::int32_t rate);

// Resets and closes the device, ending playback first if it still runs.
void CloseOutput();

// Whether a device is open.
bool OutputIsOpen();

// Stops whatever plays, starts the song in the engine, renders the whole ring, hands it to the
// device and starts the mixing thread. 1, or 0 for a null song.
int StartPlayback(Song* song);

// Ends the mixing thread (waiting for its real end), resets the device, silences every voice,
// releases the ring and stops the engine. 1, or 0 for a null song; any non-null song stops whatever is
// playing.
int StopPlayback(Song* song);

// The engine the output plays through; null before the output is opened or configured.
Engine* OutputEngine();

// Renders block blockIndex of currentSong into the ring and moves blockIndex on, wrapping.
void FillBlock();

// The mixing thread's body: polls the device every 5 ms and renders the blocks behind the one it
// plays, until stopRequested.
void MixThreadMain();

// The refill rule: renders every block from blockIndex up to the one just behind the block the
// device is in after bytesPlayed bytes, never that block itself. Returns the blocks rendered.
int RefillBehind(std::uint64_t bytesPlayed);

// The ring without a device or thread (tests of the ring): ConfigureOutput makes the engine and
// fixes the sizes like OpenOutput; BeginRender starts the song and sets up the ring like
// StartPlayback but renders nothing (0 for a null song, an unconfigured output or while the mixing
// thread runs); EndRender ends whatever plays, as StopPlayback does, and releases the ring.
int ConfigureOutput(std::int32_t rate);
int BeginRender(Song* song);
void EndRender();

// Block b of the ring as 2 x blockLength interleaved values (left first); empty without a ring.
std::span<const std::int16_t> RingBlock(std::int32_t block);

// The float mix of the block rendered last, 2 x blockLength values; empty without an engine.
std::span<const float> LastMixBlock();

}  // namespace vorlane
