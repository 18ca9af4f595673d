/*
 * Hands the arguments after the program name to RunXmrender and returns its exit code.
 */
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/xmrender/xmrender.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return vorlane::RunXmrender(args, std::cout, std::cerr);
}
