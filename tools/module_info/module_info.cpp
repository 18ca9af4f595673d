/*
 * Gathers ModuleFacts about a loaded song and prints them. ReadModuleFacts reads the title and
 * tracker name straight from fixed offsets in the raw file bytes and copies the counts from the
 * Song. It takes the duration from FramesToSongEnd, limited to longestMeasuredSeconds of frames.
 * WriteModuleFacts then prints the facts, with FormatDuration turning frames into clock time.
 */
#include "tools/module_info/module_info.h"

#include <cstdio>

namespace vorlane {
namespace {

constexpr std::size_t titleOffset = 17;
constexpr std::size_t trackerOffset = 38;
constexpr std::size_t nameLength = 20;

// The name stored at offset: up to its first NUL, anything but printable ASCII shown as '?' so that
// a name cannot drive the terminal, trailing blanks dropped.
std::string NameAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::string name;
    // Stops at 20 bytes, the first NUL or the end of the buffer, so a short file gives a shorter
    // or empty name instead of a read past its end.
    for (std::size_t i = offset; i < offset + nameLength && i < bytes.size() && bytes[i] != 0; ++i) {
        const std::uint8_t c = bytes[i];
        name.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    }
    // On an empty or all-blank name, find_last_not_of returns npos, and npos + 1 wraps to 0, so
    // everything is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

}  // namespace

ModuleFacts ReadModuleFacts(std::span<const std::uint8_t> bytes, const Song& song, std::int32_t rate, PlayMode mode) {
    ModuleFacts facts;
    facts.title = NameAt(bytes, titleOffset);
    facts.tracker = NameAt(bytes, trackerOffset);
    facts.channels = song.channelCount;
    facts.patterns = song.patternCount;
    facts.instruments = song.instrumentCount;
    facts.orders = song.songLength;
    facts.rate = rate;
    // The limit is an hour of frames, e.g. 3600 * 44100 = 158,760,000 at 44.1 kHz.
    facts.durationFrames = FramesToSongEnd(song, rate, longestMeasuredSeconds * rate, mode);
    return facts;
}

bool HasSampleData(const Song& song) {
    for (int i = 0; i < song.instrumentCount; ++i) {
        const Instrument& instrument = song.instruments[i];
        for (int slot = 0; slot < instrument.sampleCount; ++slot) {
            // Returns at the first sample of nonzero length, so a song needs only one.
            if (instrument.samples[slot]->length > 0) {
                return true;
            }
        }
    }
    return false;
}

std::string FormatDuration(std::int64_t frames, std::int32_t rate) {
    // A rate or frame count of zero or less shows 0:00 instead of dividing by zero.
    const std::int64_t seconds = rate > 0 && frames > 0 ? frames / rate : 0;
    char text[32];
    // For example, 3725 seconds prints as 1:02:05 and 125 seconds as 2:05.
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    }
    return text;
}

void WriteModuleFacts(std::ostream& out, const ModuleFacts& facts) {
    out << "  title: " << facts.title << "\n"
        << "  tracker: " << facts.tracker << "\n"
        << "  channels: " << facts.channels << "\n"
        << "  patterns: " << facts.patterns << "\n"
        << "  instruments: " << facts.instruments << "\n"
        << "  song length: " << facts.orders << " orders\n";
    if (facts.durationFrames) {
        out << "  duration: " << FormatDuration(*facts.durationFrames, facts.rate) << " (" << *facts.durationFrames
            << " frames at " << facts.rate << " Hz)\n";
    } else {
        // 3600 / 60 prints as 60 minutes.
        out << "  duration: endless (does not come back within " << longestMeasuredSeconds / 60 << " minutes)\n";
    }
}

}  // namespace vorlane
