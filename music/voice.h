#pragma once
// The mixer's voices: what each plays, where it stands in its sample and how loud it is.
// An engine holds voiceCount voices; channel i drives voice i; the mixer mixes the first mixedVoiceCount
// (in tracker mode also the others, which fade out what new notes replace).

#include <array>
#include <cstdint>

#include "music/song.h"

namespace vorlane {

inline constexpr int voiceCount = 256;
inline constexpr int mixedVoiceCount = 32;

// Voice::direction values.
inline constexpr std::int32_t DirectionForward = 1;
inline constexpr std::int32_t DirectionBackward = 2;

// Position and step are 32.32 fixed point: position + positionFrac / 2^32 samples.
struct Voice {
    std::int32_t index = 0;
    std::int32_t frequency = 0;     // Hz
    std::int32_t volume = 0;        // 0..127
    std::int32_t panning = 0;       // 0 left, 128 centre, 255 right
    std::int32_t sampleOffset = 0;  // start position of the next trigger, in samples
    const Sample* sample = nullptr;  // null: silent and unmixed
    std::uint8_t leftVolume = 0;     // target gains, 0..255
    std::uint8_t rightVolume = 0;
    std::int32_t position = 0;
    std::uint32_t positionFrac = 0;
    std::uint32_t stepFrac = 0;
    std::int32_t step = 0;
    std::int32_t direction = 0;
    std::uint8_t rampTargetLeft = 0;
    std::uint8_t rampTargetRight = 0;
    std::uint8_t currentLeft = 0;
    std::uint8_t currentRight = 0;
    float rampStepLeft = 0.0f;
    float rampStepRight = 0.0f;
    std::int32_t rampFramesLeft = 0;
    // Tracker mode's gains in place of the bytes above: the targets the voice update sets and the
    // gains the mixer has reached, in units of full scale per sample value.
    float targetGainLeft = 0.0f;
    float targetGainRight = 0.0f;
    float gainLeft = 0.0f;
    float gainRight = 0.0f;
    std::int32_t gainRampLength = 0;  // frames of the next ramp to the targets
};

}  // namespace vorlane
