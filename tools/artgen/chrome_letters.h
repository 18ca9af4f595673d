#pragma once
// Bevelled "chrome tube" capitals for the logos and the icon, drawn from stroke outlines with
// a vertical colour ramp, a light from the upper left, a dark outline and a drop shadow, on black.

#include <span>
#include <string_view>
#include <vector>

#include "imaging/bmp_writer.h"

namespace vorlane::artgen {

struct RampKey {
    double position;  // 0 at the top of the capitals, 1 at the baseline
    imaging::Rgb colour;
};

struct ChromeStyle {
    double capHeight;             // pixels
    double strokeHalfWidth;       // in units of the cap height
    double letterGap;             // in units of the cap height
    double slant;                 // horizontal shift per pixel of height (italic)
    std::span<const RampKey> ramp;
    imaging::Rgb outline;
    imaging::Rgb shadow;
};

// Pale gold at the top, deep orange, a dark horizon just under the middle, bright again below.
inline constexpr RampKey goldChrome[] = {
    {0.00, {255, 246, 196}}, {0.42, {246, 170, 40}}, {0.52, {110, 40, 20}},
    {0.60, {200, 90, 30}},   {1.00, {255, 214, 110}},
};

// The same horizon in ice blue.
inline constexpr RampKey iceChrome[] = {
    {0.00, {236, 250, 255}}, {0.42, {90, 170, 240}}, {0.52, {20, 30, 90}},
    {0.60, {60, 100, 200}},  {1.00, {170, 230, 255}},
};

// Renders text (capitals among A E I L N O R T V) centred in a width x height picture, top row first.
// Other characters are skipped.
std::vector<imaging::Rgb> RenderChromeText(std::string_view text, int width, int height, const ChromeStyle& style);

}  // namespace vorlane::artgen
