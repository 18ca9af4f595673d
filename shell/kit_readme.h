#pragma once
// The README.txt written into an exported kit: what each file is and the rules it must meet.

#include <string_view>

namespace vorlane {

inline constexpr char kitReadmeName[] = "README.txt";
std::string_view KitReadme();

}  // namespace vorlane
