#pragma once
// The player's keys, read from the bytes a terminal sends; an arrow key comes as an escape sequence
// that may arrive split across reads.

#include <cstdint>

namespace vorlane {

enum class PlayerKey { None, Pause, PreviousOrder, NextOrder, NextFile, PreviousFile, Louder, Quieter, Loop, Quit };

class KeyDecoder {
public:
    // The key that byte completes; None while inside an escape sequence or for bytes that are no key.
    PlayerKey Feed(std::uint8_t byte);

private:
    enum class State { Plain, Escape, Sequence };
    State state = State::Plain;
};

}  // namespace vorlane
