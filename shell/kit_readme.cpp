/*
 * Keeps the exported kit's README as one fixed text and hands it out as a view. The string states
 * each kit file's sizes, colours and script codes for the person editing the kit.
 */
#include "shell/kit_readme.h"

namespace vorlane {
namespace {

// The limits written here (256x256, 640x80, 193x73, 2000 characters a page, pause 0 to 9) are
// plain text: nothing in this code ties them to the checks that enforce them, so a changed rule
// elsewhere must be changed here by hand. The script codes are described literally, so a change to
// how {pause N}, {page} or {{ are read needs a matching change in these lines.
constexpr char readme[] =
    "VORLANE KIT\n"
    "===========\n"
    "\n"
    "These files are the intro's pictures, text and music. Change any of them, then run\n"
    "\n"
    "    vorlane --kit THIS-FOLDER\n"
    "\n"
    "A file that is not here is taken from the program as built. Every file is checked\n"
    "before anything starts: one that does not fit is named with what is wrong, and\n"
    "nothing plays.\n"
    "\n"
    "texture.bmp (or texture.png)\n"
    "    The picture the warp bends, repeated in every direction (one whose edges meet\n"
    "    looks best). A 256x256 BMP of 8 bits (with a palette) is used as it is. Any\n"
    "    other BMP or PNG, of any size, is scaled to 256x256 and reduced to 255\n"
    "    colours, none of them black; vorlane says so when it starts.\n"
    "\n"
    "logo-top.bmp, logo-bottom.bmp (or .png)\n"
    "    The logos above and below the warp: up to 640x80 each, centred in their\n"
    "    640x80 band. Black is see-through, and so is any colour that dark (under 8\n"
    "    of 255 in red and blue and under 4 in green).\n"
    "\n"
    "font.bmp (or font.png)\n"
    "    The letters: exactly 193x73, a grid of 16 columns and 6 rows of 11x11 cells\n"
    "    with a line of 1 pixel between and around them. The cells hold the characters\n"
    "    from space (32) to 127 in order, row by row; of each cell the top-left 10x10\n"
    "    pixels are drawn. Black is see-through.\n"
    "\n"
    "script.txt\n"
    "    The text typed onto the panel, one character a frame, in UTF-8. A line break\n"
    "    is a line break, and three codes do the rest:\n"
    "        {pause N}   hold the page for N hundred frames (N is 0 to 9; about two\n"
    "                    seconds each)\n"
    "        {page}      clear the page\n"
    "        {{          write a {\n"
    "    Only the font's characters may appear: space to ~ (and 127). A page holds at\n"
    "    most 2000 of them. After the last one the text starts again from the top.\n"
    "\n"
    "music.xm\n"
    "    The music: a FastTracker 2 module (XM) that the player loads.\n"
    "\n"
    "icon.bmp (or icon.png)\n"
    "    The window's icon, up to 256x256. Black is see-through.\n";

}  // namespace

// The string_view is built from a pointer, so its length stops at the array's terminating null.
// The array has static storage, so the view stays valid for the whole program.
std::string_view KitReadme() { return readme; }

}  // namespace vorlane
