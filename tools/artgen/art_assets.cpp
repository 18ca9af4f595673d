/*
 * Lists each generated asset with its resource type, name, extension and generator; the static
 * array outlives the call, so the returned span stays valid.
 */
#include "tools/artgen/art_assets.h"

namespace vorlane::artgen {

std::span<const ArtAsset> ArtAssets() {
    static const ArtAsset assets[] = {
        {"BMP", "IDB_BITMAP3", ".bmp", MakeWarpTexture},
        {"BITMAP", "102", ".bmp", MakeTitleLogo},
        {"BITMAP", "103", ".bmp", MakeTagLogo},
        {"BITMAP", "104", ".bmp", MakeFontSheet},
        {"STRING", "1", ".txt", MakeScript},
        {"ICON", "101", ".bmp", MakeIcon},
    };
    return assets;
}

}  // namespace vorlane::artgen
