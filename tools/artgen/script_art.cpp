// The text pager's script: four pages of at most 25 characters a line. Each page ends with a pause
// code (byte 13 and one digit: hold for 100 frames per unit), and pages 2 to 4 begin with byte 8,
// which clears the page before. The text ends right after the last pause; the pager restarts there.
#include <string_view>

#include "tools/artgen/art_assets.h"

namespace vorlane::artgen {
namespace {

constexpr char clearPage = 8;
constexpr char pause = 13;

struct Page {
    std::string_view text;  // lines separated by '\n'
    char holdDigit;
};

constexpr Page pages[] = {
    {"VORLANE\n"
     "-------\n"
     "A SMALL INTRO IN C++20.\n"
     "\n"
     "MUSIC: OUR OWN XM PLAYER,\n"
     "32 VOICES, FLOAT MIXING.\n"
     "\n"
     "PICTURES, FONT AND TEXT\n"
     "ARE ALL MADE BY CODE:\n"
     "SEE tools/artgen\n",
     '1'},
    {"THE WARP\n"
     "--------\n"
     "A 256x256 TEXTURE, BENT\n"
     "BY MOVING SINE WAVES.\n"
     "\n"
     "SINES ARE TAKEN ONLY AT\n"
     "THE CORNERS OF 8x8 BLOCKS\n"
     "(3321 OF THEM A FRAME);\n"
     "THE REST IS INTEGER\n"
     "STEPPING.\n",
     '1'},
    {"THE PANEL\n"
     "---------\n"
     "300x300 PIXELS MIXED AT\n"
     "HALF WEIGHT, EIGHT PIXELS\n"
     "A STEP WITH SSE2.\n"
     "\n"
     "THIS TEXT IS TYPED ONE\n"
     "LETTER A FRAME IN AN\n"
     "11x11 BITMAP FONT.\n",
     '2'},
    {"THANKS FOR WATCHING!\n"
     "\n"
     "PRESS ESC TO LEAVE...\n"
     "OR STAY A WHILE: THE\n"
     "SCRIPT STARTS OVER.\n"
     "\n"
     "VORLANE - 2026_\n",
     '3'},
};

}  // namespace

std::vector<std::uint8_t> MakeScript() {
    std::vector<std::uint8_t> bytes;
    bool first = true;
    for (const Page& page : pages) {
        if (!first) bytes.push_back(clearPage);
        first = false;
        bytes.insert(bytes.end(), page.text.begin(), page.text.end());
        bytes.push_back(pause);
        bytes.push_back(static_cast<std::uint8_t>(page.holdDigit));
    }
    return bytes;
}

}  // namespace vorlane::artgen
