/*
 * Checks the built-in bitmap font through GlyphRow, one byte per row with the leftmost pixel in
 * bit 0x80. Every printable ASCII character must have a distinct glyph, with ink everywhere but
 * the space, the rightmost column and the bottom row left blank as spacing. Every other byte falls
 * back to the glyph of 127, and rows outside the cell read as zero.
 */
#include "platform/font.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace vorlane::platform {
namespace {

using Glyph = std::array<std::uint8_t, glyphHeight>;

// Collects all glyphHeight rows of one character into a comparable array.
Glyph GlyphOf(unsigned char character) {
    Glyph glyph{};
    for (int row = 0; row < glyphHeight; ++row) glyph[row] = GlyphRow(character, row);
    return glyph;
}

bool HasInk(const Glyph& glyph) {
    for (std::uint8_t row : glyph) {
        if (row != 0) return true;
    }
    return false;
}

TEST(Font, EveryPrintableCharacterHasItsOwnGlyph) {
    std::set<Glyph> seen;
    for (int character = 32; character < 127; ++character) {
        const Glyph glyph = GlyphOf(static_cast<unsigned char>(character));
        EXPECT_EQ(HasInk(glyph), character != ' ') << static_cast<char>(character);
        // insert reports false when an equal glyph is already in the set, i.e. two characters
        // would look the same.
        EXPECT_TRUE(seen.insert(glyph).second) << "same glyph twice: " << static_cast<char>(character);
        for (std::uint8_t row : glyph) {
            EXPECT_EQ(row & 1, 0) << "the last column keeps glyphs apart: " << static_cast<char>(character);
        }
        // Row 12 is the gap between lines of text.
        EXPECT_EQ(glyph[glyphHeight - 1], 0) << static_cast<char>(character);
    }
}

TEST(Font, OtherBytesShowAsTheBox) {
    const Glyph box = GlyphOf(127);
    EXPECT_TRUE(HasInk(box));
    // Control characters, tab, newline and bytes above 127 all share the box glyph.
    for (unsigned char character : {0, 9, 10, 31, 128, 200, 255}) {
        EXPECT_EQ(GlyphOf(character), box) << int{character};
    }
}

TEST(Font, RowsOutsideTheCellAreEmpty) {
    EXPECT_EQ(GlyphRow('H', -1), 0);
    EXPECT_EQ(GlyphRow('H', glyphHeight), 0);
}

}  // namespace
}  // namespace vorlane::platform
