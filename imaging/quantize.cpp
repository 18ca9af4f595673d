/*
 * Counts each distinct colour once, in key order, then median-cuts them. The box with the widest
 * channel range is split at its weighted median until there are enough boxes or none can split.
 * Each box's mean becomes a palette entry. MapPixels then maps each distinct colour once to its
 * nearest entry through NearestEntry, and each pixel by a binary search over the sorted keys.
 * QuantizeOnBlack leaves black out of the histogram, puts black first, maps black pixels to entry
 * 0 and searches only entries from 1. QuantizeOffBlack keeps black in the histogram and relies on
 * Mean lifting black means to blue 1.
 */
#include "imaging/quantize.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace vorlane::imaging {
namespace {

// Channels are red, green, blue; count is how many pixels have that colour.
struct Weighted {
    std::array<int, 3> channels;
    std::int64_t count;
};

// Colours that share a palette entry, with the channel along which they spread widest.
struct Box {
    std::vector<Weighted> entries;
    int channel = 0;
    // A start of -1 means red is chosen even when every spread is 0; the strict comparison keeps
    // the earlier channel on ties.
    int range = -1;
};

// Red sits highest, so sorting keys sorts by red, then green, then blue; MapPixels' lower_bound
// relies on the histogram being in this order.
std::uint32_t Key(const Rgb& colour) {
    return static_cast<std::uint32_t>(colour.red) << 16 | static_cast<std::uint32_t>(colour.green) << 8 | colour.blue;
}

bool IsBlack(const Rgb& colour) { return colour.red == 0 && colour.green == 0 && colour.blue == 0; }

Box MakeBox(std::vector<Weighted> entries) {
    Box box{std::move(entries)};
    for (int channel = 0; channel < 3; ++channel) {
        int low = 255;
        int high = 0;
        for (const Weighted& entry : box.entries) {
            low = std::min(low, entry.channels[channel]);
            high = std::max(high, entry.channels[channel]);
        }
        if (high - low > box.range) {
            box.channel = channel;
            box.range = high - low;
        }
    }
    return box;
}

// Halves the box by weight along its widest channel.
std::pair<Box, Box> Split(Box box) {
    std::vector<Weighted>& entries = box.entries;
    const int channel = box.channel;
    // A stable sort keeps entries with an equal channel value in key order, so splits are
    // deterministic.
    std::stable_sort(entries.begin(), entries.end(), [channel](const Weighted& a, const Weighted& b) {
        return a.channels[channel] < b.channels[channel];
    });
    std::int64_t total = 0;
    for (const Weighted& entry : entries) total += entry.count;
    std::int64_t running = 0;
    // cut moves on until the entries before it hold at least half the weight. For example, counts
    // 1, 1, 5 (total 7) never reach half inside the loop, so cut ends at 3 and is clamped to 2,
    // leaving the heavy colour alone in the upper box.
    std::size_t cut = 1;
    for (; cut < entries.size(); ++cut) {
        running += entries[cut - 1].count;
        if (2 * running >= total) break;
    }
    // Both halves stay non-empty; this needs at least two entries, which MedianCut checks before
    // splitting.
    cut = std::clamp<std::size_t>(cut, 1, entries.size() - 1);
    const auto middle = entries.begin() + static_cast<std::ptrdiff_t>(cut);
    return {MakeBox(std::vector<Weighted>(entries.begin(), middle)),
            MakeBox(std::vector<Weighted>(middle, entries.end()))};
}

Rgb Mean(const Box& box) {
    std::array<std::int64_t, 3> sums = {};
    std::int64_t total = 0;
    for (const Weighted& entry : box.entries) {
        for (int channel = 0; channel < 3; ++channel) sums[channel] += entry.channels[channel] * entry.count;
        total += entry.count;
    }
    // Adding half the total rounds to nearest; total is above 0 because each box has entries and
    // each count is at least 1.
    const auto average = [total](std::int64_t sum) { return static_cast<std::uint8_t>((sum + total / 2) / total); };
    Rgb mean{average(sums[0]), average(sums[1]), average(sums[2])};
    // This applies in both functions: in QuantizeOffBlack, a box holding only black becomes (0, 0,
    // 1).
    if (IsBlack(mean)) mean.blue = 1;  // black is reserved for entry 0
    return mean;
}

int Distance(const Rgb& a, const Rgb& b) {
    const int dr = a.red - b.red;
    const int dg = a.green - b.green;
    const int db = a.blue - b.blue;
    // The largest value is 9 x 255 x 255 = 585225, far below the 1 << 30 the search starts from.
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;  // green weighed most, as the eye does
}

// Finds the entry from `first` on nearest to a colour (the lowest index among equals), searching
// outwards in red from the colour's own red and stopping where red alone is farther than the best.
class NearestEntry {
public:
    // stable_sort keeps entries of equal red in index order, which the lowest-index tie rule
    // depends on.
    NearestEntry(const std::vector<Rgb>& palette, int first) : palette(palette) {
        for (int k = first; k < static_cast<int>(palette.size()); ++k) byRed.push_back(k);
        std::stable_sort(byRed.begin(), byRed.end(),
                         [&palette](int a, int b) { return palette[a].red < palette[b].red; });
    }

