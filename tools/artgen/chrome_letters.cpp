/*
 * Draws slanted capitals as signed distance fields and shades them like chrome tubes. MakeLetter
 * gives each supported letter centreline strokes in cap-height units. TextShape lays the letters
 * side by side, centres and slants them, and answers the signed pixel distance to the nearest
 * stroke edge. RenderChromeText takes 16 samples per pixel, and ShadeSample chooses tube fill,
 * outline ring, drop shadow or black for each sample before the samples are averaged.
 */
#include "tools/artgen/chrome_letters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlane::artgen {
namespace {

struct Point {
    double x;
    double y;
};

// A stroke centreline: a straight segment, or the outline of a rounded rectangle (radius > 0).
struct Stroke {
    Point from;
    Point to;
    double radius = 0;
};

struct Letter {
    double width;  // in units of the cap height
    std::vector<Stroke> strokes;
};

constexpr int samplesPerAxis = 4;
constexpr double outlineWidth = 1.3;           // pixels
constexpr Point shadowOffset = {2.5, 2.5};     // pixels

// Projects p onto the segment, clamps the projection to its ends and measures to that point; a
// zero-length segment measures to a. For p (0.5, 1) on (0, 0) to (1, 0), t is 0.5 and the distance
// 1.
double SegmentDistance(Point p, Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    const double t = lengthSquared > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0) : 0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Signed rounded-box distance made absolute, so only the outline counts and the shape is a ring.
// For the box (0, 0) to (1, 1) with radius 0.2 and p at its centre, qx and qy are -0.3, the signed
// value -0.5 and the result 0.5.
double RoundRectOutlineDistance(Point p, Point corner0, Point corner1, double radius) {
    const double cx = (corner0.x + corner1.x) / 2;
    const double cy = (corner0.y + corner1.y) / 2;
    const double qx = std::abs(p.x - cx) - ((corner1.x - corner0.x) / 2 - radius);
    const double qy = std::abs(p.y - cy) - ((corner1.y - corner0.y) / 2 - radius);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
    return std::abs(outside);
}

double StrokeDistance(Point p, const Stroke& stroke) {
    return stroke.radius > 0 ? RoundRectOutlineDistance(p, stroke.from, stroke.to, stroke.radius)
                             : SegmentDistance(p, stroke.from, stroke.to);
}

// Centrelines sit half a stroke inside the letter's box, so strokes end flush with it.
Letter MakeLetter(char code, double w) {
    // y grows downward from 0 at the cap top to 1 at the baseline, and w is the half stroke width.
    const double top = w;
    const double bottom = 1 - w;
    const double middle = 0.5;
    const auto box = [w](double width) { return std::pair{w, width - w}; };
    switch (code) {
        case 'A': {
            const auto [l, r] = box(0.66);
            const double c = (l + r) / 2;
            const double barY = 0.64;
            // The bar's half length follows the legs so its ends meet them: with w 0.1, l 0.1, r
            // 0.56 and c 0.33, it is 0.54 / 0.8 * 0.23, about 0.155.
            const double barInset = (barY - top) / (bottom - top) * (c - l);
            return {0.66, {{{l, bottom}, {c, top}}, {{c, top}, {r, bottom}}, {{c - barInset, barY}, {c + barInset, barY}}}};
        }
        case 'E': {
            const auto [l, r] = box(0.52);
            return {0.52, {{{l, top}, {l, bottom}}, {{l, top}, {r, top}}, {{l, middle}, {r - 0.08, middle}}, {{l, bottom}, {r, bottom}}}};
        }
        case 'I':
            // Width 2w lets the single stem fill the letter exactly.
            return {2 * w, {{{w, top}, {w, bottom}}}};
        case 'L': {
            const auto [l, r] = box(0.5);
            return {0.5, {{{l, top}, {l, bottom}}, {{l, bottom}, {r, bottom}}}};
        }
        case 'N': {
            const auto [l, r] = box(0.6);
            return {0.6, {{{l, top}, {l, bottom}}, {{l, top}, {r, bottom}}, {{r, top}, {r, bottom}}}};
        }
        case 'O': {
            const auto [l, r] = box(0.62);
            return {0.62, {{{l, top}, {r, bottom}, 0.2}}};
        }
        case 'R': {
            const auto [l, r] = box(0.58);
            // The bowl is a rounded-rectangle outline from the stem down to just past the middle;
            // the leg starts 45% across the box.
            return {0.58, {{{l, top}, {l, bottom}}, {{l, top}, {r, middle + w / 2}, 0.14}, {{l + 0.45 * (r - l), middle + w / 2}, {r, bottom}}}};
        }
        case 'T': {
            const auto [l, r] = box(0.6);
            return {0.6, {{{l, top}, {r, top}}, {{0.3, top}, {0.3, bottom}}}};
        }
        case 'V': {
            const auto [l, r] = box(0.64);
            return {0.64, {{{l, top}, {(l + r) / 2, bottom}}, {{(l + r) / 2, bottom}, {r, top}}}};
        }
        default:
            // No strokes tells TextShape to skip the character.
            return {0, {}};
    }
}

struct PlacedLetter {
    double left;  // pixels, before the slant
    Letter letter;
};

class TextShape {
public:
    // Holds style by reference, so the style must outlive the shape. A gap goes only between
    // letters: VORLANE at cap height 35 with w and gap 0.1 has widths summing to 4.12 and gaps to
    // 0.6, so x ends at 165.2 pixels.
    TextShape(std::string_view text, int width, int height, const ChromeStyle& style) : style(style) {
        double x = 0;
        for (char code : text) {
            Letter letter = MakeLetter(code, style.strokeHalfWidth);
            if (letter.strokes.empty()) continue;
            if (!letters.empty()) x += style.letterGap * style.capHeight;
            letters.push_back({x, std::move(letter)});
            x += letters.back().letter.width * style.capHeight;
        }
        // Centres cap height plus shadow drop: at height 52, top is (52 - 35 - 2.5) / 2 = 7.25 and
        // the baseline 42.25.
        top = (height - style.capHeight - shadowOffset.y) / 2;
        baseline = top + style.capHeight;
        // Centre the slanted block with its shadow: the middle row is shifted by half the slant.
        originX = (width - x - shadowOffset.x) / 2 - style.slant * style.capHeight / 2;
    }

