/*
 * Checks the composed song in two stages: ComposeTrack builds a module in memory and WriteXm turns
 * it into bytes. The tests require the embedded XM resource to match those bytes exactly and
 * composing to be repeatable. They also hold the song's shape and samples to fixed limits: channel
 * count, file size, length at the default tempo, where jumps may occur, and sample depths and loop
 * kinds.
 */
#include "tools/compose_track/compose_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/resources.h"
#include "tools/xmwriter/xm_writer.h"

namespace vorlane::track {
namespace {

// Effect numbers the shape test looks for in pattern cells.
constexpr std::uint8_t kPositionJump = 0x0B;
constexpr std::uint8_t kPatternBreak = 0x0D;
constexpr std::uint8_t kSetSpeed = 0x0F;

TEST(ComposeTrack, EmbeddedTrackIsWhatTheComposerWrites) {
  const std::vector<std::uint8_t> composed = WriteXm(ComposeTrack());
  const std::span<const std::uint8_t> embedded = platform::FindResource("XM", "TRACK");
  // Sizes are compared first because std::mismatch walks only the composed bytes' length and would
  // otherwise read past the end of the embedded span.
  ASSERT_EQ(embedded.size(), composed.size())
      << "run compose_track from the repository root and commit assets/XM/TRACK.xm";
  const auto mismatch = std::mismatch(composed.begin(), composed.end(), embedded.begin());
  EXPECT_EQ(mismatch.first, composed.end()) << "first difference at byte " << (mismatch.first - composed.begin());
}

TEST(ComposeTrack, ComposingTwiceGivesTheSameBytes) { EXPECT_EQ(WriteXm(ComposeTrack()), WriteXm(ComposeTrack())); }

TEST(ComposeTrack, ShapeOfTheSong) {
  const XmModule module = ComposeTrack();
  EXPECT_GE(module.channelCount, 8);
  EXPECT_LE(module.channelCount, 16);
  EXPECT_LT(WriteXm(module).size(), 1u << 20);
  EXPECT_EQ(module.flags & 1, 1);

  // Every order plays through (no jump or break before the end), at the default tempo.
  int rows = 0;
  // Orders are walked in play order, so the row total is the song's length through one pass before
  // the jump back.
  for (std::size_t order = 0; order < module.orders.size(); ++order) {
    const XmPattern& pattern = module.patterns.at(module.orders[order]);
    rows += pattern.rowCount;
    for (std::size_t i = 0; i < pattern.cells.size(); ++i) {
      const XmCell& cell = pattern.cells[i];
      // Cells are stored row by row, channelCount to a row, so the index divided by channelCount
      // gives the row, and the last row is rowCount minus one.
      const bool lastCellRow = i / static_cast<std::size_t>(pattern.channelCount) + 1 == pattern.rowCount;
      const bool lastOrder = order + 1 == module.orders.size();
      EXPECT_NE(cell.effect, kSetSpeed) << "order " << order;
      EXPECT_NE(cell.effect, kPatternBreak) << "order " << order;
      // Only a cell in the final row of the final order may carry the position jump.
      if (!(lastOrder && lastCellRow)) {
        EXPECT_NE(cell.effect, kPositionJump) << "order " << order;
      }
    }
  }
  // At 125 BPM a tick lasts 2.5 / 125 = 0.02 s, so a row at speed 6 lasts 0.12 s and 90 s needs
  // 750 rows.
  const double secondsPerTick = 2.5 / module.defaultBpm;
  EXPECT_GE(rows * module.defaultSpeed * secondsPerTick, 90.0);

  // The last row jumps back to the loop point.
  const XmPattern& last = module.patterns.at(module.orders.back());
  // The last channelCount cells form the final row of the last pattern.
  const bool jumps = std::any_of(last.cells.end() - last.channelCount, last.cells.end(), [](const XmCell& cell) {
    return cell.effect == kPositionJump && cell.parameter == kLoopOrder;
  });
  EXPECT_TRUE(jumps);
  EXPECT_LT(kLoopOrder, static_cast<int>(module.orders.size()));
  EXPECT_EQ(module.restartPosition, kLoopOrder);
}

TEST(ComposeTrack, SamplesCoverBothDepthsAndLoopKinds) {
  const XmModule module = ComposeTrack();
  bool eightBit = false, sixteenBit = false, forward = false, pingPong = false;
  for (const XmInstrument& instrument : module.instruments) {
    ASSERT_FALSE(instrument.samples.empty()) << instrument.name;
    for (const XmSample& sample : instrument.samples) {
      eightBit |= sample.bits == 8;
      sixteenBit |= sample.bits == 16;
      forward |= sample.loop == XmLoop::Forward;
      pingPong |= sample.loop == XmLoop::PingPong;
      // A loop must end within the sample's values.
      EXPECT_LE(sample.loopStart + sample.loopLength, sample.values.size()) << sample.name;
    }
  }
  EXPECT_TRUE(eightBit && sixteenBit && forward && pingPong);
}

}  // namespace
}  // namespace vorlane::track
