#pragma once
// Whether the music player can play a kit's module: it is loaded the way the player will load it.

#include <cstdint>
#include <span>
#include <string>

namespace vorlane {

// Empty when the module loads; otherwise what is wrong, worded to follow the file's name and a colon.
std::string KitModuleProblem(std::span<const std::uint8_t> module);

}  // namespace vorlane
