// The bytes terminals send for the player's keys, arrows in both cursor modes and split across reads.

#include "tools/play/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlane {
namespace {

std::vector<PlayerKey> Decode(const std::string& bytes) {
    KeyDecoder decoder;
    std::vector<PlayerKey> keys;
    for (const char byte : bytes) {
        if (const PlayerKey key = decoder.Feed(static_cast<std::uint8_t>(byte)); key != PlayerKey::None) {
            keys.push_back(key);
        }
    }
    return keys;
}

struct KeyCase {
    std::string bytes;
    std::vector<PlayerKey> keys;
};

class Keys : public testing::TestWithParam<KeyCase> {};

TEST_P(Keys, DecodeAsTerminalsSendThem) { EXPECT_EQ(Decode(GetParam().bytes), GetParam().keys); }

using K = PlayerKey;
INSTANTIATE_TEST_SUITE_P(
    Bytes, Keys,
    testing::Values(KeyCase{" ", {K::Pause}}, KeyCase{"nNpP", {K::NextFile, K::NextFile, K::PreviousFile, K::PreviousFile}},
                    KeyCase{"+=-_", {K::Louder, K::Louder, K::Quieter, K::Quieter}},
                    KeyCase{"lq", {K::Loop, K::Quit}}, KeyCase{"xyz\r\n", {}},
                    KeyCase{"\x1b[C\x1b[D", {K::NextOrder, K::PreviousOrder}},   // normal cursor mode
                    KeyCase{"\x1bOC\x1bOD", {K::NextOrder, K::PreviousOrder}},   // application cursor mode
                    KeyCase{"\x1b[1;5C", {K::NextOrder}},                         // with a modifier
                    KeyCase{"\x1b[A\x1b[B\x1b[5~q", {K::Quit}},                   // other keys' sequences
                    KeyCase{"\x1bq", {K::Quit}},                                  // Escape alone, then a key
                    KeyCase{"\x1b\x1b[C", {K::NextOrder}},
                    KeyCase{"\x1b[\x1b[D", {K::PreviousOrder}}));                 // a sequence cut off

TEST(Keys, ASequenceSplitAcrossReadsIsOneKey) {
    KeyDecoder decoder;
    EXPECT_EQ(decoder.Feed(0x1B), PlayerKey::None);
    EXPECT_EQ(decoder.Feed('['), PlayerKey::None);
    EXPECT_EQ(decoder.Feed('C'), PlayerKey::NextOrder);
    EXPECT_EQ(decoder.Feed('C'), PlayerKey::None);
}

}  // namespace
}  // namespace vorlane
