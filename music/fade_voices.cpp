#include "music/fade_voices.h"

namespace vorlane {

namespace {

constexpr int kSpareCount = voiceCount - mixedVoiceCount;

std::int32_t SpareAfter(std::int32_t index) { return mixedVoiceCount + (index - mixedVoiceCount + 1) % kSpareCount; }

// The spare voice to use next: a free one from the cursor on, joining the fading list, or, when
// all are fading, the one at the cursor (the oldest hand-off), which is on the list already.
Voice& NextSpareVoice(Engine& engine) {
    std::int32_t index = engine.nextFadeVoice;
    for (int k = 0; k < kSpareCount; ++k, index = SpareAfter(index)) {
        if (engine.voices[index].sample == nullptr) {
            engine.fadingVoices[static_cast<std::size_t>(engine.fadingCount++)] = static_cast<std::uint8_t>(index);
            engine.nextFadeVoice = SpareAfter(index);
            return engine.voices[index];
        }
    }
    Voice& oldest = engine.voices[engine.nextFadeVoice];
    engine.nextFadeVoice = SpareAfter(engine.nextFadeVoice);
    return oldest;
}

}  // namespace

void HandOffToFadeVoice(Engine& engine, Voice& voice) {
    if (voice.sample != nullptr && (voice.gainLeft != 0.0f || voice.gainRight != 0.0f)) {
        Voice& spare = NextSpareVoice(engine);
        const std::int32_t index = spare.index;
        spare = voice;
        spare.index = index;
        // A fresh ramp from the gains reached down to silence.
        spare.targetGainLeft = 0.0f;
        spare.targetGainRight = 0.0f;
        spare.rampFramesLeft = 0;
        spare.gainRampLength = engine.ramp.rampLength;
    }
    voice.gainLeft = 0.0f;
    voice.gainRight = 0.0f;
    voice.rampFramesLeft = 0;
}

void ClearFadeVoices(Engine& engine) {
    for (int i = mixedVoiceCount; i < voiceCount; ++i) {
        engine.voices[i].sample = nullptr;
    }
    engine.fadingCount = 0;
    engine.nextFadeVoice = mixedVoiceCount;
}

}  // namespace vorlane
