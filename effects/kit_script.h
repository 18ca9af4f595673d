#pragma once
// The kit's script: UTF-8 text in which a line break is a line break, {pause N} holds the page for
// N hundred frames, {page} clears it and {{ writes a brace. It translates to and from the text
// pager's control bytes (10 new line, 13 and a digit hold, 8 clear page).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

// Where the text cannot be translated: line and column count from 1, columns in characters.
struct ScriptProblem {
    int line = 0;
    int column = 0;
    std::string what;
};

struct ScriptTranslation {
    std::vector<std::uint8_t> bytes;       // the pager's script, without the terminating NUL
    std::optional<ScriptProblem> problem;  // set when the text was refused (bytes are then empty)
};

// Translates script text. Refused: text that is not UTF-8, a character the font cannot draw, an
// unknown or unclosed {...}, a page with more glyphs than the pager holds. A leading byte-order
// mark is skipped and a carriage return before a line feed is part of the line break.
ScriptTranslation ReadScriptText(std::string_view text);

// The pager's bytes (up to the first NUL) as script text. Nothing, with the reason in error, for a
// byte that has no form in the text: a control byte other than the three, a hold code without its
// digit, a byte above 127.
std::optional<std::string> WriteScriptText(std::span<const std::uint8_t> bytes, std::string& error);

// "line L, column C: what".
std::string DescribeScriptProblem(const ScriptProblem& problem);

}  // namespace vorlane
