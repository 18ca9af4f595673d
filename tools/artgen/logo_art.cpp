// The two logos: the intro's name in gold chrome and a short tag in ice-blue chrome, on pure black
// (the colour key of their blits), each reduced to a 256-colour palette.
#include "imaging/quantize.h"
#include "tools/artgen/art_assets.h"
#include "tools/artgen/chrome_letters.h"

namespace vorlane::artgen {
namespace {

constexpr int paletteSize = 256;

std::vector<std::uint8_t> MakeLogo(std::string_view text, int width, int height, const ChromeStyle& style) {
    const std::vector<imaging::Rgb> picture = RenderChromeText(text, width, height, style);
    const imaging::IndexedImage indexed = imaging::QuantizeOnBlack(picture, paletteSize);
    return imaging::EncodeIndexedBmp(width, height, indexed.palette, indexed.pixels);
}

}  // namespace

std::vector<std::uint8_t> MakeTitleLogo() {
    const ChromeStyle style{.capHeight = 35, .strokeHalfWidth = 0.1, .letterGap = 0.1, .slant = 0.18,
                            .ramp = goldChrome, .outline = {48, 14, 40}, .shadow = {20, 14, 56}};
    return MakeLogo("VORLANE", 177, 52, style);
}

std::vector<std::uint8_t> MakeTagLogo() {
    const ChromeStyle style{.capHeight = 30, .strokeHalfWidth = 0.11, .letterGap = 0.12, .slant = 0.18,
                            .ramp = iceChrome, .outline = {16, 18, 60}, .shadow = {36, 12, 48}};
    return MakeLogo("INTRO", 114, 52, style);
}

}  // namespace vorlane::artgen
