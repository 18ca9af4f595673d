#pragma once
// Types the program's script onto a surface in a bitmap font, one character per frame, page after
// page, starting over when the script ends. Control bytes in the script: 10 starts a new line,
// 13 and a digit d hold the page for 100 * d frames, 8 clears the page.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "display/offscreen_surface.h"
#include "display/surface_base.h"
#include "platform/display.h"

namespace vorlane {

// The intro's font sheet: fontColumns x fontRows cells of fontGlyphSide pixels with 1-pixel
// gutters, character 32 in the first.
inline constexpr std::int32_t fontGlyphSide = 11;
inline constexpr std::int32_t fontColumns = 16;
inline constexpr std::int32_t fontRows = 6;
inline constexpr std::int32_t fontSheetWidth = fontColumns * (fontGlyphSide + 1) + 1;
inline constexpr std::int32_t fontSheetHeight = fontRows * (fontGlyphSide + 1) + 1;

struct PlacedGlyph {
    std::int32_t x;
    std::int32_t y;
    std::uint8_t character;  // 32..127
};

class TextPager {
public:
    static constexpr std::int32_t maxPageGlyphs = 2000;
    static constexpr std::int32_t framesPerPauseUnit = 100;

    TextPager() = default;
    virtual ~TextPager();
    TextPager(const TextPager&) = delete;
    TextPager& operator=(const TextPager&) = delete;

    // Loads the font sheet from bitmap bitmapName (glyphColumns x glyphRows cells of glyphWidth x
    // glyphHeight with 1-pixel gutters, character code 32 first) and the script from string 1, and
    // puts the pen at (startX, startY). A missing sheet draws nothing; a missing script is empty.
    // Returns 1.
    int Create(platform::Display* directDraw, std::string_view bitmapName, std::int32_t glyphWidth,
               std::int32_t glyphHeight, std::int32_t glyphColumns, std::int32_t glyphRows, std::int32_t startX,
               std::int32_t startY);

    // Replaces the script by bytes up to the first NUL (or all of them) and starts on an empty page.
    void LoadScript(std::span<const std::uint8_t> bytes);

    // Reads at most one character (unless holding a page) and draws the page onto destination.
    // Returns 1.
    int Step(SurfaceBase& destination);

    OffscreenSurface fontSheet;
    std::unique_ptr<char[]> text;  // NUL-terminated; null until Create
    std::int32_t textLength = 0;   // characters before the NUL
    std::int32_t glyphCount = 0;
    std::array<PlacedGlyph, maxPageGlyphs> page{};
    std::int32_t cursor = 0;       // index in text of the next character; never past the NUL
    std::int32_t pauseFrames = 0;
    std::int32_t penX = 0;
    std::int32_t penY = 0;
    std::int32_t startX = 0;
    std::int32_t startY = 0;
    std::int32_t glyphWidth = 0;
    std::int32_t glyphHeight = 0;
    std::unique_ptr<std::int32_t[]> glyphSourceX;  // top-left of each glyph's cell in the sheet
    std::unique_ptr<std::int32_t[]> glyphSourceY;
    std::int32_t glyphSources = 0;                 // entries in the two tables

private:
    void ReadCharacter();
    void ClearPage();
    void DrawPage(SurfaceBase& destination);
};

}  // namespace vorlane