    std::uint8_t Of(const Rgb& colour) const {
        int best = byRed.empty() ? 0 : byRed.front();
        int bestDistance = 1 << 30;
        const auto consider = [&](int k) {
            const int distance = Distance(palette[k], colour);
            if (distance < bestDistance || (distance == bestDistance && k < best)) {
                best = k;
                bestDistance = distance;
            }
        };
        // start is the first entry whose red is not below the colour's; the two loops walk
        // outwards from it, up in red and then down.
        const auto start =
            std::partition_point(byRed.begin(), byRed.end(), [&](int k) { return palette[k].red < colour.red; });
        // Distance is at least 3 dr², so once that alone exceeds the best, no entry further in
        // that direction can beat or tie it; the strict > still visits equal ones for the
        // lowest-index rule.
        const auto farInRed = [&](int k) {
            const int dr = palette[k].red - colour.red;
            return 3 * dr * dr > bestDistance;
        };
        for (auto it = start; it != byRed.end() && !farInRed(*it); ++it) consider(*it);
        for (auto it = start; it != byRed.begin() && !farInRed(*(it - 1)); --it) consider(*(it - 1));
        return static_cast<std::uint8_t>(best);
    }

private:
    // A reference: the palette must outlive this object and must not change while it is used.
    const std::vector<Rgb>& palette;
    std::vector<int> byRed;  // entries from `first` on, by red
};

// Every colour once, in increasing key order, with how often it occurs.
std::vector<Weighted> CountColours(std::span<const Rgb> pixels, bool withBlack) {
    // Sorting the keys and counting runs of equal ones gives the histogram in key order.
    std::vector<std::uint32_t> keys;
    keys.reserve(pixels.size());
    for (const Rgb& colour : pixels) {
        if (withBlack || !IsBlack(colour)) keys.push_back(Key(colour));
    }
    std::sort(keys.begin(), keys.end());
    std::vector<Weighted> histogram;
    for (std::size_t at = 0; at < keys.size();) {
        const std::uint32_t key = keys[at];
        const auto end = std::upper_bound(keys.begin() + static_cast<std::ptrdiff_t>(at), keys.end(), key);
        const auto count = static_cast<std::size_t>(end - keys.begin()) - at;
        histogram.push_back(
            {{static_cast<int>(key >> 16), static_cast<int>(key >> 8 & 0xFF), static_cast<int>(key & 0xFF)},
             static_cast<std::int64_t>(count)});
        at += count;
    }
    return histogram;
}

// Splits the colours into at most `count` boxes, the widest first, and gives each box's mean.
std::vector<Rgb> MedianCut(const std::vector<Weighted>& histogram, int count) {
    std::vector<Box> boxes;
    // An empty histogram gives no boxes, so no means are added.
    if (!histogram.empty()) boxes.push_back(MakeBox(histogram));
    while (static_cast<int>(boxes.size()) < count) {
        int widest = -1;
        int widestRange = 0;
        for (int k = 0; k < static_cast<int>(boxes.size()); ++k) {
            // A single colour cannot split; a box of two or more distinct colours has a range
            // above 0, so it can still be chosen.
            if (boxes[k].entries.size() < 2) continue;
            if (boxes[k].range > widestRange) {
                widest = k;
                widestRange = boxes[k].range;
            }
        }
        // With no more than count distinct colours, each ends in its own box, and its mean is the
        // colour itself.
        if (widest < 0) break;
        // The lower half replaces the box in place and the upper half is appended, which fixes the
        // palette order.
        auto [low, high] = Split(std::move(boxes[widest]));
        boxes[widest] = std::move(low);
        boxes.push_back(std::move(high));
    }
    std::vector<Rgb> means;
    for (const Box& box : boxes) means.push_back(Mean(box));
    return means;
}

// Each pixel's nearest entry from `first` on, found once per colour of the histogram; pure black
// becomes blackIndex when given (the histogram then leaves black out).
std::vector<std::uint8_t> MapPixels(std::span<const Rgb> pixels, const std::vector<Weighted>& histogram,
                                    const std::vector<Rgb>& palette, int first,
                                    std::optional<std::uint8_t> blackIndex) {
    const NearestEntry nearest(palette, first);
    std::vector<std::uint32_t> keys;
    std::vector<std::uint8_t> chosen;
    // Each distinct colour is looked up once, however many pixels share it; keys stays sorted
    // because the histogram is.
    for (const Weighted& entry : histogram) {
        const Rgb colour{static_cast<std::uint8_t>(entry.channels[0]), static_cast<std::uint8_t>(entry.channels[1]),
                         static_cast<std::uint8_t>(entry.channels[2])};
        keys.push_back(Key(colour));
        chosen.push_back(nearest.Of(colour));
    }
    std::vector<std::uint8_t> indices;
    indices.reserve(pixels.size());
    for (const Rgb& colour : pixels) {
        if (blackIndex && IsBlack(colour)) {
            indices.push_back(*blackIndex);
            continue;
        }
        // Every colour that reaches here is in the histogram, so lower_bound lands on its exact
        // key; black is skipped above when the histogram leaves it out.
        const auto found = std::lower_bound(keys.begin(), keys.end(), Key(colour));
        indices.push_back(chosen[static_cast<std::size_t>(found - keys.begin())]);
    }
    return indices;
}

}  // namespace

IndexedImage QuantizeOnBlack(std::span<const Rgb> pixels, int maxColours) {
    const std::vector<Weighted> histogram = CountColours(pixels, false);
    IndexedImage image;
    // Entry 0 is black, followed by the means of the non-black colours.
    image.palette.push_back(Rgb{0, 0, 0});
    for (const Rgb& mean : MedianCut(histogram, maxColours - 1)) image.palette.push_back(mean);
    // With first = 1, non-black colours never map to entry 0, and black pixels go straight to
    // index 0.
    image.pixels = MapPixels(pixels, histogram, image.palette, 1, 0);
    return image;
}

IndexedImage QuantizeOffBlack(std::span<const Rgb> pixels, int maxColours) {
    const std::vector<Weighted> histogram = CountColours(pixels, true);
    IndexedImage image;
    image.palette = MedianCut(histogram, maxColours);
    // Without blackIndex, black pixels are looked up like any other colour.
    image.pixels = MapPixels(pixels, histogram, image.palette, 0, std::nullopt);
    return image;
}

}  // namespace vorlane::imaging
