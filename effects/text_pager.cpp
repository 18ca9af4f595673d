#include "effects/text_pager.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/resources.h"

namespace vorlane {
namespace {

constexpr std::string_view scriptType = "STRING";
constexpr std::string_view scriptName = "1";
constexpr std::int32_t firstCharacter = 32;
constexpr std::int32_t largestSheet = 4096;  // glyph cells per side; more is no font

constexpr char newLine = 10;
constexpr char pauseCode = 13;
constexpr char clearCode = 8;

// The pen moves without wrapping; keeping it in a range far from overflow makes every later
// x + width sum safe, and no glyph out there is visible anyway.
std::int32_t MovePen(std::int32_t pen, std::int32_t by) {
    constexpr std::int64_t limit = std::int64_t{1} << 30;
    return static_cast<std::int32_t>(std::clamp(std::int64_t{pen} + by, -limit, limit));
}

}  // namespace

TextPager::~TextPager() { fontSheet.Release(); }

int TextPager::Create(platform::Display* directDraw, std::string_view bitmapName, std::int32_t newGlyphWidth,
                      std::int32_t newGlyphHeight, std::int32_t glyphColumns, std::int32_t glyphRows,
                      std::int32_t newStartX, std::int32_t newStartY) {
    glyphWidth = newGlyphWidth;
    glyphHeight = newGlyphHeight;
    // A sheet from an earlier Create must not stand in for a missing one.
    fontSheet.Release();
    fontSheet.LoadBitmap(directDraw, bitmapName);

    glyphSources = 0;
    glyphSourceX.reset();
    glyphSourceY.reset();
    if (glyphColumns > 0 && glyphRows > 0 && glyphColumns <= largestSheet && glyphRows <= largestSheet) {
        glyphSources = glyphColumns * glyphRows;
        glyphSourceX = std::make_unique<std::int32_t[]>(static_cast<std::size_t>(glyphSources));
        glyphSourceY = std::make_unique<std::int32_t[]>(static_cast<std::size_t>(glyphSources));
        for (std::int32_t row = 0; row < glyphRows; ++row) {
            for (std::int32_t column = 0; column < glyphColumns; ++column) {
                const std::int32_t k = row * glyphColumns + column;
                glyphSourceX[k] = 1 + column * (glyphWidth + 1);
                glyphSourceY[k] = 1 + row * (glyphHeight + 1);
            }
        }
    }

    startX = newStartX;
    startY = newStartY;
    LoadScript(platform::FindResource(scriptType, scriptName));
    return 1;
}

void TextPager::LoadScript(std::span<const std::uint8_t> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    const auto length = std::min<std::size_t>(static_cast<std::size_t>(end - bytes.begin()),
                                              std::numeric_limits<std::int32_t>::max() - 1);
    text = std::make_unique<char[]>(length + 1);
    if (length > 0) std::memcpy(text.get(), bytes.data(), length);
    textLength = static_cast<std::int32_t>(length);
    cursor = 0;
    pauseFrames = 0;
    ClearPage();
}

int TextPager::Step(SurfaceBase& destination) {
    if (pauseFrames > 0) {
        --pauseFrames;
    } else {
        ReadCharacter();
    }
    DrawPage(destination);
    return 1;
}

void TextPager::ClearPage() {
    glyphCount = 0;
    penX = startX;
    penY = startY;
}

void TextPager::ReadCharacter() {
    if (!text) return;
    const auto code = static_cast<signed char>(text[cursor]);
    if (code == 0) {  // the end: start over on an empty page
        cursor = 0;
        ClearPage();
        return;
    }
    ++cursor;
    if (code >= firstCharacter) {
        if (glyphCount < maxPageGlyphs) {
            page[glyphCount++] = PlacedGlyph{penX, penY, static_cast<std::uint8_t>(code)};
            penX = MovePen(penX, glyphWidth);
        }
    } else if (code == newLine) {
        penX = startX;
        penY = MovePen(penY, glyphHeight);
    } else if (code == pauseCode) {
        // The digit is consumed with the code, but a code at the very end leaves the NUL to be read.
        const char digit = text[cursor];
        if (digit != '\0') {
            ++cursor;
            pauseFrames = digit >= '0' && digit <= '9' ? framesPerPauseUnit * (digit - '0') : 0;
        }
    } else if (code == clearCode) {
        ClearPage();
    }
}

void TextPager::DrawPage(SurfaceBase& destination) {
    const std::int32_t drawnWidth = glyphWidth - 1;  // the cell's last column and row are not drawn
    const std::int32_t drawnHeight = glyphHeight - 1;
    for (std::int32_t k = 0; k < glyphCount; ++k) {
        const PlacedGlyph& glyph = page[k];
        const std::int32_t index = glyph.character - firstCharacter;
        if (index < 0 || index >= glyphSources) continue;
        fontSheet.BltTo(destination, glyph.x, glyph.y, drawnWidth, drawnHeight, glyphSourceX[index],
                        glyphSourceY[index], drawnWidth, drawnHeight);
    }
}

}  // namespace vorlane
