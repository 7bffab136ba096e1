/*
 * Drives the drawing operations, the screen header, the screen flags and the key waits, and
 * compares what they leave behind. Each test works on the grid of its own ScreenFixture, often
 * filled with 'X' first, so that a cell wrongly touched or wrongly spared stands out. Attributes
 * are compared as two hex digits per cell, background before foreground. Keys have to be queued
 * before the call that waits for them.
 */
#include "screen/primitives.h"

#include <gtest/gtest.h>

#include "environment/codes.h"
#include "screen/boxes.h"
#include "screen/key_wait.h"
#include "screen/screen_header.h"
#include "testing/screen_test_support.h"

namespace hv {
namespace {

using testing::ScreenFixture;

// Foreground 1 on background 1 could not be seen, so the pair is replaced by 7 on 0 and written
// back through the references; fg and bg must therefore be variables. The empty frame set selects
// a default one, and the cursor ends on the first cell inside the frame.
TEST(DrawBox, InvisiblePairBecomesGreyOnBlackInTheCallersVariables) {
  ScreenFixture f;
  f.Fill('X');
  int16_t fg = 1, bg = 1;
  DrawBox(f.run.env.grid, 2, 3, 5, 8, fg, bg, "", BoxInterior::kKept);
  EXPECT_EQ(fg, 7);
  EXPECT_EQ(bg, 0);
  EXPECT_EQ(f.Text(2, 3, 8), "\xD5\xCD\xCD\xCD\xCD\xB8");
  EXPECT_EQ(f.Text(3, 3, 8), "\xB3XXXX\xB3");  // not filled: interior kept
  EXPECT_EQ(f.Text(5, 3, 8), "\xD4\xCD\xCD\xCD\xCD\xBE");
  EXPECT_EQ(f.Attrs(2, 3, 8), ScreenFixture::Repeat("07", 6));
  EXPECT_EQ(f.Attrs(3, 4, 4), "70");
  EXPECT_EQ(f.run.env.grid.cursorRow, 3);
  EXPECT_EQ(f.run.env.grid.cursorCol, 4);
}

TEST(DrawBox, FilledWithTheGivenFrameSet) {
  ScreenFixture f;
  f.Fill('X');
  int16_t fg = 14, bg = 1;
  // The nine frame characters go row by row: 123 on top, 456 in the middle, 789 at the bottom. The
  // second of each group repeats across the width, 5 being the fill, and anything after the ninth
  // is ignored.
  DrawBox(f.run.env.grid, 1, 1, 3, 4, fg, bg, "123456789extra", BoxInterior::kFilled);
  EXPECT_EQ(f.Text(1, 1, 5), "1223X");
  EXPECT_EQ(f.Text(2, 1, 5), "4556X");
  EXPECT_EQ(f.Text(3, 1, 5), "7889X");
  EXPECT_EQ(f.Attrs(2, 2, 3), "1E1E");
  EXPECT_EQ(fg, 14);
}

TEST(ClearWorkArea, FromRowSixColumnOneLeavesRowTwentyFive) {
  ScreenFixture f;
  f.Fill('X');
  ClearWorkArea(f.run.env.grid, 6, 1);
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(f.Text(r), std::string(80, 'X')) << r;
  for (int r = 6; r <= 24; ++r) {
    EXPECT_EQ(f.Text(r), std::string(80, ' ')) << r;
    EXPECT_EQ(f.Attrs(r), ScreenFixture::Repeat("17", 80)) << r;
  }
  EXPECT_EQ(f.Text(25), std::string(80, 'X'));
  EXPECT_EQ(f.run.env.grid.cursorRow, 6);
  EXPECT_EQ(f.run.env.grid.cursorCol, 1);
}

TEST(ClearToLineEnd, BlanksFromTheColumnAndPutsTheCursorBack) {
  ScreenFixture f;
  f.Fill('X');
  ClearToLineEnd(f.run.env.grid, 9, 78);
  EXPECT_EQ(f.Text(9, 76, 80), "XX   ");
  EXPECT_EQ(f.Text(10, 1, 1), "X");
  EXPECT_EQ(f.run.env.grid.cursorCol, 78);
  ClearToLineEnd(f.run.env.grid, 11, 0);  // off the left edge: the whole row
  EXPECT_EQ(f.Text(11), std::string(80, ' '));
}

TEST(SaveScreenArea, RestoresCellExactlyAndAtAnotherPlace) {
  ScreenFixture f;
  f.run.env.grid.At(2, 2) = Cell{'A', 0x1E};
  f.run.env.grid.At(3, 3) = Cell{'B', 0x8F};
  ScreenBuffer saved;
  SaveScreenArea(f.run.env.grid, 2, 2, 3, 3, saved);
  EXPECT_EQ(saved.width, 2);
  EXPECT_EQ(saved.height, 2);
  // Overwrites the attributes, so that the restore has to bring them back as well as the
  // characters.
  PaintAttribute(f.run.env.grid, 1, 1, 25, 80, 0x08);
  EXPECT_EQ(f.run.env.grid.At(2, 2).ch, 'A');
  EXPECT_EQ(f.run.env.grid.At(2, 2).attr, 0x08);
  RestoreScreenArea(f.run.env.grid, 2, 2, saved);
  EXPECT_EQ(f.run.env.grid.At(2, 2), (Cell{'A', 0x1E}));
  EXPECT_EQ(f.run.env.grid.At(3, 3), (Cell{'B', 0x8F}));
  // A 2 by 2 block at (24, 79) reaches exactly to the last cell, (25, 80).
  RestoreScreenArea(f.run.env.grid, 24, 79, saved);  // partly off the screen
  EXPECT_EQ(f.run.env.grid.At(24, 79), (Cell{'A', 0x1E}));
  EXPECT_EQ(f.run.env.grid.At(25, 80), (Cell{'B', 0x8F}));
}

void FillPassParams(PassParams& pass) {
  pass.first = 0;
  pass.last = 9;
  // assign replaces the whole list, so it comes before the four texts.
  pass.values.assign(30, "");
  pass.At(4) = "City of Example";
  pass.At(7) = "Utilities";
  pass.At(0) = "Billing";
  pass.At(1) = "12/22/2026";
}

TEST(DrawScreenHeader, FourRowsAtTheirColumns) {
  ScreenFixture f;
  FillPassParams(f.run.env.pass);
  f.run.env.values.programTitle = "Export";
  f.run.env.values.siteName = "Site";
  f.Fill('X');
  DrawScreenHeader(f.run.env);
  const std::string r1 = f.Text(1);
  // Parameter 4 (15 characters) highlighted from column 40 - 8 = 32.
  EXPECT_EQ(r1.substr(0, 31), "\xD5" + std::string(30, '\xCD'));
  // 15 characters and a blank on either side make 17 cells, columns 32 to 48; substr counts from
  // 0, hence 31.
  EXPECT_EQ(r1.substr(31, 17), " City of Example ");
  EXPECT_EQ(f.Attrs(1, 32, 48), ScreenFixture::Repeat("4E", 17));
  EXPECT_EQ(r1.substr(79), "\xB8");
  std::string r2(80, ' ');
  r2[0] = r2[79] = '\xB3';
  r2.replace(2, 9, "Utilities");
  r2.replace(35, 7, "Billing");      // column 40 - round(3.5) = 36
  r2.replace(68, 10, "12/22/2026");  // ends in column 78
  EXPECT_EQ(f.Text(2), r2);
  std::string r3(80, ' ');
  r3[0] = r3[79] = '\xB3';
  r3.replace(2, 14, "Version 6.2.00");
  r3.replace(36, 6, "Export");  // 40 - 3 = 37
  r3.replace(74, 4, "Site");
  EXPECT_EQ(f.Text(3), r3);
  EXPECT_EQ(f.Text(4), "\xD4" + std::string(78, '\xCD') + "\xBE");
  // The header also clears below its own four rows.
  EXPECT_EQ(f.Text(5), std::string(80, ' '));
  EXPECT_EQ(f.Attrs(25), ScreenFixture::Repeat("17", 80));
}

// The flags go by position: header, clear work area, clear to line end, beep. A string shorter
// than four leaves the missing flags off, as "01" does without a beep. The header comes last
// because it clears the 'X' rows that the earlier checks need.
TEST(ApplyScreenFlags, EachFlagDoesItsPart) {
  ScreenFixture f;
  FillPassParams(f.run.env.pass);
  f.Fill('X');
  ApplyScreenFlags(f.run.env, "0010", 8, 5);
  EXPECT_EQ(f.Text(8), "XXXX" + std::string(76, ' '));
  EXPECT_EQ(f.Text(9), std::string(80, 'X'));
  ApplyScreenFlags(f.run.env, "01", 20, 1);
  EXPECT_EQ(f.Text(21), std::string(80, ' '));
  EXPECT_EQ(f.Text(19), std::string(80, 'X'));
  EXPECT_EQ(f.tp.speaker.beeps, 0);
  ApplyScreenFlags(f.run.env, "0001", 1, 1);
  EXPECT_EQ(f.tp.speaker.beeps, 1);
  ApplyScreenFlags(f.run.env, "1", 1, 1);
  EXPECT_EQ(f.Text(1, 1, 1), "\xD5");
  EXPECT_EQ(f.Text(19), std::string(80, ' '));
}

TEST(WaitKey, F9OpensTheDeviceSelectionAndTheWaitGoesOn) {
  ScreenFixture f;
  int selections = 0;
  bool visibleDuringWait = false;
  // The callback runs inside WaitKey, so it can see the cursor switched on; after the return it is
  // hidden again.
  f.run.selectOutputDevice = [&](ScreenRun& r) {
    ++selections;
    visibleDuringWait = r.env.grid.cursorVisible;
  };
  f.tp.keys.Add({"", key::kF9, "", "a"});
  EXPECT_EQ(WaitKey(f.run), "a");
  EXPECT_EQ(selections, 1);
  EXPECT_TRUE(visibleDuringWait);
  EXPECT_FALSE(f.run.env.grid.cursorVisible);
  // Without a selection F9 is simply passed over.
  f.run.selectOutputDevice = nullptr;
  f.tp.keys.Add({key::kF9, key::kF1});
  EXPECT_EQ(WaitKey(f.run), key::kF1);
}

TEST(AskQuitOrContinue, EscMeansQuitAndTheLineIsCleared) {
  ScreenFixture f;
  std::string answer;
  f.tp.keys.Add(key::kEsc);
  AskQuitOrContinue(f.run, 22, 1, answer);
  EXPECT_EQ(answer, "Y");
  EXPECT_EQ(f.Text(22), std::string(80, ' '));
  // The second call must overwrite the "Y" left by the first.
  f.tp.keys.Add("q");
  AskQuitOrContinue(f.run, 22, 1, answer);
  EXPECT_EQ(answer, "N");
}

TEST(AskQuitOrContinue, PromptText) {
  ScreenFixture f;
  std::string answer;
  // Look at the prompt while the wait runs, through the device selection.
  std::string shown;
  // Row 22 is blank again once AskQuitOrContinue returns, so F9 has to come first to copy it; "x"
  // then ends the wait.
  f.run.selectOutputDevice = [&](ScreenRun& r) { shown = r.env.grid.RowText(22); };
  f.tp.keys.Add({key::kF9, "x"});
  AskQuitOrContinue(f.run, 22, 1, answer);
  EXPECT_EQ(shown.substr(0, 53), "Press  <ESC>  to quit or  Any Other Key  to continue ");
}

}  // namespace
}  // namespace hv
