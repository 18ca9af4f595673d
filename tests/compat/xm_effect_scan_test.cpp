// The effect scanner on writer-built modules whose effect usage is known cell by cell.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bench/music/compat/xm_effect_scan.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane::compat {
namespace {

using Counts = std::map<std::string, int>;

// Two channels. Pattern 0 holds one of each kind of cell the scanner tells apart; pattern 1 holds a
// note delay the order list never plays; the order list plays pattern 0 twice.
XmModule Module(XmEncoding encoding) {
    XmModule module = XmModule::OneSample(XmSample::Pcm8(std::vector<std::int8_t>(32, 20)), 8);
    module.channelCount = 2;
    module.patterns.clear();
    XmPattern& played = module.AddPattern(8);
    played.encoding = encoding;
    played.At(0, 0) = XmCell{49, 1, 0x65, 0x0E, 0x12};  // volume slide down, fine portamento up
    played.At(0, 1) = XmCell{kXmKeyOff, 0, 0x9A, 0x14, 0x00};  // key-off, fine volume up, K at tick 0
    played.At(1, 0) = XmCell{0, 0, 0x40, 0x14, 0x03};  // set volume (not counted), K at tick 3
    played.At(1, 1) = XmCell{0, 0, 0xF2, 0x0E, 0xC3};  // tone portamento, note cut
    played.At(2, 0) = XmCell{0, 0, 0, 0x00, 0x37};     // arpeggio
    played.At(2, 1) = XmCell{0, 0, 0, 0x00, 0x00};     // nothing
    played.At(3, 0) = XmCell{0, 0, 0xC8, 0x21, 0x12};  // panning, extra fine portamento (X)
    played.At(7, 1) = XmCell{0, 0, 0, 0x0E, 0xC0};     // another note cut
    XmPattern& skipped = module.AddPattern(8);
    skipped.At(0, 0) = XmCell{0, 0, 0, 0x0E, 0xD2};
    module.orders = {0, 0};
    return module;
}

const Counts expected = {{"v-", 1}, {"E1", 1}, {"off", 1}, {"vU", 1}, {"K", 1}, {"Kt", 1},
                         {"vM", 1}, {"EC", 2}, {"0", 1}, {"vP", 1}, {"X", 1}};

TEST(XmEffectScanTest, CountsEachEffectOfThePlayedPatternsOnce) {
    for (const XmEncoding encoding : {XmEncoding::Packed, XmEncoding::Unpacked}) {
        const std::optional<EffectUsage> usage = ScanXmEffects(WriteXm(Module(encoding)));
        ASSERT_TRUE(usage.has_value());
        EXPECT_EQ(usage->channels, 2);
        EXPECT_EQ(usage->patternsScanned, 1);
        EXPECT_EQ(usage->counts, expected) << (encoding == XmEncoding::Packed ? "packed" : "unpacked");
    }
}

TEST(XmEffectScanTest, PatternHeaderLengthComesFromTheFile) {
    // The writer declares the longer header; the four bytes it adds go in after the nine it writes.
    XmModule module = Module(XmEncoding::Packed);
    module.patterns[0].headerLength = 13;
    std::vector<std::uint8_t> bytes = WriteXm(module);
    const auto firstPatternData = bytes.begin() + 60 + 276 + 9;
    bytes.insert(firstPatternData, {0xEE, 0xEE, 0xEE, 0xEE});
    const std::optional<EffectUsage> usage = ScanXmEffects(bytes);
    ASSERT_TRUE(usage.has_value());
    EXPECT_EQ(usage->counts, expected);
}

TEST(XmEffectScanTest, AFileCutInsideItsPatternsIsScannedAsFarAsItGoes) {
    XmModule module = Module(XmEncoding::Unpacked);
    module.instruments.clear();
    std::vector<std::uint8_t> bytes = WriteXm(module);
    // The header, pattern 0's header and its first row (two cells of five bytes): only row 0 remains.
    bytes.resize(60 + 276 + 9 + 10);
    const std::optional<EffectUsage> usage = ScanXmEffects(bytes);
    ASSERT_TRUE(usage.has_value());
    EXPECT_EQ(usage->counts, (Counts{{"v-", 1}, {"E1", 1}, {"off", 1}, {"vU", 1}, {"K", 1}}));
}

TEST(XmEffectScanTest, RefusesWhatIsNotAVersion104Module) {
    std::vector<std::uint8_t> bytes = WriteXm(Module(XmEncoding::Packed));
    EXPECT_FALSE(ScanXmEffects({bytes.data(), 100}).has_value());
    XmModule older = Module(XmEncoding::Packed);
    older.version = 0x0103;
    EXPECT_FALSE(ScanXmEffects(WriteXm(older)).has_value());
    bytes[9] = 'm';
    EXPECT_FALSE(ScanXmEffects(bytes).has_value());
}

}  // namespace
}  // namespace vorlane::compat
