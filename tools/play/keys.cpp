/*
 * Turns the bytes a terminal sends into player keys one byte at a time. A three-state machine kept
 * in KeyDecoder lets an escape sequence split across reads still decode. Plain bytes map through
 * PlainKey. ESC followed by '[' or 'O' opens a sequence whose final byte picks the key: C gives
 * NextOrder, D gives PreviousOrder, anything else nothing.
 */
#include "tools/play/keys.h"

namespace vorlane {
namespace {

constexpr std::uint8_t escape = 0x1B;

PlayerKey PlainKey(std::uint8_t byte) {
    switch (byte) {
        case ' ':
            return PlayerKey::Pause;
        case 'n':
        case 'N':
            return PlayerKey::NextFile;
        case 'p':
        case 'P':
            return PlayerKey::PreviousFile;
        case '+':
        case '=':  // + without shift
            return PlayerKey::Louder;
        case '-':
        case '_':
            return PlayerKey::Quieter;
        case 'l':
        case 'L':
            return PlayerKey::Loop;
        case 'q':
        case 'Q':
            return PlayerKey::Quit;
        default:
            return PlayerKey::None;
    }
}

}  // namespace

PlayerKey KeyDecoder::Feed(std::uint8_t byte) {
    switch (state) {
        case State::Plain:
            // A lone ESC yields nothing until the next byte shows whether a sequence follows.
            if (byte == escape) {
                state = State::Escape;
                return PlayerKey::None;
            }
            return PlainKey(byte);
        case State::Escape:
            // CSI ("ESC [") in the normal cursor mode, SS3 ("ESC O") in the application one.
            if (byte == '[' || byte == 'O') {
                state = State::Sequence;
                return PlayerKey::None;
            }
            // A repeated ESC stays in Escape. Any other byte is read as a plain key, so ESC then q
            // still quits.
            state = byte == escape ? State::Escape : State::Plain;
            return byte == escape ? PlayerKey::None : PlainKey(byte);
        case State::Sequence:
            // An ESC inside a sequence abandons it and starts over.
            if (byte == escape) {
                state = State::Escape;
                return PlayerKey::None;
            }
            // Parameters (modifiers such as "1;5") come before the final byte, which is a letter or '~'.
            if (byte >= 0x40 && byte <= 0x7E) {
                state = State::Plain;
                return byte == 'C' ? PlayerKey::NextOrder : byte == 'D' ? PlayerKey::PreviousOrder : PlayerKey::None;
            }
            // Parameter and intermediate bytes are swallowed.
            return PlayerKey::None;
    }
    return PlayerKey::None;
}

}  // namespace vorlane
