#pragma once
// The song model: a loaded XM module in the form playback wants. Playing it changes nothing in it:
// the running state lives in the engine that plays it, so one song may play in several engines.
// Every record is zero-filled when created (value-initialise: `Song{}`, `new Song{}`).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace vorlane {

class Engine;

// Run once per tick by the engine playing the song.
using TickHandler = void (*)(Engine& engine);

// Optional source of sample data: writes byteCount bytes of final (not delta-coded) values into
// buffer (zero-filled, room for 2 x length + 16 bytes). Indices count from 0.
using SampleLoader = void (*)(std::uint8_t* buffer, std::int32_t byteCount, std::int32_t bits,
                              std::int32_t instrumentIndex, std::int32_t sampleIndex);

// Sample::loopMode values; 0 appears only in emptySample.
inline constexpr std::uint8_t LoopNone = 1;
inline constexpr std::uint8_t LoopForward = 2;
inline constexpr std::uint8_t LoopPingPong = 4;

// Envelope::flags bits.
inline constexpr std::uint8_t EnvelopeOn = 1;
inline constexpr std::uint8_t EnvelopeSustain = 2;
inline constexpr std::uint8_t EnvelopeLoop = 4;

inline constexpr int maxChannels = 32;
inline constexpr int maxEnvelopePoints = 12;
// FastTracker 2 writes up to 16 samples to an instrument, other trackers up to 32, and the sample
// map addresses all of them.
inline constexpr int maxInstrumentSamples = 32;
inline constexpr int sampleMapSize = 96;
inline constexpr int orderTableSize = 256;
// Rows of empty cells that stand for a pattern the order table names but the module lacks.
inline constexpr int absentPatternRows = 64;
// Entries of Sample::data beyond the sample's own values: the loop guard and zeros.
inline constexpr int sampleDataPadding = 8;

struct NoteCell {
    std::uint8_t note = 0;        // 0 none, 1..96 a note, 255 key-off
    std::uint8_t instrument = 0;  // 0 none, 1..128
    std::uint8_t volume = 0;
    std::uint8_t effect = 0;
    std::uint8_t parameter = 0;
};

struct Pattern {
    std::int32_t rowCount = 0;
    std::unique_ptr<NoteCell[]> cells;  // rowCount x channelCount, row by row
};

struct EnvelopePoint {
    std::uint16_t x = 0;  // ticks
    std::uint16_t y = 0;  // 0..64
};

struct Sample {
    std::unique_ptr<std::int16_t[]> data;  // length + sampleDataPadding values; null when length is 0
    std::uint32_t length = 0;              // in samples
    std::uint32_t loopStart = 0;
    std::uint32_t loopLength = 0;  // the whole sample without a loop
    std::uint8_t volume = 0;       // 0..64
    std::int8_t finetune = 0;
    std::int32_t panning = 0;  // 0..255
    std::uint8_t bits = 0;     // 16 once decoded
    std::uint8_t loopMode = 0;
    std::int8_t relativeNote = 0;
};

// One instrument envelope, volume or panning. Only the first min(pointCount, 12) points are used.
struct Envelope {
    std::array<EnvelopePoint, maxEnvelopePoints> points{};
    std::uint8_t pointCount = 0;
    std::uint8_t sustain = 0;  // point index
    std::uint8_t loopStart = 0;
    std::uint8_t loopEnd = 0;
    std::uint8_t flags = 0;  // EnvelopeOn | EnvelopeSustain | EnvelopeLoop
};

struct Instrument {
    std::int32_t sampleCount = 0;
    // Slots below sampleCount are owned by the song; the others refer to emptySample.
    std::array<const Sample*, maxInstrumentSamples> samples{};
    std::array<std::uint8_t, sampleMapSize> sampleMap{};
    Envelope volumeEnvelope;
    Envelope panningEnvelope;
    std::uint8_t vibratoType = 0;
    std::uint8_t vibratoSweep = 0;
    std::uint8_t vibratoDepth = 0;
    std::uint8_t vibratoRate = 0;
    std::uint16_t fadeout = 0;  // the file's value doubled
};

// A song owns its patterns, its instruments and the samples in their owned slots; destroying it
// releases them all. No engine may still play it then.
struct Song {
    std::unique_ptr<Pattern[]> patterns;        // patternCount records
    std::unique_ptr<Instrument[]> instruments;  // instrumentCount records
    std::int16_t songLength = 0;
    std::int16_t restartPosition = 0;
    std::int16_t channelCount = 0;
    std::int32_t referencedPatternCount = 0;
    std::int32_t patternCount = 0;
    std::int16_t instrumentCount = 0;
    std::uint16_t flags = 0;  // bit 0: linear frequency table
    std::int16_t defaultSpeed = 0;
    std::int16_t defaultBpm = 0;
    std::array<std::uint8_t, orderTableSize> orderTable{};
    std::uint8_t defaultGlobalVolume = 0;
    TickHandler tickHandler = nullptr;
    SampleLoader sampleLoader = nullptr;
    // What the file lacked (pattern or sample bytes past its end, read as zeros; instruments past
    // it); empty when whole.
    std::string missingData;
    // What the file holds that the song leaves out (channels past maxChannels, rows past 256,
    // samples past maxInstrumentSamples); empty when nothing.
    std::string leftOut;

    ~Song();
};

// Shared all-zero records for missing instruments and empty sample slots; never released.
extern const Sample emptySample;
extern const Instrument emptyInstrument;

}  // namespace vorlane
