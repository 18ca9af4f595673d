#pragma once
// The kit's pictures: a BMP or PNG file checked against the rules of its place and turned into the
// resource the program reads instead of its own. Problems and notes are worded to follow the
// file's name and a colon ("700x90 is larger than 640x80").

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "effects/kit_resource.h"
#include "platform/bitmap.h"

namespace vorlane {

// The bands above and below the warp, as wide as the screen; each logo is centred in its own.
inline constexpr int logoBandWidth = 640;
inline constexpr int logoBandHeight = 80;

// The largest icon taken.
inline constexpr int maxIconSide = 256;

// A BMP (by its "BM") or PNG (by its signature) decoded; nothing, with the problem, otherwise.
std::optional<platform::Bitmap> DecodeKitPicture(std::span<const std::uint8_t> file, std::string& problem);

// The warp texture: a 256 x 256 BMP of 8 bits with its colour table right after a 40-byte header
// is taken as it is. Any other picture is scaled to 256 x 256 and reduced to 255 colours, none of
// which is black on the 16-bit screen (black is what the blits leave out), with a note saying so.
KitResource MakeKitTexture(std::span<const std::uint8_t> file);

// A logo: any picture up to the size of a logo band; black is see-through.
KitResource MakeKitLogo(std::span<const std::uint8_t> file);

// The font sheet: a picture of exactly the embedded sheet's size.
KitResource MakeKitFont(std::span<const std::uint8_t> file);

// The window's icon: a picture of at most maxIconSide pixels a side; black is see-through.
KitResource MakeKitIcon(std::span<const std::uint8_t> file);

}  // namespace vorlane
