#pragma once
// The intro's own art, generated from code: each asset is rebuilt byte for byte on every run.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vorlane::artgen {

struct ArtAsset {
    std::string_view type;       // the resource type: the folder under assets/
    std::string_view name;       // the resource name: the file name without extension
    std::string_view extension;  // with the dot
    std::vector<std::uint8_t> (*make)();
};

// Every generated asset, in a fixed order.
std::span<const ArtAsset> ArtAssets();

std::vector<std::uint8_t> MakeWarpTexture();   // 256 x 256, 8-bit, 255 colours, tiles seamlessly
std::vector<std::uint8_t> MakeTitleLogo();     // 177 x 52, 8-bit, "VORLANE" on black
std::vector<std::uint8_t> MakeTagLogo();       // 114 x 52, 8-bit, the tag on black
std::vector<std::uint8_t> MakeFontSheet();     // 193 x 73, 8-bit, 16 x 6 glyph cells of 11 x 11
std::vector<std::uint8_t> MakeScript();        // the text pager's four pages with their control bytes
std::vector<std::uint8_t> MakeIcon();          // 32 x 32, 24-bit

}  // namespace vorlane::artgen
