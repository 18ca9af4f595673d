/*
 * Builds the whole song as one XM module of fourteen 64-row patterns. Each section function writes
 * one pattern into a fresh Sheet through Written, layering drum, bass, pad, arpeggio and lead
 * parts from the part helpers and the phrase strings below. ComposeTrack fills the module header,
 * takes its instruments from MakeInstruments and plays the patterns once each in the order listed.
 * Turnaround, the last pattern, ends with a position jump to kLoopOrder, which is also the restart
 * position. Playback therefore skips the two intro patterns and loops from ThemeCall onwards.
 */
#include "tools/compose_track/compose_track.h"

#include <functional>
#include <vector>

#include "tools/compose_track/notes.h"
#include "tools/compose_track/phrase.h"
#include "tools/compose_track/sheet.h"
#include "tools/compose_track/track_instruments.h"
#include "tools/compose_track/track_parts.h"

namespace vorlane::track {
namespace {

// A minor, 125 BPM, a row is a sixteenth note. The lead's call and answer over Am F C G are the
// theme; the variation lifts to F G Em Am and Dm G C E; the break falls through F Em Dm E with
// pads, bells and a slow lead, then builds up on Dm and E with snare rolls and a noise riser, and
// the return lands on the theme's A minor.
constexpr const char* kCall =
    "A-4:3 C-5:3 E-5:4 D-5:2 C-5:4 "
    "A-4:3 C-5:3 F-5:4 E-5:2 C-5:4 "
    "G-4:3 C-5:3 E-5:4 G-5:2 E-5:4 "
    "D-5:10v ---:2 B-4:2 D-5:2";
// Every phrase string totals 64 rows, one pattern, and each quoted group fills one 16-row bar. For
// example, the call's first bar is 3+3+4+2+4 = 16, and its last bar is 10+2+2+2 = 16.
constexpr const char* kAnswer =
    "E-5:3 D-5:3 C-5:4 B-4:2 C-5:4 "
    "A-4:3 C-5:3 F-5:4 E-5:2 F-5:4 "
    "G-5:3 E-5:3 C-5:4 D-5:2 E-5:4 "
    "D-5:6 C-5:2 B-4:8v";
// This is the answer with a different last bar. Its closing B carries the f mark, so PlayPhrase
// slides it down over its final two rows (60 and 61). The key-off it would get at row 64 falls
// outside the pattern and is dropped.
constexpr const char* kAnswerFalling =
    "E-5:3 D-5:3 C-5:4 B-4:2 C-5:4 "
    "A-4:3 C-5:3 F-5:4 E-5:2 F-5:4 "
    "G-5:3 E-5:3 C-5:4 D-5:2 E-5:4 "
    "D-5:6 E-5:2 D-5:4 B-4:4f";
// The last bar is a D held for all 16 rows with vibrato. It ends at row 64, the pattern's end, so
// PlayPhrase writes the cutoff fade on row 63 instead of leaving the note to be cut by the next
// pattern.
constexpr const char* kAnswerHeld =
    "E-5:3 D-5:3 C-5:4 B-4:2 C-5:4 "
    "A-4:3 C-5:3 F-5:4 E-5:2 F-5:4 "
    "G-5:3 E-5:3 C-5:4 D-5:2 E-5:4 "
    "D-5:16v";
constexpr const char* kTurnLine =
    "A-5:8v G-5:4g F-5:4 "
    "G-5:6 D-5:2 B-4:4 D-5:4 "
    "E-5:8v G-5:4 B-5:4 "
    "A-5:12v E-5:4";
constexpr const char* kLiftLine =
    "F-5:6 E-5:2 D-5:4 A-4:4 "
    "B-4:6 D-5:2 G-5:8v "
    "E-5:4 G-5:4 C-6:8v "
    "B-5:8v G#5:4 E-5:4";
constexpr const char* kBreakLine =
    "C-5:6v A-4:2 C-5:4 F-5:4g "
    "E-5:14v ---:2 "
    "D-5:6v A-4:2 D-5:4 F-5:4 "
    "E-5:8v G#4:4 B-4:4";
// The held A fills bar 0. The G runs from row 16 to 28, with vibrato from row 18 and a volume
// slide on rows 19 to 27. Because a rest follows the G, it gets a key-off at row 28, and the lead
// stays silent for the last 36 rows of the build-up.
constexpr const char* kBuildLine = "A-4:16v G-4:12vx ---:36";

constexpr int kEchoDelay = 3;  // rows: a dotted eighth behind the lead

// Channel volumes of the mix (0..64). Twelve channels sum without attenuation, so these keep the
// loudest moments a few decibels below full scale.
constexpr int kKickLevel = 56;
constexpr int kSnareLevel = 58;
constexpr int kHatLevel = 43;
constexpr int kBassLevel = 64;
constexpr int kHeldBassLevel = 48;
constexpr int kPadLevel = 26;
constexpr int kBreakPadLevel = 28;
constexpr int kEchoLevel = 22;
constexpr int kChipLevel = 28;
constexpr int kPluckLevel = 32;
constexpr int kBellLevel = 28;

// The line is parsed once and played twice. The first copy goes on the lead channel at the
// sample's own volume. With echo, the same notes go to the echo channel kEchoDelay rows later, at
// level 22 and a fixed panning of 0xC8. The echo's last three rows land past row 63 and are
// dropped by the Sheet.
void Lead(Sheet& sheet, const char* line, bool echo) {
  const std::vector<PhraseNote> phrase = ParsePhrase(line);
  PlayPhrase(sheet, phrase, 0, {kLeadChannel, kLead});
  if (echo) PlayPhrase(sheet, phrase, kEchoDelay, {kEchoChannel, kLead, kEchoLevel, 0, 0xC8});
}

// Provides the theme's rhythm section without the melody. Kick, backbeat, open off-beat hats and
// octave bass all run through Am F C G for all four bars.
void ThemeGroove(Sheet& sheet, bool ghostNotes) {
  FourOnTheFloor(sheet, {0, 4}, kKickLevel);
  Backbeat(sheet, {0, 4}, kSnareLevel, ghostNotes);
  HiHats(sheet, {0, 4}, HatStyle::OpenOffbeats, kHatLevel);
  Bassline(sheet, kTheme, {0, 4}, BassStyle::Octaves, kBassLevel);
}

void IntroWash(Sheet& sheet) {
  Pads(sheet, kTheme, {0, 4}, true, 0);
  PadSwell(sheet, 1, kPadLevel);
  // Integer arithmetic gives 28 * 3 / 4 = 21. The chip line below also gets 21, and the hats get
  // 43 * 2 / 3 = 28.
  Bells(sheet, kTheme, {0, 4}, kBellLevel * 3 / 4);
  ChipArpeggio(sheet, kTheme, {2, 4}, kChipLevel * 3 / 4);
  HiHats(sheet, {2, 4}, HatStyle::Eighths, kHatLevel * 2 / 3);
  Riser(sheet, 32);
}

void IntroPulse(Sheet& sheet) {
  Crash(sheet, 0);
  FourOnTheFloor(sheet, {0, 4}, kKickLevel);
  // The snare runs at half level (58 / 2 = 29), and only over the last two bars.
  Backbeat(sheet, {2, 4}, kSnareLevel / 2, false);
  HiHats(sheet, {0, 4}, HatStyle::Sixteenths, kHatLevel);
  Bassline(sheet, kTheme, {0, 4}, BassStyle::Offbeats, kBassLevel);
  Pads(sheet, kTheme, {0, 4}, false, 0);
  ChipArpeggio(sheet, kTheme, {0, 4}, kChipLevel);
}

void ThemeCall(Sheet& sheet) {
  Crash(sheet, 0);
  ThemeGroove(sheet, false);
  Pads(sheet, kTheme, {0, 4}, false, 0);
  ChipArpeggio(sheet, kTheme, {0, 4}, kChipLevel);
  Lead(sheet, kCall, false);
}

void ThemeAnswer(Sheet& sheet) {
  ThemeGroove(sheet, false);
  Pads(sheet, kTheme, {0, 4}, false, 0);
  ChipArpeggio(sheet, kTheme, {0, 4}, kChipLevel);
  Lead(sheet, kAnswer, false);
  // Two ghost snares sit on the pattern's last two rows, at 58 / 3 = 19 and 58 / 2 = 29, leading
  // into the next pattern.
  sheet.Note(62, kSnareChannel, kDrumNote, kSnare, kSnareLevel / 3);
  sheet.Note(63, kSnareChannel, kDrumNote, kSnare, kSnareLevel / 2);
}

void ThemeCallEcho(Sheet& sheet) {
  ThemeGroove(sheet, true);
  Pads(sheet, kTheme, {0, 4}, false, 0);
  BrokenChords(sheet, kTheme, {0, 4}, kPluckLevel);
  Lead(sheet, kCall, true);
}

void ThemeAnswerFill(Sheet& sheet) {
  // The kick and backbeat cover only the first three bars. The last bar (rows 48 to 63) gets just
  // the hand-placed kicks at 48 and 52 and a snare at 52, which leaves rows 56 onward to the tom
  // fill.
  FourOnTheFloor(sheet, {0, 3}, kKickLevel);
  sheet.Note(48, kKickChannel, kDrumNote, kKick, kKickLevel);
  sheet.Note(52, kKickChannel, kDrumNote, kKick, kKickLevel);
  Backbeat(sheet, {0, 3}, kSnareLevel, true);
  sheet.Note(52, kSnareChannel, kDrumNote, kSnare, kSnareLevel);
  HiHats(sheet, {0, 4}, HatStyle::OpenOffbeats, kHatLevel);
  Bassline(sheet, kTheme, {0, 4}, BassStyle::Octaves, kBassLevel);
  Pads(sheet, kTheme, {0, 4}, false, 0);
  BrokenChords(sheet, kTheme, {0, 4}, kPluckLevel);
  Lead(sheet, kAnswerFalling, true);
  TomFill(sheet, 56);
}

// Opening variations start with a crash, keep the backbeat for all four bars and use sixteenth
// hats. Closing ones use open off-beat hats and free the last bar for a snare roll from row 48 and
// a pad release at row 56. In both cases the bass glides and the lead is echoed.
void Variation(Sheet& sheet, const Progression& chords, const char* line, bool opening) {
  if (opening) Crash(sheet, 0);
  FourOnTheFloor(sheet, {0, 4}, kKickLevel);
  Backbeat(sheet, {0, opening ? 4 : 3}, kSnareLevel, true);
  HiHats(sheet, {0, 4}, opening ? HatStyle::Sixteenths : HatStyle::OpenOffbeats, kHatLevel);
  Bassline(sheet, chords, {0, 4}, BassStyle::Gliding, kBassLevel);
  Pads(sheet, chords, {0, 4}, false, 0);
  ChipArpeggio(sheet, chords, {0, 4}, kChipLevel);
  Lead(sheet, line, true);
  if (!opening) {
    SnareRoll(sheet, 48);
    PadRelease(sheet, 56);
  }
}

void Break(Sheet& sheet) {
  Crash(sheet, 0);
  Pads(sheet, kDescent, {0, 4}, true, kBreakPadLevel);
  Bassline(sheet, kDescent, {0, 4}, BassStyle::Held, kHeldBassLevel);
  Bells(sheet, kDescent, {0, 4}, kBellLevel);
  Lead(sheet, kBreakLine, false);
}

// The bass is held for two bars and then drives. Kicks enter in bar 2 at three quarters of their
// level, and from row 48 they double to every second row. A snare roll and a riser start at row
// 32, sixteenth hats fill the last bar, and the pads release at row 56.
void BuildUp(Sheet& sheet) {
  Pads(sheet, kDescent, {0, 4}, false, 0);
  Bassline(sheet, kDescent, {0, 2}, BassStyle::Held, kHeldBassLevel);
  Bassline(sheet, kDescent, {2, 4}, BassStyle::Driving, kBassLevel);
  Bells(sheet, kDescent, {0, 2}, kBellLevel);
  Lead(sheet, kBuildLine, false);
  FourOnTheFloor(sheet, {2, 3}, kKickLevel * 3 / 4);
  // Each kick is one step louder than the last: 56 * 3 / 4 = 42 at row 48, rising to 42 + (62 -
  // 48) / 2 = 49 at row 62.
  for (int row = 48; row < kRows; row += 2) {
    sheet.Note(row, kKickChannel, kDrumNote, kKick, kKickLevel * 3 / 4 + (row - 48) / 2);
  }
  SnareRoll(sheet, 32);
  HiHats(sheet, {3, 4}, HatStyle::Sixteenths, kHatLevel * 4 / 5);
  ChipArpeggio(sheet, kDescent, {2, 4}, kChipLevel * 3 / 4);
  Riser(sheet, 32);
  PadRelease(sheet, 56);
}

// Opening returns crash, and the others switch on ghost notes in the groove. With chipDouble, the
// chip plays the lead line itself an octave up (transpose 12) at 28 / 2 = 14, instead of
// arpeggiating the chords.
void Return(Sheet& sheet, const char* line, bool opening, bool chipDouble) {
  if (opening) Crash(sheet, 0);
  ThemeGroove(sheet, !opening);
  // The third argument is true only for the first return (opening, no chip double).
  Pads(sheet, kTheme, {0, 4}, opening && !chipDouble, kPadLevel);
  BrokenChords(sheet, kTheme, {0, 4}, kPluckLevel);
  if (chipDouble) {
    PlayPhrase(sheet, ParsePhrase(line), 0, {kChipChannel, kChip, kChipLevel / 2, 12});
  } else {
    ChipArpeggio(sheet, kTheme, {0, 4}, kChipLevel * 3 / 4);
  }
  Lead(sheet, line, true);
}

void Turnaround(Sheet& sheet) {
  FourOnTheFloor(sheet, {0, 3}, kKickLevel);
  Backbeat(sheet, {0, 3}, kSnareLevel, true);
  HiHats(sheet, {0, 4}, HatStyle::OpenOffbeats, kHatLevel);
  Bassline(sheet, kTheme, {0, 4}, BassStyle::Octaves, kBassLevel);
  Pads(sheet, kTheme, {0, 4}, false, 0);
  BrokenChords(sheet, kTheme, {0, 4}, kPluckLevel);
  Lead(sheet, kAnswerHeld, true);
  TomFill(sheet, 56);
  // The jump sits on the last row of the effects channel, so the whole pattern plays before
  // playback returns to order kLoopOrder.
  sheet.Effect(kRows - 1, kFxChannel, kPositionJump, kLoopOrder);
}

// Each pattern gets its own kRows by kChannelCount sheet. The pattern is returned by value, which
// copies it out of the local sheet before the sheet is destroyed.
XmPattern Written(const std::function<void(Sheet&)>& write) {
  Sheet sheet(kRows, kChannelCount);
  write(sheet);
  return sheet.Pattern();
}

}  // namespace

XmModule ComposeTrack() {
  XmModule module;
  module.name = "vorlane";
  module.channelCount = kChannelCount;
  // Speed 6 at tempo 125 means six ticks of 20 ms each, or 0.12 s per row. At four rows a beat,
  // that makes 125 beats a minute.
  module.defaultSpeed = 6;
  module.defaultBpm = 125;
  // This must name the same order as the Turnaround's position jump, so that a player which wraps
  // past the last order restarts at the same place.
  module.restartPosition = kLoopOrder;
  module.instruments = MakeInstruments();
  module.patterns = {
      Written(IntroWash),
      Written(IntroPulse),
      Written(ThemeCall),
      Written(ThemeAnswer),
      Written(ThemeCallEcho),
      Written(ThemeAnswerFill),
      Written([](Sheet& s) { Variation(s, kTurn, kTurnLine, true); }),
      Written([](Sheet& s) { Variation(s, kLift, kLiftLine, false); }),
      Written(Break),
      Written(BuildUp),
      Written([](Sheet& s) { Return(s, kCall, true, false); }),
      Written([](Sheet& s) { Return(s, kAnswer, false, false); }),
      Written([](Sheet& s) { Return(s, kCall, true, true); }),
      Written(Turnaround),
  };
  // The orders play each pattern once in the listed sequence, 0 to 13. That count fits the uint8_t
  // cast.
  for (std::size_t i = 0; i < module.patterns.size(); ++i) module.orders.push_back(static_cast<std::uint8_t>(i));
  return module;
}

}  // namespace vorlane::track
