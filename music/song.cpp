/*
 * Holds the shared empty records and the song destructor, which deletes each instrument's owned
 * samples in the slots below sampleCount.
 */
#include "music/song.h"

namespace vorlane {

const Sample emptySample{};
const Instrument emptyInstrument{};

Song::~Song() {
    if (!instruments) {
        return;
    }
    for (int i = 0; i < instrumentCount; ++i) {
        const Instrument& instrument = instruments[i];
        for (int slot = 0; slot < instrument.sampleCount; ++slot) {
            delete instrument.samples[slot];
        }
    }
}

}  // namespace vorlane
