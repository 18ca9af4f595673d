/*
 * Holds the warp texture and loads it, converting the palette only once the picture has the warp's
 * shape.
 */
#include "effects/texture.h"

namespace vorlane {

BmpImage textureImage;

bool IsWarpTexture(const BmpImage& image) {
    // A negative height marks a top-down BMP and is accepted.
    return image.width == textureSize && (image.height == textureSize || image.height == -textureSize) &&
           image.bitsPerPixel == 8 && image.palette != nullptr;
}

void LoadTexture(std::string_view name) {
    // Freed first so a failed load leaves no earlier texture behind.
    FreeBmpImage(textureImage);
    LoadBmpResource(name, textureImage);
    if (!IsWarpTexture(textureImage)) {
        FreeBmpImage(textureImage);
        return;
    }
    ConvertPaletteTo565(textureImage);
}

}  // namespace vorlane
