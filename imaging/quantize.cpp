#include "imaging/quantize.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>

namespace vorlane::imaging {
namespace {

struct Weighted {
    std::array<int, 3> channels;
    std::int64_t count;
};

using Box = std::vector<Weighted>;

std::uint32_t Key(const Rgb& colour) {
    return static_cast<std::uint32_t>(colour.red) << 16 | static_cast<std::uint32_t>(colour.green) << 8 |
           colour.blue;
}

bool IsBlack(const Rgb& colour) { return colour.red == 0 && colour.green == 0 && colour.blue == 0; }

// The channel with the widest spread in the box, and that spread.
std::pair<int, int> WidestChannel(const Box& box) {
    int best = 0;
    int bestRange = -1;
    for (int channel = 0; channel < 3; ++channel) {
        int low = 255;
        int high = 0;
        for (const Weighted& entry : box) {
            low = std::min(low, entry.channels[channel]);
            high = std::max(high, entry.channels[channel]);
        }
        if (high - low > bestRange) {
            best = channel;
            bestRange = high - low;
        }
    }
    return {best, bestRange};
}

std::pair<Box, Box> Split(Box box) {
    const int channel = WidestChannel(box).first;
    std::stable_sort(box.begin(), box.end(), [channel](const Weighted& a, const Weighted& b) {
        return a.channels[channel] < b.channels[channel];
    });
    std::int64_t total = 0;
    for (const Weighted& entry : box) total += entry.count;
    std::int64_t running = 0;
    std::size_t cut = 1;
    for (; cut < box.size(); ++cut) {
        running += box[cut - 1].count;
        if (2 * running >= total) break;
    }
    cut = std::clamp<std::size_t>(cut, 1, box.size() - 1);
    return {Box(box.begin(), box.begin() + static_cast<std::ptrdiff_t>(cut)),
            Box(box.begin() + static_cast<std::ptrdiff_t>(cut), box.end())};
}

Rgb Mean(const Box& box) {
    std::array<std::int64_t, 3> sums = {};
    std::int64_t total = 0;
    for (const Weighted& entry : box) {
        for (int channel = 0; channel < 3; ++channel) sums[channel] += entry.channels[channel] * entry.count;
        total += entry.count;
    }
    const auto average = [total](std::int64_t sum) { return static_cast<std::uint8_t>((sum + total / 2) / total); };
    Rgb mean{average(sums[0]), average(sums[1]), average(sums[2])};
    if (IsBlack(mean)) mean.blue = 1;  // black is reserved for entry 0
    return mean;
}

// The entry from `first` on that lies nearest to colour, green weighed most as the eye does.
std::uint8_t Nearest(const std::vector<Rgb>& palette, const Rgb& colour, int first) {
    int best = first;
    int bestDistance = 1 << 30;
    for (int k = first; k < static_cast<int>(palette.size()); ++k) {
        const int dr = palette[k].red - colour.red;
        const int dg = palette[k].green - colour.green;
        const int db = palette[k].blue - colour.blue;
        const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (distance < bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    return static_cast<std::uint8_t>(best);
}

using Histogram = std::map<std::uint32_t, Weighted>;

Histogram CountColours(std::span<const Rgb> pixels, bool withBlack) {
    Histogram histogram;
    for (const Rgb& colour : pixels) {
        if (!withBlack && IsBlack(colour)) continue;
        auto [entry, added] = histogram.try_emplace(Key(colour), Weighted{{colour.red, colour.green, colour.blue}, 0});
        ++entry->second.count;
    }
    return histogram;
}

// Splits the colours into at most `count` boxes, the widest first, and gives each box's mean.
std::vector<Rgb> MedianCut(const Histogram& histogram, int count) {
    std::vector<Box> boxes;
    if (!histogram.empty()) {
        Box all;
        for (const auto& [key, entry] : histogram) all.push_back(entry);
        boxes.push_back(std::move(all));
    }
    while (static_cast<int>(boxes.size()) < count) {
        int widest = -1;
        int widestRange = 0;
        for (int k = 0; k < static_cast<int>(boxes.size()); ++k) {
            if (boxes[k].size() < 2) continue;
            const int range = WidestChannel(boxes[k]).second;
            if (range > widestRange) {
                widest = k;
                widestRange = range;
            }
        }
        if (widest < 0) break;
        auto [low, high] = Split(std::move(boxes[widest]));
        boxes[widest] = std::move(low);
        boxes.push_back(std::move(high));
    }
    std::vector<Rgb> means;
    for (const Box& box : boxes) means.push_back(Mean(box));
    return means;
}

// Each pixel's nearest entry from `first` on, looked up once per colour; pure black becomes
// blackIndex when given.
std::vector<std::uint8_t> MapPixels(std::span<const Rgb> pixels, const std::vector<Rgb>& palette, int first,
                                    std::optional<std::uint8_t> blackIndex) {
    std::map<std::uint32_t, std::uint8_t> chosen;
    std::vector<std::uint8_t> indices;
    indices.reserve(pixels.size());
    for (const Rgb& colour : pixels) {
        if (blackIndex && IsBlack(colour)) {
            indices.push_back(*blackIndex);
            continue;
        }
        auto [entry, added] = chosen.try_emplace(Key(colour), 0);
        if (added) entry->second = Nearest(palette, colour, first);
        indices.push_back(entry->second);
    }
    return indices;
}

}  // namespace

IndexedImage QuantizeOnBlack(std::span<const Rgb> pixels, int maxColours) {
    IndexedImage image;
    image.palette.push_back(Rgb{0, 0, 0});
    for (const Rgb& mean : MedianCut(CountColours(pixels, false), maxColours - 1)) image.palette.push_back(mean);
    image.pixels = MapPixels(pixels, image.palette, 1, 0);
    return image;
}

IndexedImage QuantizeOffBlack(std::span<const Rgb> pixels, int maxColours) {
    IndexedImage image;
    image.palette = MedianCut(CountColours(pixels, true), maxColours);
    image.pixels = MapPixels(pixels, image.palette, 0, std::nullopt);
    return image;
}

}  // namespace vorlane::imaging
