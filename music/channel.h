#pragma once
// Per-channel replay state: everything notes, instruments and effects have set for one pattern
// channel, and what the voice update passes on to the channel's voice at the end of a tick.

#include <array>
#include <cstdint>

#include "music/song.h"
#include "music/voice.h"

namespace vorlane {

// Progress of one instrument envelope; accumulator and step are 16.16 fixed point.
struct EnvelopeState {
    std::int32_t tick = 0;  // envelope time in ticks
    std::int32_t point = 0;  // index of the point the envelope is heading for
    std::int32_t accumulator = 0;
    std::int32_t value = 0;  // volume 0..64; panning 0..64 with 32 as centre
    std::int32_t step = 0;   // per-tick increment of accumulator
    std::uint8_t finished = 0;
};

struct Channel {
    // flags bits, cleared at the start of every tick: what UpdateVoice recomputes or does.
    static constexpr std::uint8_t Pitch = 0x01;
    static constexpr std::uint8_t Volume = 0x02;
    static constexpr std::uint8_t Panning = 0x04;
    static constexpr std::uint8_t Trigger = 0x08;
    static constexpr std::uint8_t Stop = 0x20;

    std::uint8_t note = 0;  // 0-based index into the instrument's sample map
    std::uint8_t flags = 0;
    Voice* voice = nullptr;
    std::int32_t index = 0;
    std::int32_t period = 0;  // linear or Amiga units, by Song::flags
    std::int32_t volume = 0;  // 0..64
    std::int32_t panning = 0;  // 0 left, 128 centre, 255 right
    std::int32_t volumeDelta = 0;  // this tick's offset (tremolo, tremor)
    std::int32_t periodDelta = 0;  // this tick's offset (arpeggio, vibrato, instrument vibrato)
    EnvelopeState volumeEnvelopeState;
    EnvelopeState panningEnvelopeState;
    std::int32_t fadeoutVolume = 0;  // 65536 at an instrument trigger
    std::int32_t autoVibratoPosition = 0;  // 0..255
    std::int32_t autoVibratoSweep = 0;  // ticks so far, up to the instrument's sweep
    std::uint8_t keyOff = 0;
    std::uint8_t instrument = 0;  // 0-based
    std::uint8_t realNote = 0;  // note + the sample's relative note, modulo 256
    std::int32_t notePeriod = 0;
    std::uint8_t lastEffect = 0;
    std::int32_t offsetMemory = 0;
    std::uint8_t portaDownSpeed = 0;
    std::uint8_t portaUpSpeed = 0;
    std::uint8_t extraFineDownMemory = 0;
    std::uint8_t extraFineUpMemory = 0;
    std::uint8_t volumeSlideMemory = 0;  // shared by effects 5, 6 and A
    std::uint8_t panningSlideMemory = 0;
    std::uint8_t retrigVolumeChange = 0;
    std::uint8_t retrigInterval = 0;
    std::int32_t targetPeriod = 0;
    std::uint8_t tonePortaSpeed = 0;
    std::int8_t vibratoPosition = 0;  // -32..31
    std::uint8_t vibratoSpeed = 0;
    std::uint8_t vibratoDepth = 0;
    std::int8_t tremoloPosition = 0;  // -32..31
    std::uint8_t tremoloSpeed = 0;
    std::uint8_t tremoloDepth = 0;
    std::uint8_t tremorCounter = 0;
    std::uint8_t tremorOnTicks = 0;
    std::uint8_t tremorOffTicks = 0;

    // Tracker mode only (AsDefined leaves them at 0).
    std::uint8_t vibratoWaveform = 0;  // E4x: bits 0-1 the wave, bit 2 keeps the phase at a new note
    std::uint8_t tremoloWaveform = 0;  // E7x, alike
    std::uint8_t glissando = 0;        // E3x: tone portamento sounds in semitones
    std::uint8_t finePortaUpMemory = 0;
    std::uint8_t finePortaDownMemory = 0;
    std::uint8_t fineVolumeUpMemory = 0;
    std::uint8_t fineVolumeDownMemory = 0;
    std::int32_t patternLoopRow = 0;    // E60
    std::int32_t patternLoopCount = 0;  // repeats left of the running E6x loop; 0 when none runs
    bool quickRamp = false;  // the next gain change is a set (note, Cxx, cut, release), not a slide
};

struct SampleLookup {
    const Instrument* instrument;
    const Sample* sample;
};

// The channel's instrument and the sample its map gives for the channel's note. A missing
// instrument, a note beyond the map or a map entry beyond the slots gives emptySample.
SampleLookup LookUpSample(const Song& song, const Channel& channel);

// Amiga period of 0-based note n (full int range, as arpeggio adds up to 15) with finetune f.
std::int32_t AmigaPeriod(std::int32_t note, std::int32_t finetune);

bool UsesLinearFrequencies(const Song& song);

// Period of realNote with finetune in the song's frequency mode.
std::int32_t NotePeriod(const Song& song, std::uint8_t realNote, std::int8_t finetune);

}  // namespace vorlane
