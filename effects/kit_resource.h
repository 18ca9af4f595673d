#pragma once
// What a kit's file becomes: the resource read in place of the embedded one, or why it does not fit.
// Problems and notes are worded to follow the file's name and a colon.

#include <cstdint>
#include <string>
#include <vector>

namespace vorlane {

struct KitResource {
    std::vector<std::uint8_t> bytes;  // the resource in the form the program reads; empty when refused
    std::string problem;              // when refused: what is wrong
    std::string note;                 // when taken with a change or a flaw: what it was
};

}  // namespace vorlane
