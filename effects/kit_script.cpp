/*
 * Translates between the kit's script text and the pager's control bytes. ScriptReader walks the
 * text once with a byte cursor and keeps the line and column for its message. Each step handles a
 * line break, a brace code or one UTF-8 character. The first refusal stops the loop and drops
 * every byte gathered so far. WriteScriptText goes the other way, byte by byte up to the first
 * NUL, and fails on the first byte that has no written form.
 */
#include "effects/kit_script.h"

#include <algorithm>
#include <cstdio>

#include "effects/text_pager.h"

namespace vorlane {
namespace {

// These values are the pager's control bytes and have to match the ones its reader tests for.
constexpr std::uint8_t newLine = 10;
constexpr std::uint8_t pauseCode = 13;
constexpr std::uint8_t clearCode = 8;
constexpr char32_t firstGlyph = 32;  // the font's cells hold the codes from here on, one each
// With 16 x 6 cells this is 32 + 96 - 1 = 127, so DEL is a glyph and nothing above ASCII is.
constexpr char32_t lastGlyph = firstGlyph + fontColumns * fontRows - 1;
// The UTF-8 byte-order mark, skipped only at the very start of the text.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t longestEcho = 24;  // characters of an unknown code repeated in its message

struct CodePoint {
    char32_t value;
    std::size_t length;  // bytes
};

// One strictly formed UTF-8 sequence (no overlong forms, surrogates or values past U+10FFFF).
std::optional<CodePoint> DecodeUtf8(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[at + k]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return CodePoint{lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        // Leads past 0xF4 would begin values above U+10FFFF.
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    // Checked before any continuation byte is read, so a sequence cut off by the end of the text
    // is refused and nothing past the end is read.
    if (text.size() - at < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return std::nullopt;
        value = value << 6 | (byte(k) & 0x3F);
    }
    // For example, E0 80 80 decodes to 0, which is below 0x800, so it is refused as overlong.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return CodePoint{value, length};
}

std::string CodeName(char32_t value) {
    char name[16];
    // At least four hex digits: 0x7 becomes U+0007 and 0x1F600 becomes U+1F600.
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(value));
    return name;
}

// A code as written, shortened when long (never inside a character).
std::string Echo(std::string_view code) {
    std::size_t kept = std::min(code.size(), longestEcho);
    while (kept < code.size() && kept > 0 && (static_cast<std::uint8_t>(code[kept]) & 0xC0) == 0x80) --kept;
    std::string echo = "{";
    echo.append(code.substr(0, kept));
    echo.append(kept < code.size() ? "...}" : "}");
    return echo;
}

class ScriptReader {
public:
    explicit ScriptReader(std::string_view text) : text(text) {}

    ScriptTranslation Read() {
        if (text.starts_with(byteOrderMark)) at = byteOrderMark.size();
        while (at < text.size() && !problem) ReadOne();
        // A refusal returns no bytes, not even those read before it.
        if (problem) return {{}, std::move(problem)};
        return {std::move(bytes), std::nullopt};
    }

private:
    void ReadOne() {
        // A compare with count 2 is safe at the last byte because it clamps to what is left. A
        // lone carriage return is not a line break; it is refused below as a control character.
        if (text.compare(at, 2, "\r\n") == 0 || text[at] == '\n') {
            bytes.push_back(newLine);
            at += text[at] == '\r' ? 2 : 1;
            ++line;
            column = 1;
            return;
        }
        if (text[at] == '{') {
            ReadCode();
            return;
        }
        const std::optional<CodePoint> point = DecodeUtf8(text, at);
        if (!point) {
            char what[40];
            std::snprintf(what, sizeof what, "not UTF-8 text (byte 0x%02X)", static_cast<std::uint8_t>(text[at]));
            Refuse(what);
            return;
        }
        if (point->value < firstGlyph || point->value > lastGlyph) {
            // C1 controls, U+0080 to U+009F, are named by their code only and are not echoed.
            const bool control = point->value < firstGlyph || (point->value >= 0x80 && point->value < 0xA0);
            Refuse(CodeName(point->value) +
                   (control ? " (a control character)" : " '" + std::string(text.substr(at, point->length)) + "'") +
                   " is not in the font, which has the characters 32 to 127 (space to ~ and DEL)");
            return;
        }
        // The value is at most 127 here, so it fits in a byte and its length is 1.
        AddGlyph(static_cast<std::uint8_t>(point->value), point->length);
    }

