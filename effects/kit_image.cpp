/*
 * Turns a user's BMP or PNG file into the bytes of one kit resource, or into a refusal with its
 * reason. A texture file already laid out like the warp's own texture is kept byte for byte. Any
 * other texture is decoded, scaled by area to textureSize square, reduced to at most 255 colours
 * away from black and written as an indexed BMP with a note. Logo, font and icon files are
 * decoded, checked against their size limits and rewritten as RGB BMPs.
 */
#include "effects/kit_image.h"

#include <algorithm>
#include <iterator>

#include "effects/bmp_image.h"
#include "effects/text_pager.h"
#include "effects/texture.h"
#include "imaging/bmp_writer.h"
#include "imaging/quantize.h"
#include "imaging/scale.h"
#include "platform/png_file.h"

namespace vorlane {
namespace {

constexpr std::uint8_t pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int textureColours = 255;  // entry 255 stays unused, as in the embedded texture
constexpr std::size_t bmpHeaders = 14 + 40;

std::uint32_t Le(std::span<const std::uint8_t> file, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    // Reads bytes little-endian bytes starting at at; bytes 0x42, 0x4D give Le(file, 0, 2) =
    // 0x4D42.
    for (int k = bytes - 1; k >= 0; --k) value = value << 8 | file[at + static_cast<std::size_t>(k)];
    return value;
}

bool IsPng(std::span<const std::uint8_t> file) {
    return file.size() >= std::size(pngSignature) &&
           std::equal(std::begin(pngSignature), std::end(pngSignature), file.begin());
}

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// "a 512x300 PNG", "a 512x300 BMP of 24 bits".
std::string Describe(std::span<const std::uint8_t> file, const platform::Bitmap& picture) {
    const std::string size = SizeText(picture.width, picture.height);
    if (IsPng(file)) return "a " + size + " PNG";
    // A file that is not a PNG was decoded as a BMP, so bytes 28 and 29 hold its bit count.
    return "a " + size + " BMP of " + std::to_string(Le(file, 28, 2)) + " bits";
}

// Laid out exactly as the warp's own texture, which the texture loader reads without looking at
// the header's size or the pixels' offset.
bool IsTextureAsStored(std::span<const std::uint8_t> file) {
    // Bytes 14 to 17 hold the info header's size, so only a 40-byte header passes.
    if (file.size() < bmpHeaders || Le(file, 0, 2) != 0x4D42 || Le(file, 14, 4) != 40) return false;
    const std::uint32_t colours = Le(file, 46, 4) == 0 ? 256 : Le(file, 46, 4);
    // Byte 10 holds the pixels' offset, which must follow the colour table directly. With
    // colours-used 0, that offset is 54 + 1024 = 1078.
    if (colours > 256 || Le(file, 10, 4) != bmpHeaders + 4 * colours) return false;
    BmpImage image;
    return DecodeBmp(file, image) == bmpLoaded && IsWarpTexture(image) &&
           file.size() >= bmpHeaders + 4 * colours + std::size_t{textureSize} * textureSize;
}

std::vector<imaging::Rgb> ToRgb(const platform::Bitmap& picture) {
    std::vector<imaging::Rgb> pixels;
    pixels.reserve(picture.pixels.size());
    for (const std::uint32_t colour : picture.pixels) {
        // Bitmap pixels are 0x00RRGGBB: bits 16 to 23 are red and the low byte is blue.
        pixels.push_back({static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                          static_cast<std::uint8_t>(colour)});
    }
    return pixels;
}

// A colour that the 16-bit screen would show as pure black becomes the darkest blue it does not.
void KeepOffScreenBlack(std::vector<imaging::Rgb>& palette) {
    for (imaging::Rgb& colour : palette) {
        if (platform::ReduceToRgb565(std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 |
                                     colour.blue) == 0) {
            // A colour reduces to 0 only when blue is below 8, and blue 8 keeps the top 5-bit
            // field at 1, so the pixel is no longer 0.
            colour.blue = 8;
        }
    }
}

KitResource Refused(std::string problem) { return {{}, std::move(problem), {}}; }

KitResource AsRgbBmp(const platform::Bitmap& picture) {
    return {imaging::EncodeRgbBmp(picture.width, picture.height, ToRgb(picture)), {}, {}};
}

}  // namespace

std::optional<platform::Bitmap> DecodeKitPicture(std::span<const std::uint8_t> file, std::string& problem) {
    // The PNG signature is tested first, and "BM" in the first two bytes selects the BMP decoder.
    // Anything else is refused without decoding.
    if (IsPng(file)) return platform::DecodePng(file, &problem);
    if (file.size() >= 2 && file[0] == 'B' && file[1] == 'M') return platform::DecodeBmp(file, &problem);
    problem = "neither a BMP nor a PNG file";
    return std::nullopt;
}

KitResource MakeKitTexture(std::span<const std::uint8_t> file) {
    if (IsTextureAsStored(file)) return {std::vector<std::uint8_t>(file.begin(), file.end()), {}, {}};
    std::string problem;
    const std::optional<platform::Bitmap> picture = DecodeKitPicture(file, problem);
    if (!picture) return Refused(problem);

    std::vector<imaging::Rgb> pixels = ToRgb(*picture);
    if (picture->width != textureSize || picture->height != textureSize) {
        // Only a picture of another size is scaled; a 512x300 picture, for example, is averaged to
        // textureSize square without keeping its aspect.
        pixels = imaging::ScaleByArea(pixels, picture->width, picture->height, textureSize, textureSize);
    }
    imaging::IndexedImage reduced = imaging::QuantizeOffBlack(pixels, textureColours);
    // Done after quantizing, so no palette entry written to the BMP reduces to pixel 0.
    KeepOffScreenBlack(reduced.palette);
    KitResource texture;
    texture.bytes = imaging::EncodeIndexedBmp(textureSize, textureSize, reduced.palette, reduced.pixels);
    texture.note = "converted from " + Describe(file, *picture) + " to " + SizeText(textureSize, textureSize) +
                   " with " + std::to_string(reduced.palette.size()) +
                   (reduced.palette.size() == 1 ? " colour" : " colours");
    return texture;
}

KitResource MakeKitLogo(std::span<const std::uint8_t> file) {
    std::string problem;
    const std::optional<platform::Bitmap> picture = DecodeKitPicture(file, problem);
    if (!picture) return Refused(problem);
    // A logo may be smaller than its band on either side and keeps its own size, but it may not be
    // larger.
    if (picture->width > logoBandWidth || picture->height > logoBandHeight) {
        return Refused(SizeText(picture->width, picture->height) + " is larger than " +
                       SizeText(logoBandWidth, logoBandHeight));
    }
    return AsRgbBmp(*picture);
}

KitResource MakeKitFont(std::span<const std::uint8_t> file) {
    std::string problem;
    const std::optional<platform::Bitmap> picture = DecodeKitPicture(file, problem);
    if (!picture) return Refused(problem);
    // Unlike logos and icons, a font sheet must match both sides exactly.
    if (picture->width != fontSheetWidth || picture->height != fontSheetHeight) {
        return Refused(SizeText(picture->width, picture->height) + " is not the font sheet's size " +
                       SizeText(fontSheetWidth, fontSheetHeight) + " (" + std::to_string(fontColumns) + " x " +
                       std::to_string(fontRows) + " cells of " + SizeText(fontGlyphSide, fontGlyphSide) +
                       " with 1-pixel gutters)");
    }
    return AsRgbBmp(*picture);
}

KitResource MakeKitIcon(std::span<const std::uint8_t> file) {
    std::string problem;
    const std::optional<platform::Bitmap> picture = DecodeKitPicture(file, problem);
    if (!picture) return Refused(problem);
    if (picture->width > maxIconSide || picture->height > maxIconSide) {
        return Refused(SizeText(picture->width, picture->height) + " is larger than " +
                       SizeText(maxIconSide, maxIconSide));
    }
    return AsRgbBmp(*picture);
}

}  // namespace vorlane
