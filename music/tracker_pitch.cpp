/*
 * Computes tracker-mode pitch. Note periods come from the Amiga period table or the linear
 * formula, TrackerFrequency turns a sounding period back into hertz in the same mode, and
 * StepForExactFrequency turns those hertz into the 32.32 step the mixer advances by.
 * TrackerArpeggioPhase picks which arpeggio note a tick plays.
 */
#include "music/tracker_pitch.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "music/channel.h"

namespace vorlane {

namespace {

// Periods of the lowest octave in eighths of a semitone, as the XM format's documentation gives them,
// followed by the first eight of the next octave.
constexpr std::array<std::int32_t, 104> kPeriodTable = [] {
    // Twelve notes of eight entries each, one entry for every two sixteenths of finetune.
    constexpr std::int32_t octave[96] = {
        907, 900, 894, 887, 881, 875, 868, 862, 856, 850, 844, 838, 832, 826, 820, 814,
        808, 802, 796, 791, 785, 779, 774, 768, 762, 757, 752, 746, 741, 736, 730, 725,
        720, 715, 709, 704, 699, 694, 689, 684, 678, 675, 670, 665, 660, 655, 651, 646,
        640, 636, 632, 628, 623, 619, 614, 610, 604, 601, 597, 592, 588, 584, 580, 575,
        570, 567, 563, 559, 555, 551, 547, 543, 538, 535, 532, 528, 524, 520, 516, 513,
        508, 505, 502, 498, 494, 491, 487, 484, 480, 477, 474, 470, 467, 463, 460, 457};
    std::array<std::int32_t, 104> table{};
    for (int i = 0; i < 96; ++i) {
        table[static_cast<std::size_t>(i)] = octave[i];
    }
    // Notes at B with positive finetune read past the octave: note 11 at finetune 127 gives index
    // 11*8 + 15 = 103, the last entry.
    for (int i = 0; i < 8; ++i) {
        table[static_cast<std::size_t>(96 + i)] = octave[i] >> 1;
    }
    return table;
}();

// 8363 Hz at period 1712, the Amiga's C-4.
constexpr double kAmigaClock = 8363.0 * 1712.0;
constexpr double kLinearBase = 8363.0;
constexpr std::int64_t kStepLimit = 256;

}  // namespace

std::int32_t TrackerAmigaPeriod(std::int32_t note, std::int32_t finetune) {
    // Finetune counts in sixteenths of a semitone: two per entry of the table, the odd ones halfway.
    const std::int32_t sixteenths = (finetune >> 3) + 16;
    const std::int32_t safeNote = std::max(note, 0);
    // The cap keeps the shift below the 32 bits of the result.
    const std::int32_t octave = std::min(safeNote / 12, 31);
    const auto index = static_cast<std::size_t>((safeNote % 12) * 8 + sixteenths / 2);
    const std::size_t next = std::min<std::size_t>(index + 1, kPeriodTable.size() - 1);
    const std::int32_t doubled =
        sixteenths % 2 == 0 ? 2 * kPeriodTable[index] : kPeriodTable[index] + kPeriodTable[next];
    // Note 48 at finetune 0: octave 4, index 8, doubled 2 * 856 = 1712, then 1712 * 16 >> 4 =
    // 1712. Finetune 8 reads entries 8 and 9 for 1706, halfway.
    return (doubled * 16) >> octave;
}

std::int32_t TrackerNotePeriod(const Song& song, std::int32_t realNote, std::int8_t finetune) {
    if (UsesLinearFrequencies(song)) {
        // 64 per semitone, 768 per octave: note 48 at finetune 0 gives 4608, which
        // TrackerFrequency turns into 8363 Hz.
        return 7680 - 64 * realNote - 4 * (finetune >> 3);
    }
    return TrackerAmigaPeriod(realNote, finetune);
}

double TrackerFrequency(const Song& song, std::int64_t period) {
    if (UsesLinearFrequencies(song)) {
        return kLinearBase * std::exp2(static_cast<double>(4608 - period) / 768.0);
    }
    return period > 0 ? kAmigaClock / static_cast<double>(period) : 0.0;
}

std::int32_t TrackerArpeggioPhase(std::int32_t speed, std::int32_t tick) {
    // A pattern delay can make tick exceed speed, which makes the remainder negative; it is folded
    // back into 0..2.
    const std::int32_t phase = (speed - tick) % 3;
    return phase < 0 ? phase + 3 : phase;
}

VoiceStep StepForExactFrequency(double frequency, std::int32_t rate) {
    // Frequencies at or below 0 step by 0; the top clamp keeps the whole part at 255 or less.
    const double perFrame = std::clamp(frequency / rate, 0.0, static_cast<double>(kStepLimit) - 1.0 / 4294967296.0);
    const auto fixed = static_cast<std::uint64_t>(perFrame * 4294967296.0);
    return {static_cast<std::int32_t>(fixed >> 32), static_cast<std::uint32_t>(fixed)};
}

}  // namespace vorlane
