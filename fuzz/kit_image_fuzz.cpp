// Feeds arbitrary bytes to the kit's picture path. The first byte picks the place (texture, logo,
// font sheet, icon), the rest is the file. It either refuses with a reason or gives a resource
// that the program's own readers take: a warp texture whose used colours are none black on the
// screen (unless taken as it is), or a picture within its place's limits.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "effects/bmp_image.h"
#include "effects/kit_image.h"
#include "effects/pixel_tables.h"
#include "effects/text_pager.h"
#include "effects/texture.h"
#include "platform/bitmap.h"

namespace vorlane {
namespace {

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "kit_image_fuzz: %s\n", what);
        std::abort();
    }
}

bool Refused(const KitResource& made) {
    Require(made.bytes.empty() != made.problem.empty(), "neither a resource nor a reason, or both");
    return made.bytes.empty();
}

void CheckTexture(std::span<const std::uint8_t> file) {
    const KitResource texture = MakeKitTexture(file);
    if (Refused(texture)) return;
    BmpImage image;
    Require(DecodeBmp(texture.bytes, image) == bmpLoaded && IsWarpTexture(image), "not a warp texture");
    ConvertPaletteTo565(image);
    if (texture.note.empty()) return;  // taken as it is: its colours are the maker's
    std::array<bool, 256> used{};
    for (int k = 0; k < textureSize * textureSize; ++k) used[image.pixels[k]] = true;
    for (int index = 0; index < 256; ++index) {
        Require(!used[index] || image.palette565[index] != 0, "a texel black on the screen");
    }
}

void CheckPicture(const KitResource& made, int maxWidth, int maxHeight) {
    if (Refused(made)) return;
    const auto picture = platform::DecodeBmp(made.bytes);
    Require(picture.has_value(), "an unreadable picture");
    Require(picture->width <= maxWidth && picture->height <= maxHeight, "a picture larger than its place");
}

}  // namespace
}  // namespace vorlane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorlane;
    static const bool tablesBuilt = (BuildPixelTables(), true);
    (void)tablesBuilt;
    if (size == 0) return 0;
    const std::span<const std::uint8_t> file(data + 1, size - 1);
    switch (data[0] % 4) {
        case 0:
            CheckTexture(file);
            break;
        case 1:
            CheckPicture(MakeKitLogo(file), logoBandWidth, logoBandHeight);
            break;
        case 2:
            CheckPicture(MakeKitFont(file), fontSheetWidth, fontSheetHeight);
            break;
        default:
            CheckPicture(MakeKitIcon(file), maxIconSide, maxIconSide);
            break;
    }
    return 0;
}