    // Distance in pixels from p to the letters' edge: negative inside.
    double Distance(Point p) const {
        const double unit = style.capHeight;
        // Undoes the slant: points higher above the baseline are shifted left before the lookup,
        // so the drawn letters lean right.
        const double x = p.x - originX - style.slant * (baseline - p.y);
        double nearest = std::numeric_limits<double>::max();
        for (const PlacedLetter& placed : letters) {
            const Point local{(x - placed.left) / unit, (p.y - top) / unit};
            for (const Stroke& stroke : placed.letter.strokes) nearest = std::min(nearest, StrokeDistance(local, stroke));
        }
        // Nearest centreline distance minus half a stroke is the signed edge distance in cap
        // units, scaled back to pixels; with no letters nearest stays at the double maximum and
        // every point is outside.
        return (nearest - style.strokeHalfWidth) * unit;
    }

    double VerticalPosition(double y) const { return (y - top) / style.capHeight; }

private:
    const ChromeStyle& style;
    std::vector<PlacedLetter> letters;
    double top = 0;
    double baseline = 0;
    double originX = 0;
};

struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;
};

Colour FromRgb(const imaging::Rgb& rgb) { return {double(rgb.red), double(rgb.green), double(rgb.blue)}; }

// Needs a non-empty ramp with rising positions; beyond either end the end colour holds. For
// goldChrome at 0.47, f is 0.5 between the keys at 0.42 and 0.52, giving (178, 105, 30).
Colour RampAt(std::span<const RampKey> ramp, double position) {
    if (position <= ramp.front().position) return FromRgb(ramp.front().colour);
    for (std::size_t k = 1; k < ramp.size(); ++k) {
        if (position <= ramp[k].position) {
            const double f = (position - ramp[k - 1].position) / (ramp[k].position - ramp[k - 1].position);
            const Colour a = FromRgb(ramp[k - 1].colour);
            const Colour b = FromRgb(ramp[k].colour);
            return {a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f, a.blue + (b.blue - a.blue) * f};
        }
    }
    return FromRgb(ramp.back().colour);
}

