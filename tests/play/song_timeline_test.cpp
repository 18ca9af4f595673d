// Where each order begins, derived by hand from rows of 5,292 frames.

#include "tools/play/song_timeline.h"

#include <gtest/gtest.h>

#include "music/xm_loader.h"
#include "tests/play/play_fixture.h"

namespace vorlane {
namespace {

using test::fixtureFramesPerRow;

// Writes the fixture module out as XM bytes and loads it back, so the timeline comes from a Song
// as the loader builds it. The limit of 1 << 24 (16,777,216) frames lies well past these songs: 12
// rows of 5,292 frames is 63,504.
std::vector<std::int64_t> Starts(const XmModule& module) {
    const std::unique_ptr<Song> song = LoadXm(WriteXm(module)).song;
    return OrderStartFrames(*song, test::fixtureRate, PlayMode::Tracker, 1 << 24);
}

TEST(OrderStartFrames, EachOrderBeginsAfterTheRowsBeforeIt) {
    const XmModule module = test::FixtureXm({.orders = 3, .rows = 4});
    EXPECT_EQ(Starts(module), (std::vector<std::int64_t>{0, 4 * fixtureFramesPerRow, 8 * fixtureFramesPerRow}));
}

TEST(OrderStartFrames, AnOrderThatIsJumpedOverIsNeverReached) {
    XmModule module = test::FixtureXm({.orders = 3, .rows = 4});
    module.patterns[0].At(0, 1) = XmCell{0, 0, 0, 0x0B, 2};  // position jump to order 2 after row 0
    // Effect 0x0B with parameter 2 jumps after the first row. Order 1 is skipped and reports -1,
    // and order 2 starts one row in, at 5,292 frames.
    EXPECT_EQ(Starts(module), (std::vector<std::int64_t>{0, -1, fixtureFramesPerRow}));
}

TEST(OrderStartFrames, StopsAtTheLimit) {
    const XmModule module = test::FixtureXm({.orders = 3, .rows = 4});
    const std::unique_ptr<Song> song = LoadXm(WriteXm(module)).song;
    // A limit of 5 rows: order 1 begins at 4 rows (21,168 frames), inside the limit. Order 2 would
    // begin at 8 rows, past it, so it reports -1 just as an unreached order does.
    EXPECT_EQ(OrderStartFrames(*song, test::fixtureRate, PlayMode::Tracker, 5 * fixtureFramesPerRow),
              (std::vector<std::int64_t>{0, 4 * fixtureFramesPerRow, -1}));
}

}  // namespace
}  // namespace vorlane