    // "{{", "{pause N}" or "{page}", all on one line.
    void ReadCode() {
        // {{ is one glyph but two bytes of text, which AddGlyph steps past.
        if (text.compare(at, 2, "{{") == 0) {
            AddGlyph('{', 2);
            return;
        }
        // Searching for the line feed as well keeps a code on one line: "{pause" followed by a
        // line break stops at the line feed and is refused.
        const std::size_t close = text.find_first_of("}\n", at);
        if (close == std::string_view::npos || text[close] != '}') {
            Refuse("a { without its } on the same line (write {{ for a brace)");
            return;
        }
        const std::string_view code = text.substr(at + 1, close - at - 1);
        const std::size_t length = close + 1 - at;
        if (code == "page") {
            bytes.push_back(clearCode);
            // Only {page} starts the glyph count again; line breaks do not.
            pageGlyphs = 0;
        } else if (code.size() == 7 && code.starts_with("pause ") && code[6] >= '0' && code[6] <= '9') {
            bytes.push_back(pauseCode);
            bytes.push_back(static_cast<std::uint8_t>(code[6]));
        } else if (code.starts_with("pause")) {
            Refuse(Echo(code) + ": the pause is {pause N} with one digit N, 0 to 9 (hundreds of frames)");
            return;
        } else {
            Refuse("unknown code " + Echo(code) + " (the codes are {pause N}, {page} and {{ for a brace)");
            return;
        }
        at += length;
        // The column moves by the code's byte length, for example 9 for {pause 5}.
        column += static_cast<int>(length);  // codes are ASCII apart from an unknown one, refused above
    }

    void AddGlyph(std::uint8_t code, std::size_t length) {
        // The count is raised before the byte is added, so the 2001st glyph of a page is refused
        // at its own position.
        if (++pageGlyphs > TextPager::maxPageGlyphs) {
            Refuse("the page has more than " + std::to_string(TextPager::maxPageGlyphs) +
                   " characters, as many as the pager holds (start a new page with {page})");
            return;
        }
        bytes.push_back(code);
        at += length;
        ++column;
    }

    // Read's loop stops as soon as this is set, so the problem reported is the first one met.
    void Refuse(std::string what) { problem = ScriptProblem{line, column, std::move(what)}; }

    std::string_view text;
    std::size_t at = 0;
    int line = 1;
    int column = 1;
    std::int32_t pageGlyphs = 0;
    std::vector<std::uint8_t> bytes;
    std::optional<ScriptProblem> problem;
};

}  // namespace

ScriptTranslation ReadScriptText(std::string_view text) { return ScriptReader(text).Read(); }

std::optional<std::string> WriteScriptText(std::span<const std::uint8_t> bytes, std::string& error) {
    // Only the bytes before the first NUL are written, so a terminator and anything after it are
    // left out.
    const std::size_t end =
        static_cast<std::size_t>(std::find(bytes.begin(), bytes.end(), std::uint8_t{0}) - bytes.begin());
    std::string text;
    for (std::size_t at = 0; at < end; ++at) {
        const std::uint8_t byte = bytes[at];
        // '{' is tested before the glyph range that contains it, so it is doubled and reads back
        // as one brace.
        if (byte == '{') {
            text += "{{";
        } else if (byte >= firstGlyph && byte <= lastGlyph) {
            text += static_cast<char>(byte);
        } else if (byte == newLine) {
            text += '\n';
        } else if (byte == clearCode) {
            text += "{page}";
        } else if (byte == pauseCode && at + 1 < end && bytes[at + 1] >= '0' && bytes[at + 1] <= '9') {
            text += "{pause ";
            // ++at consumes the digit together with the code.
            text += static_cast<char>(bytes[++at]);
            text += '}';
        } else {
            char what[96];
            // For example, byte 200 at offset 5 gives "byte 200 at offset 5 has no form in the
            // script text".
            std::snprintf(what, sizeof what, "byte %u at offset %zu has no form in the script text",
                          static_cast<unsigned>(byte), at);
            error = what;
            return std::nullopt;
        }
    }
    return text;
}

std::string DescribeScriptProblem(const ScriptProblem& problem) {
    return "line " + std::to_string(problem.line) + ", column " + std::to_string(problem.column) + ": " + problem.what;
}

}  // namespace vorlane
