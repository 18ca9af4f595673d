#include "music/output.h"

namespace vorlane {

std::int32_t mixRate = 0;
std::int32_t blockLength = 0;
std::int32_t ringLength = 0;
Song* currentSong = nullptr;
std::int32_t blockIndex = 0;

std::atomic<bool> stopRequested{false};
std::atomic<bool> mixingBusy{false};
std::atomic<bool> threadFinished{true};

void SetTempo(Song& song, std::int32_t bpm) {
    if (bpm < 1) {
        bpm = fallbackBpm;
    }
    song.bpm = bpm;
    // Double arithmetic over the two constants held as floats: this keeps the result equal to the
    // integer quotient mixRate x 5 / (2 x bpm) for every rate up to 96000 and every BPM.
    const double framesPerTick =
        1000.0 / (bpm * static_cast<double>(0.4f)) * mixRate * static_cast<double>(0.001f);
    // A tick of 0 frames would make the block fill call the tick handler for ever.
    song.samplesPerTick = framesPerTick < 1.0 ? 1 : static_cast<std::int32_t>(framesPerTick);
}

}  // namespace vorlane
