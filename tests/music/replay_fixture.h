#pragma once
// Songs built in code for the replay tests, and an engine playing one, without an output device.

#include <cstdint>
#include <memory>
#include <vector>

#include "music/channel.h"
#include "music/engine.h"
#include "music/replay.h"
#include "music/song.h"
#include "music/voice.h"
#include "music/xm_loader.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane::test {

inline constexpr std::int32_t kTestRate = 44000;

struct SampleShape {
    std::uint32_t length = 1000;
    std::uint8_t loopMode = LoopNone;
    std::uint32_t loopStart = 0;
    std::uint32_t loopLength = 0;  // without a loop: the whole sample
    std::uint8_t volume = 64;
    std::int8_t finetune = 0;
    std::int32_t panning = 128;
    std::int8_t relativeNote = 0;
};

// A sample owned by the caller's song: a ramp of values with the loader's padding after it.
inline Sample* NewSample(const SampleShape& shape) {
    auto* sample = new Sample{};
    sample->length = shape.length;
    sample->loopMode = shape.loopMode;
    sample->loopStart = shape.loopMode == LoopNone ? 0 : shape.loopStart;
    sample->loopLength = shape.loopMode == LoopNone ? shape.length : shape.loopLength;
    sample->volume = shape.volume;
    sample->finetune = shape.finetune;
    sample->panning = shape.panning;
    sample->relativeNote = shape.relativeNote;
    sample->bits = 16;
    if (shape.length > 0) {
        sample->data = std::make_unique<std::int16_t[]>(shape.length + sampleDataPadding);
        for (std::uint32_t i = 0; i < shape.length; ++i) {
            sample->data[i] = static_cast<std::int16_t>(static_cast<int>(i % 200) * 100 - 10000);
        }
    }
    return sample;
}

// Replaces the song's instruments, releasing the earlier ones and their samples; instrument i
// gets one sample, played for every note.
inline void GiveInstruments(Song& song, int count, const SampleShape& shape = {}) {
    for (int i = 0; song.instruments && i < song.instrumentCount; ++i) {
        for (int slot = 0; slot < song.instruments[i].sampleCount; ++slot) {
            delete song.instruments[i].samples[slot];
        }
    }
    song.instruments = std::make_unique<Instrument[]>(count);
    song.instrumentCount = static_cast<std::int16_t>(count);
    for (int i = 0; i < count; ++i) {
        Instrument& instrument = song.instruments[i];
        instrument.samples.fill(&emptySample);
        instrument.sampleCount = 1;
        instrument.samples[0] = NewSample(shape);
    }
}

// patternRows.size() patterns played once in order; speed 6, BPM 125, linear frequencies, one
// instrument with the default sample.
inline std::unique_ptr<Song> MakeSong(int channelCount, std::vector<std::int32_t> patternRows = {64}) {
    auto song = std::make_unique<Song>();
    song->channelCount = static_cast<std::int16_t>(channelCount);
    song->flags = 1;
    song->defaultSpeed = 6;
    song->defaultBpm = 125;
    song->defaultGlobalVolume = 64;
    song->tickHandler = ReplayTick;
    const int count = static_cast<int>(patternRows.size());
    song->songLength = static_cast<std::int16_t>(count);
    song->patternCount = count;
    song->referencedPatternCount = count;
    song->patterns = std::make_unique<Pattern[]>(count);
    for (int p = 0; p < count; ++p) {
        song->orderTable[p] = static_cast<std::uint8_t>(p);
        song->patterns[p].rowCount = patternRows[p];
        song->patterns[p].cells =
            std::make_unique<NoteCell[]>(static_cast<std::size_t>(patternRows[p]) * channelCount);
    }
    GiveInstruments(*song, 1);
    return song;
}

// Writes the module and loads it from its bytes; null when the loader refuses it.
inline std::unique_ptr<Song> LoadWritten(const XmModule& module) {
    const std::vector<std::uint8_t> bytes = WriteXm(module);
    return LoadXm(bytes).song;
}

inline NoteCell& Cell(Song& song, int pattern, int row, int channel) {
    return song.patterns[pattern].cells[static_cast<std::size_t>(row) * song.channelCount + channel];
}

inline const Sample* SampleOf(const Song& song, int instrument) {
    return song.instruments[instrument].samples[0];
}

// A new engine at kTestRate (fresh voices) that has started song.
inline std::unique_ptr<Engine> StartReplay(const Song& song) {
    auto engine = std::make_unique<Engine>(kTestRate);
    engine->Start(song);
    return engine;
}

// Runs ticks ticks of the replay through the engine, nothing mixed.
inline void RunTicks(Engine& engine, int ticks) {
    for (int i = 0; i < ticks; ++i) {
        engine.RunTick();
    }
}

}  // namespace vorlane::test
