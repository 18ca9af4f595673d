#include "music/fade_voices.h"

namespace vorlane {

namespace {

// The spare voice to use next: a free one from the cursor on, or, when all are fading, the one at
// the cursor (the oldest hand-off).
Voice& NextSpareVoice(Engine& engine) {
    constexpr int spareCount = voiceCount - mixedVoiceCount;
    for (int k = 0; k < spareCount; ++k) {
        const int index = mixedVoiceCount + (engine.nextFadeVoice - mixedVoiceCount + k) % spareCount;
        if (engine.voices[index].sample == nullptr) {
            engine.nextFadeVoice = mixedVoiceCount + (index - mixedVoiceCount + 1) % spareCount;
            return engine.voices[index];
        }
    }
    Voice& oldest = engine.voices[engine.nextFadeVoice];
    engine.nextFadeVoice = mixedVoiceCount + (engine.nextFadeVoice - mixedVoiceCount + 1) % spareCount;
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
    engine.nextFadeVoice = mixedVoiceCount;
}

}  // namespace vorlane