// A tube of round cross-section lit from the upper left, seen from the front.
Colour ShadeFill(const TextShape& shape, Point p, double distance, const ChromeStyle& style) {
    constexpr double step = 0.25;
    // Central differences a quarter pixel each way point away from the stroke centre.
    double gx = shape.Distance({p.x + step, p.y}) - shape.Distance({p.x - step, p.y});
    double gy = shape.Distance({p.x, p.y + step}) - shape.Distance({p.x, p.y - step});
    const double gradientLength = std::hypot(gx, gy);
    if (gradientLength > 0) {
        gx /= gradientLength;
        gy /= gradientLength;
    }
    // Depth is 0 at the edge and 1 half a stroke inside, so the normal lies sideways at the rim
    // and faces the viewer on the centreline. Since ShadeFill only gets negative distances, depth
    // and height exceed zero and the normal never has zero length.
    const double depth = std::clamp(-distance / (style.strokeHalfWidth * style.capHeight), 0.0, 1.0);
    const double lean = 1 - depth;
    const double height = std::sqrt(std::max(0.0, 1 - lean * lean));
    double nx = gx * lean;
    double ny = gy * lean;
    double nz = height;
    const double normalLength = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= normalLength;
    ny /= normalLength;
    nz /= normalLength;

    constexpr double lx = -0.45, ly = -0.65, lz = 0.61;  // unit vector toward the light
    // y grows downward, so the negative light components point up and left; the viewer looks along
    // +z.
    const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
    const double hx = lx, hy = ly, hz = lz + 1;  // half-way vector to the viewer
    const double halfLength = std::sqrt(hx * hx + hy * hy + hz * hz);
    const double specular = std::pow(std::max(0.0, (nx * hx + ny * hy + nz * hz) / halfLength), 30);

    const Colour base = RampAt(style.ramp, shape.VerticalPosition(p.y));
    // On the centreline the normal is (0, 0, 1), diffuse 0.61 and light 0.788; shine is added
    // after, so highlights can pass 255.
    const double light = 0.3 + 0.8 * diffuse;
    const double shine = 230 * specular;
    return {base.red * light + shine, base.green * light + shine, base.blue * light + shine};
}

// Order settles overlaps: fill, then a 1.3-pixel outline, then the letters moved 2.5 pixels right
// and down as shadow, then black.
Colour ShadeSample(const TextShape& shape, Point p, const ChromeStyle& style) {
    const double distance = shape.Distance(p);
    if (distance < 0) return ShadeFill(shape, p, distance, style);
    if (distance < outlineWidth) return FromRgb(style.outline);
    if (shape.Distance({p.x - shadowOffset.x, p.y - shadowOffset.y}) < 0) return FromRgb(style.shadow);
    return {};
}

// Clamps before rounding, so highlight overshoot saturates at 255.
std::uint8_t ToByte(double value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); }

}  // namespace

std::vector<imaging::Rgb> RenderChromeText(std::string_view text, int width, int height,
                                           const ChromeStyle& style) {
    const TextShape shape(text, width, height, style);
    std::vector<imaging::Rgb> pixels(static_cast<std::size_t>(width) * height);
    constexpr double sampleCount = samplesPerAxis * samplesPerAxis;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Colour sum;
            for (int sy = 0; sy < samplesPerAxis; ++sy) {
                for (int sx = 0; sx < samplesPerAxis; ++sx) {
                    // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel on each axis, and
                    // their mean is the pixel colour.
                    const Point p{x + (sx + 0.5) / samplesPerAxis, y + (sy + 0.5) / samplesPerAxis};
                    const Colour sample = ShadeSample(shape, p, style);
                    sum.red += sample.red;
                    sum.green += sample.green;
                    sum.blue += sample.blue;
                }
            }
            pixels[static_cast<std::size_t>(y) * width + x] =
                imaging::Rgb{ToByte(sum.red / sampleCount), ToByte(sum.green / sampleCount),
                             ToByte(sum.blue / sampleCount)};
        }
    }
    return pixels;
}

}  // namespace vorlane::artgen
