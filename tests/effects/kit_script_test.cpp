/*
 * Tests the translation between the script text a user edits and the byte string the text pager
 * types. ReadScriptText turns UTF-8 text with brace codes into pager bytes, or into a problem with
 * a line, a column and a message and no bytes. WriteScriptText goes the other way and refuses
 * bytes that have no text form. Good and bad inputs run as parameterised tables, and the embedded
 * script is written out and read back to show that the two directions agree.
 */
#include "effects/kit_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/resources.h"

namespace vorlane {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

struct GoodCase {
    const char* label;
    std::string text;
    Bytes bytes;
};

class ScriptTextTest : public testing::TestWithParam<GoodCase> {};

TEST_P(ScriptTextTest, TranslatesToThePagersBytes) {
    const ScriptTranslation translated = ReadScriptText(GetParam().text);
    ASSERT_FALSE(translated.problem) << DescribeScriptProblem(*translated.problem);
    EXPECT_EQ(translated.bytes, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptTextTest,
                         testing::Values(
                             // The pager's own worked example: H, I, hold 200 frames, clear, K.
                             GoodCase{"PauseAndPage", "HI{pause 2}{page}K", {'H', 'I', 13, '2', 8, 'K'}},
                             GoodCase{"LineBreaks", "A\nB\r\n\nC", {'A', 10, 'B', 10, 10, 'C'}},
                             GoodCase{"Braces", "{{x} }}", BytesOf("{x} }}")},
                             GoodCase{"EveryPause", "{pause 0}{pause 9}", {13, '0', 13, '9'}},
                             GoodCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBFOK", BytesOf("OK")},
                             GoodCase{"Empty", "", {}},
                             GoodCase{"FullPageThenAnother", std::string(2000, 'X') + "{page}" + std::string(2000, 'Y'),
                                      [] {
                                          Bytes bytes(2000, 'X');
                                          bytes.push_back(8);
                                          bytes.insert(bytes.end(), 2000, 'Y');
                                          return bytes;
                                      }()}),
                         [](const testing::TestParamInfo<GoodCase>& info) { return info.param.label; });

struct BadCase {
    const char* label;
    std::string text;
    // Line and column count from 1, and columns count characters rather than bytes.
    int line;
    int column;
    const char* what;  // a part of the message
};

class ScriptProblemTest : public testing::TestWithParam<BadCase> {};

TEST_P(ScriptProblemTest, NamesLineAndColumn) {
    const BadCase& bad = GetParam();
    const ScriptTranslation translated = ReadScriptText(bad.text);
    ASSERT_TRUE(translated.problem);
    EXPECT_EQ(translated.problem->line, bad.line);
    EXPECT_EQ(translated.problem->column, bad.column);
    EXPECT_NE(translated.problem->what.find(bad.what), std::string::npos) << translated.problem->what;
    EXPECT_TRUE(translated.bytes.empty());
}

// Where a code is wrong, the column points at its {, as in column 3 after two spaces. In
// PageTooFull the newline does not count toward the 2000, so the failing character is the 501st b,
// the 2001st character of the page.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptProblemTest,
    testing::Values(
        // Columns count characters: the two-byte e-acute before the failing one is one column.
        BadCase{"LetterOutsideTheFont", "OK\nd\xC3\xA9j\xC3\xA0", 2, 2, "U+00E9 '\xC3\xA9' is not in the font"},
        BadCase{"Tab", "A\tB", 1, 2, "U+0009 (a control character) is not in the font"},
        BadCase{"LoneCarriageReturn", "A\rB", 1, 2, "U+000D (a control character)"},
        BadCase{"UnknownCode", "AB\n  {wait 3}", 2, 3, "unknown code {wait 3}"},
        BadCase{"PauseOfTwoDigits", "{pause 10}", 1, 1, "{pause 10}: the pause is {pause N} with one digit"},
        BadCase{"PauseWithoutDigit", "xy{pause}", 1, 3, "{pause}: the pause is"},
        BadCase{"UnclosedCode", "{page\n}", 1, 1, "a { without its } on the same line"},
        BadCase{"NotUtf8", "ab\xFF", 1, 3, "not UTF-8 text (byte 0xFF)"},
        BadCase{"OverlongUtf8", "\xC0\xAF", 1, 1, "not UTF-8 text (byte 0xC0)"},
        BadCase{"PageTooFull", std::string(1500, 'a') + "\n" + std::string(501, 'b'), 2, 501,
                "the page has more than 2000 characters"}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.label; });

TEST(ScriptProblemTest, DescriptionStartsWithThePlace) {
    EXPECT_EQ(DescribeScriptProblem({3, 14, "unknown code {x}"}), "line 3, column 14: unknown code {x}");
}

TEST(ScriptWriteTest, EmbeddedScriptReadsBackToTheSameBytes) {
    // The STRING resource named 1 is also the script the pager types when none is loaded.
    const std::span<const std::uint8_t> embedded = platform::FindResource("STRING", "1");
    ASSERT_FALSE(embedded.empty());
    std::string error;
    const std::optional<std::string> text = WriteScriptText(embedded, error);
    ASSERT_TRUE(text) << error;
    // The art generator's pages: each ends with its hold, each after the first begins with a clear.
    EXPECT_TRUE(text->starts_with("VORLANE\n-------\n")) << *text;
    EXPECT_NE(text->find("SEE tools/artgen\n{pause 1}{page}THE WARP\n"), std::string::npos) << *text;
    EXPECT_TRUE(text->ends_with("VORLANE - 2026_\n{pause 3}")) << *text;

    // Reading the written text must give back every byte, which shows the writer picked, for each
    // byte, the form the reader maps back to it.
    const ScriptTranslation back = ReadScriptText(*text);
    ASSERT_FALSE(back.problem) << DescribeScriptProblem(*back.problem);
    EXPECT_EQ(back.bytes, Bytes(embedded.begin(), embedded.end()));
}

TEST(ScriptWriteTest, EveryDrawableByteRoundTrips) {
    Bytes bytes;
    for (int code = 32; code <= 127; ++code) bytes.push_back(static_cast<std::uint8_t>(code));
    std::string error;
    const std::optional<std::string> text = WriteScriptText(bytes, error);
    ASSERT_TRUE(text) << error;
    // The 96 bytes from 32 to 127 give 97 characters, because { is written as {{.
    EXPECT_EQ(text->size(), bytes.size() + 1) << "only the brace is doubled";
    EXPECT_EQ(ReadScriptText(*text).bytes, bytes);
}

TEST(ScriptWriteTest, StopsAtTheFirstNul) {
    std::string error;
    // Bytes after the first NUL, here 0x01, are neither written nor refused.
    EXPECT_EQ(WriteScriptText(BytesOf(std::string("AB\0\x01", 4)), error), "AB");
}

TEST(ScriptWriteTest, BytesWithoutATextFormAreRefused) {
    // Byte 13 is refused when no digit follows it, both before 'x' and at the end; offsets count
    // from 0.
    const struct {
        Bytes bytes;
        const char* error;
    } cases[] = {
        {{'A', 13, 'x'}, "byte 13 at offset 1 has no form in the script text"},
        {{'A', 13}, "byte 13 at offset 1"},
        {{9}, "byte 9 at offset 0"},
        {{'A', 'B', 200}, "byte 200 at offset 2"},
    };
    for (const auto& bad : cases) {
        std::string error;
        EXPECT_FALSE(WriteScriptText(bad.bytes, error));
        EXPECT_TRUE(error.starts_with(bad.error)) << error;
    }
}

}  // namespace
}  // namespace vorlane
