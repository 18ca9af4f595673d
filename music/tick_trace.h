#pragma once
// What the engine did on a tick, channel by channel, for whoever watches it (the trace of xmrender
// --trace, tests that pin effects tick by tick). An engine without an observer does none of this.

#include <cstdint>

namespace vorlane {

class Engine;

// One channel after one tick: where the replay stood, the row's cell, and what the voice was given.
struct ChannelTickTrace {
    std::int32_t order = 0;
    std::int32_t pattern = 0;
    std::int32_t row = 0;
    std::int32_t tick = 0;  // of the row, counting the ticks a pattern delay adds
    std::int32_t channel = 0;
    std::uint8_t note = 0;  // the cell's: 0 none, 1..96, 97 key-off
    std::uint8_t instrument = 0;
    std::uint8_t volumeColumn = 0;
    std::uint8_t effect = 0;
    std::uint8_t parameter = 0;
    std::int64_t period = 0;     // the period sounding: the channel's with this tick's offsets
    std::int32_t frequency = 0;  // Hz
    std::int32_t volume = 0;     // the voice's, 0..127
    std::int32_t panning = 0;    // the voice's, 0..255
    std::int32_t volumeEnvelope = 0;   // 0..64
    std::int32_t panningEnvelope = 0;  // 0..64, 32 centre
    std::int32_t fadeout = 0;          // 65536 down to 0
    std::int64_t position = -1;        // where the voice starts mixing this tick, in samples; -1 silent
};

class TickObserver {
public:
    virtual ~TickObserver() = default;
    // Called once per played channel, in order, after every tick.
    virtual void OnChannelTick(const ChannelTickTrace& trace) = 0;
};

// Tells observer the state of every played channel after the tick `tick` that engine just ran.
void ReportTick(const Engine& engine, std::int32_t tick, TickObserver& observer);

}  // namespace vorlane
