#pragma once
// The voice mixer: adds the first mixedVoiceCount voices into float stereo frames (left, right;
// full scale 32767) and converts finished frames to 16-bit PCM.

#include <cstdint>

#include "music/voice.h"

namespace vorlane {

// Frames over which a gain change is spread, and its inverse.
struct RampSettings {
    std::int32_t rampLength = 0;
    float invRampLength = 0.0f;
};

// rampLength = mixRate x 128 / 44100 (integer division), invRampLength = 1 / rampLength.
RampSettings RampFor(std::int32_t mixRate);

// Adds voices[0..mixedVoiceCount-1], in order, into frameCount frames; nothing for frameCount < 1.
// Moves positions, handles loops, runs gain ramps, and clears `sample` of a voice whose
// unlooped sample runs out.
void MixVoices(Voice* voices, const RampSettings& ramp, float* frames, std::int32_t frameCount);

// Tracker mode's mix: the first mixedVoiceCount voices, then the fade-out voices whose indices the
// first fadingCount entries of `fading` name, with the float gains (Voice::targetGainLeft ...) ramped
// over each voice's gainRampLength. A fade-out voice that has faded to silence is freed and leaves
// the list; returns the count left. Nothing is mixed for frameCount < 1.
std::int32_t MixTrackerVoices(Voice* voices, std::uint8_t* fading, std::int32_t fadingCount, const RampSettings& ramp,
                              float* frames, std::int32_t frameCount);

// Writes 2 x frameCount values, each the nearest integer (halves to even) limited to 16 bits.
// Nothing happens for frameCount <= 0 or a null pointer.
void ConvertToPcm16(std::int16_t* destination, const float* source, std::int32_t frameCount);

}  // namespace vorlane
