/*
 * Resolves a channel's instrument and sample, falling back to the shared empty instrument or
 * sample whenever an index is out of range or a slot is null. It also turns a note and finetune
 * into a period: linear when bit 0 of the song's flags is set, and Amiga-style otherwise.
 */
#include "music/channel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vorlane {

namespace {

// The single-precision value nearest 1/12, widened: part of the period table's exact values.
constexpr double kTwelfth = static_cast<double>(1.0f / 12.0f);

// 13.375 x 2^(n/12), truncated, where n counts semitones below the top.
std::int32_t AmigaNotePeriod(std::int32_t semitonesBelowTop) {
    return static_cast<std::int32_t>(13.375 * std::pow(2.0, semitonesBelowTop * kTwelfth));
}

}  // namespace

SampleLookup LookUpSample(const Song& song, const Channel& channel) {
    if (!song.instruments || channel.instrument >= song.instrumentCount) {
        return {&emptyInstrument, &emptySample};
    }
    const Instrument& instrument = song.instruments[channel.instrument];
    if (channel.note >= sampleMapSize) {
        return {&instrument, &emptySample};
    }
    const std::uint8_t slot = instrument.sampleMap[channel.note];
    if (slot >= maxInstrumentSamples || !instrument.samples[slot]) {
        return {&instrument, &emptySample};
    }
    return {&instrument, instrument.samples[slot]};
}

std::int32_t AmigaPeriod(std::int32_t note, std::int32_t finetune) {
    // Finetune moves the period part of the way towards the next semitone: the higher neighbour
    // (up) for a positive finetune or note 0, the lower neighbour (down) for a negative one.
    // Dividing by -128 turns the gap into a signed step of finetune/128 of it.
    const std::int32_t base = AmigaNotePeriod(132 - note);
    if (finetune >= 0 || note == 0) {
        const std::int32_t up = AmigaNotePeriod(131 - note);
        return base + ((base - up) * finetune) / -128;
    }
    const std::int32_t down = AmigaNotePeriod(133 - note);
    return base + ((base - down) * std::abs(finetune)) / -128;
}

bool UsesLinearFrequencies(const Song& song) { return (song.flags & 1) != 0; }

std::int32_t NotePeriod(const Song& song, std::uint8_t realNote, std::int8_t finetune) {
    if (UsesLinearFrequencies(song)) {
        // 64 period units per semitone, with finetune halved. For example, note 48 with finetune 0
        // gives 7680 - 3072 = 4608.
        return 7680 - 64 * realNote - finetune / 2;
    }
    return AmigaPeriod(realNote, finetune);
}

}  // namespace vorlane
