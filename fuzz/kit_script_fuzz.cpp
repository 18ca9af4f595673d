// Feeds arbitrary bytes to the kit's script syntax both ways. As text: a translation that is
// taken must write back as text that translates to the same bytes; a refusal must name a place
// inside the text. As the pager's bytes: text written from them must translate back to them, unless
// a page is fuller than the pager holds, which only the text side refuses.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "effects/kit_script.h"

namespace vorlane {
namespace {

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "kit_script_fuzz: %s\n", what);
        std::abort();
    }
}

void TranslateText(std::string_view text) {
    const ScriptTranslation translated = ReadScriptText(text);
    if (translated.problem) {
        Require(translated.bytes.empty(), "a refused text left bytes behind");
        Require(translated.problem->line >= 1 && translated.problem->column >= 1, "a refusal outside the text");
        Require(static_cast<std::size_t>(translated.problem->line) <= text.size() + 1 &&
                    static_cast<std::size_t>(translated.problem->column) <= text.size() + 1,
                "a refusal past the text's end");
        Require(!translated.problem->what.empty(), "a refusal without a reason");
        return;
    }
    for (const std::uint8_t byte : translated.bytes) Require(byte != 0, "a NUL in the pager's script");
    std::string error;
    const std::optional<std::string> written = WriteScriptText(translated.bytes, error);
    Require(written.has_value(), "translated bytes have no text form");
    const ScriptTranslation again = ReadScriptText(*written);
    Require(!again.problem && again.bytes == translated.bytes, "written text does not translate back");
}

void WriteBytes(std::span<const std::uint8_t> bytes) {
    std::string error;
    const std::optional<std::string> written = WriteScriptText(bytes, error);
    if (!written) {
        Require(!error.empty(), "a refusal without a reason");
        return;
    }
    const ScriptTranslation back = ReadScriptText(*written);
    if (back.problem) {
        Require(back.problem->what.starts_with("the page has more than"), "written text is refused");
        return;
    }
    std::vector<std::uint8_t> expected;
    for (const std::uint8_t byte : bytes) {
        if (byte == 0) break;
        expected.push_back(byte);
    }
    Require(back.bytes == expected, "bytes written as text do not come back");
}

}  // namespace
}  // namespace vorlane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vorlane::TranslateText(std::string_view(reinterpret_cast<const char*>(data), size));
    vorlane::WriteBytes(std::span<const std::uint8_t>(data, size));
    return 0;
}
