/*
 * Checks the RGB565 packing. PackRgb565 clamps each component to 0..255 and keeps its top 5, 6 and
 * 5 bits, and BuildPixelTables fills one table per component whose OR must equal the packed pixel.
 */
#include "effects/pixel_tables.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

struct PackCase {
    int red, green, blue;
    int pixel;
};

TEST(PackRgb565, ClampsAndKeepsTheTopBitsOfEachComponent) {
    // 300, -5, 128 clamps to 255, 0, 128, giving 31 << 11 | 128 >> 3 = 0xF800 | 0x10 = 0xF810.
    const PackCase cases[] = {
        {255, 255, 255, 0xFFFF},
        {300, -5, 128, 0xF810},  // clamped to 255, 0, 128
        {7, 3, 7, 0x0000},       // each component below its first kept bit vanishes
        {8, 0, 0, 0x0800},
        {0, 4, 0, 0x0020},
        {0, 0, 8, 0x0001},
        {-100, 1000, -1, 0x07E0},
    };
    for (const PackCase& c : cases) {
        EXPECT_EQ(PackRgb565(c.red, c.green, c.blue), c.pixel) << c.red << "," << c.green << "," << c.blue;
    }
}

TEST(BuildPixelTables, TablesCombineToThePackedPixel) {
    BuildPixelTables();
    // Strides of 3, 5 and 7 sample the colour cube; the checks after the loop cover 255 in each
    // table.
    for (int r = 0; r < 256; r += 3) {
        for (int g = 0; g < 256; g += 5) {
            for (int b = 0; b < 256; b += 7) {
                ASSERT_EQ(static_cast<int>(redTable[r] | greenTable[g] | blueTable[b]), PackRgb565(r, g, b));
            }
        }
    }
    EXPECT_EQ(redTable[255], 0xF800u);
    EXPECT_EQ(greenTable[255], 0x07E0u);
    EXPECT_EQ(blueTable[255], 0x001Fu);
}

}  // namespace
}  // namespace vorlane
