/*
 * Runs ShowMessage against scripted keys and compares the screen, colours, reply and beeps with
 * expected values. Each test loads message source into a DialogFixture, queues keys and checks,
 * and then calls Show. Queued checks run between the keys around them, while the dialog is open;
 * expectations after Show see the state it leaves behind. The script must therefore be complete
 * before Show, and end with something that closes the dialog.
 */
#include "screen/message_dialog.h"

#include <gtest/gtest.h>

#include "environment/codes.h"
#include "screen/key_wait.h"
#include "screen/primitives.h"
#include "testing/dialog_test_support.h"

namespace hv {
namespace {

using testing::DialogFixture;
using testing::ScreenFixture;

// Also the expected character on the bottom edge when no scroll mark is due.
const std::string kTop = "\xCD";  // frame edge
const std::string kUp = "\x18";   // scroll marks
const std::string kDown = "\x19";
const std::string kSide = "\xB3";

// Text of columns from..to as the row shows it, right now.
std::string Cols(DialogFixture& f, int row, int from, int to) { return f.Text(row, from, to); }

TEST(ShowMessage, TitleLessMessageLayoutFrameShadowAndBottomLine) {
  DialogFixture f;
  f.Messages("@@ 104\n\nLine one\nLine two\n");
  MoveCursor(f.run.env.grid, 5, 10);
  // Cursor (5, 10), mode 2: top 6; left 11 is moved to 78 - 74 = 4.
  f.tp.keys.AddCheck([&] {
    // Columns 4 to 78 are 75 cells: two corners and 73 edge characters.
    EXPECT_EQ(Cols(f, 6, 4, 78), "\xD5" + std::string(73, '\xCD') + "\xB8");
    EXPECT_EQ(Cols(f, 7, 4, 16), kSide + " Line one   ");
    EXPECT_EQ(Cols(f, 8, 6, 13), "Line two");
    // Row 9 is a text row past the last line. ShowLines stops before it, so only the blanks from
    // DrawWindow appear.
    EXPECT_EQ(Cols(f, 9, 4, 78), kSide + std::string(73, ' ') + kSide);
    // The text has 21 bytes but takes 19 columns, as its two highlight codes show as one blank
    // each. Its start is 4 + 37 - 10.5 + 2 = 32.5, rounded to the even 32.
    EXPECT_EQ(Cols(f, 12, 31, 51), "\xCD <ESC>  to continue\xCD");
    EXPECT_EQ(f.Attrs(12, 32, 38), ScreenFixture::Repeat("2F", 7));  // set 2 highlight
    EXPECT_EQ(f.Attrs(7, 4, 78), ScreenFixture::Repeat("70", 75));   // set 2 normal
    EXPECT_EQ(f.Attrs(7, 79, 80), "0808");
    EXPECT_EQ(f.Attrs(13, 6, 80), ScreenFixture::Repeat("08", 75));
    EXPECT_EQ(f.Attrs(13, 4, 5), "0707");  // untouched cells
    // The shadow starts one row below the top of the frame, so these cells keep their attribute.
    EXPECT_EQ(f.Attrs(6, 79, 80), "0707");
    // RunKeyLoop parks the cursor at bottom - 1 and right - 2, here 12 - 1 and 78 - 2.
    EXPECT_EQ(f.run.env.grid.cursorRow, 11);
    EXPECT_EQ(f.run.env.grid.cursorCol, 76);
  });
  f.tp.keys.Add(key::kEsc);
  f.Show(104);
  EXPECT_EQ(f.reply, key::kEsc);
  EXPECT_EQ(f.number, 104);
  EXPECT_EQ(f.run.env.currentSet, 1);
  EXPECT_EQ(f.run.env.grid.fg, 7);
  EXPECT_EQ(f.run.env.grid.bg, 1);
  // The cursor stays where the dialog put it.
  EXPECT_EQ(f.run.env.grid.cursorRow, 11);
}

TEST(ShowMessage, TwelveLinesWithLengthFiveScroll) {
  DialogFixture f;
  std::string source = "@@ 110\nTitle\n<<LENGTH(5)\n";
  // Adding 100 and dropping the first digit pads the number: L01 to L12, always three columns.
  for (int i = 1; i <= 12; ++i) source += "L" + std::to_string(100 + i).substr(1) + "\n";
  f.Messages(source);
  MoveCursor(f.run.env.grid, 1, 1);  // window rows 2-8, columns 2-76, marks in column 75
  // Builds a check for one scroll position. The expected values are captured by copy because the
  // check runs later, inside Show.
  auto shows = [&](int firstLine, const std::string& top, const std::string& bottom) {
    return [&f, firstLine, top, bottom] {
      for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Cols(f, 3 + i, 4, 6), "L" + std::to_string(100 + firstLine + i).substr(1));
      }
      EXPECT_EQ(Cols(f, 2, 75, 75), top);
      EXPECT_EQ(Cols(f, 8, 75, 75), bottom);
    };
  };
  f.tp.keys.AddCheck([&] {
    EXPECT_EQ(Cols(f, 2, 33, 41), "\xCD Title \xCD");  // centred: column 34
    EXPECT_EQ(f.Attrs(2, 34, 40), ScreenFixture::Repeat("2F", 7));
  });
  f.tp.keys.AddCheck(shows(1, kTop, kDown));
  f.tp.keys.Add(key::kEnd);
  // End goes to 12 - 5 + 1 = 8, the last position that fills all five rows.
  f.tp.keys.AddCheck(shows(8, kUp, kTop));
  f.tp.keys.Add(key::kPgUp);
  // Page up goes from 8 to 3; the next one would reach -2 and is held at 1.
  f.tp.keys.AddCheck(shows(3, kUp, kDown));
  f.tp.keys.Add(key::kPgUp);
  f.tp.keys.AddCheck(shows(1, kTop, kDown));
  f.tp.keys.Add({key::kDown, key::kDown});
  f.tp.keys.AddCheck(shows(3, kUp, kDown));
  // The first page down reaches 8, and the second would pass the end and is set back to 8.
  f.tp.keys.Add({key::kPgDn, key::kPgDn});
  f.tp.keys.AddCheck(shows(8, kUp, kTop));
  // Down stays at 8, Up goes to 7 and Home to 1.
  f.tp.keys.Add({key::kDown, key::kUp, key::kHome});
  f.tp.keys.AddCheck(shows(1, kTop, kDown));
  f.tp.keys.Add(key::kEsc);
  f.Show(110);
  EXPECT_EQ(f.tp.keys.Remaining(), 0u);
}

TEST(ShowMessage, MessageShorterThanLengthDoesNotScroll) {
  DialogFixture f;
  f.Messages("@@ 106\nT\none\ntwo\n");
  f.tp.keys.Add({key::kPgDn, key::kEnd, key::kDown});
  f.tp.keys.AddCheck([&] {
    EXPECT_EQ(Cols(f, 3, 4, 6), "one");
    EXPECT_EQ(Cols(f, 2, 75, 75), kTop);
    EXPECT_EQ(Cols(f, 8, 75, 75), kTop);
  });
  f.tp.keys.Add(key::kEsc);
  MoveCursor(f.run.env.grid, 1, 1);
  f.Show(106);
}

TEST(ShowMessage, ExitKeysCloseOthersBeep) {
  DialogFixture f;
  f.Messages("@@ 123\nReplace?\n<<EXITKEY(YN<ESC>);RETURNMESSAGE([Y]es or [N]o)\nIt exists.\n");
  // Enter is not among the exit keys, so it is stored in the reply but the dialog stays open.
  f.tp.keys.Add(key::kEnter);
  f.tp.keys.AddCheck([&] { EXPECT_EQ(f.reply, key::kEnter); });
  f.tp.keys.Add({"X", "y"});
  f.Show(123);
  // The key is upper-cased only for the lookup; the reply keeps the typed case.
  EXPECT_EQ(f.reply, "y");
  EXPECT_EQ(f.tp.speaker.beeps, 1);  // X only

  f.tp.keys.Add(key::kEsc);
  f.Show(123);
  EXPECT_EQ(f.reply, key::kEsc);
  EXPECT_EQ(f.tp.keys.Remaining(), 0u);
}

TEST(ShowMessage, ReturnModeThreeClosesOnAnyKeyButScrollSpaceAndF9) {
  DialogFixture f;
  f.Messages("@@ 125\nNote\n<<RETURNMODE(3)\nDone.\n");
  MoveCursor(f.run.env.grid, 1, 1);
  int selections = 0;
  f.run.selectOutputDevice = [&](ScreenRun&) { ++selections; };
  // Bottom line of 31 characters: column 2 + 37 - 15.5 + 2 = 25.5, so 26.
  f.tp.keys.AddCheck([&] {
    // Two frame characters belong to the bottom text itself, so the highlight starts at column 28.
    EXPECT_EQ(Cols(f, 8, 26, 54), "\xCD\xCD Press any key to continue ");
    EXPECT_EQ(f.Attrs(8, 28, 54), ScreenFixture::Repeat("2F", 27));
  });
  // The first blank starts a peek and the second ends it, so neither closes the dialog. Only "q"
  // does.
  f.tp.keys.Add({key::kPgDn, key::kUp, key::kDown, key::kPgUp, key::kHome, key::kEnd, key::kF9, " ",
                 " ", "q"});
  f.Show(125);
  EXPECT_EQ(f.reply, "q");
  EXPECT_EQ(selections, 1);
  EXPECT_EQ(f.tp.speaker.beeps, 0);
  EXPECT_EQ(f.tp.keys.Remaining(), 0u);
}

TEST(ShowMessage, ReturnModeTwoClosesOnEnter) {
  DialogFixture f;
  f.Messages("@@ 121\nQ\n<<RETURNMODE(2)\nGo on?\n");
  MoveCursor(f.run.env.grid, 1, 1);
  f.tp.keys.AddCheck(
      [&] { EXPECT_EQ(Cols(f, 8, 21, 56), " <ESC>  to quit /  <\x11\xD9>  to continue"); });
  // In this mode "a" is refused with a beep, while Enter closes.
  f.tp.keys.Add({"a", key::kEnter});
  f.Show(121);
  EXPECT_EQ(f.reply, key::kEnter);
  EXPECT_EQ(f.tp.speaker.beeps, 1);
}

TEST(ShowMessage, DelayClosesALittleAfterItsSecondsWithTheReplyKept) {
  DialogFixture f;
  f.Messages("@@ 107\nWait\n<<DELAY(3)\nShort note.\n");
  // Empty entries read as no key. At 50 ms a slice, passing 3 seconds takes about 61 of them, so
  // 100 leave a margin.
  for (int i = 0; i < 100; ++i) f.tp.keys.Add("");
  const double start = f.tp.clock.seconds;
  f.Show(107);
  EXPECT_EQ(f.reply, "unchanged");
  // KeyWithin gives up only when the elapsed time exceeds the limit, and it looks once per slice,
  // hence a strict lower bound and a small allowance above.
  EXPECT_GT(f.tp.clock.seconds - start, 3.0);
  EXPECT_LE(f.tp.clock.seconds - start, 3.0 + 2 * kKeySliceMs / 1000.0);
}

TEST(ShowMessage, WindowIsMovedLeftAndUpToStayOnTheScreen) {
  DialogFixture f;
  f.Messages("@@ 108\nT\nx\n");
  MoveCursor(f.run.env.grid, 23, 70);
  // Wanted: rows 24-30 from column 71; given: rows 18-24, columns 4-78.
  f.tp.keys.AddCheck([&] {
    EXPECT_EQ(Cols(f, 18, 4, 4), "\xD5");
    EXPECT_EQ(Cols(f, 24, 78, 78), "\xBE");
    EXPECT_EQ(Cols(f, 17, 4, 4), " ");
    // The window ends at row 24 so that its shadow still fits on row 25.
    EXPECT_EQ(f.Attrs(25, 6, 80), ScreenFixture::Repeat("08", 75));
  });
  f.tp.keys.Add(key::kEsc);
  f.Show(108);
}

TEST(ShowMessage, WindowAboveRowOneIsMovedDown) {
  DialogFixture f;
  f.Messages("@@ 108\nT\n<<TRACKMODE(4);LENGTH(6)\nx\n");
  MoveCursor(f.run.env.grid, 3, 1);  // wanted top: 3 - 6 - 3 = -6
  f.tp.keys.AddCheck([&] {
    EXPECT_EQ(Cols(f, 1, 2, 2), "\xD5");
    // Six text rows between two frame rows put the bottom at 1 + 6 + 1 = 8.
    EXPECT_EQ(Cols(f, 8, 2, 2), "\xD4");
  });
  f.tp.keys.Add(key::kEsc);
  f.Show(108);
}

TEST(ShowMessage, SpacePeeksUnderTheWindowUntilSpaceOrFiveSeconds) {
  DialogFixture f;
  f.Messages("@@ 112\nT\nLine\n");
  // A screen full of X exposes any cell that the peek fails to bring back; blanks could hide it.
  f.Fill('X');
  MoveCursor(f.run.env.grid, 1, 1);
  const std::string under = f.Screen();
  std::string window;
  f.tp.keys.AddCheck([&] { window = f.Screen(); });
  f.tp.keys.Add(" ");
  f.tp.keys.AddCheck([&] { EXPECT_EQ(f.Screen(), under); });
  f.tp.keys.Add({"q", " "});  // q is dropped during the peek
  f.tp.keys.AddCheck([&] { EXPECT_EQ(f.Screen(), window); });
  f.tp.keys.Add(" ");
  // Longer than the five-second peek, so the window must return without a second Space.
  f.tp.keys.Pause(5.5);
  f.tp.keys.AddCheck([&] { EXPECT_EQ(f.Screen(), window); });
  f.tp.keys.Add(key::kEsc);
  f.Show(112);
  // If both snapshots were equal, the comparisons above would prove nothing.
  EXPECT_NE(window, under);
  EXPECT_EQ(f.tp.speaker.beeps, 0);
  EXPECT_EQ(f.tp.keys.Remaining(), 0u);
}

TEST(ShowMessage, ClosingSelectsTheCallersSetAndColours) {
  DialogFixture f;
  f.Messages("@@ 120\nT\nx\n");
  f.tp.keys.AddCheck([&] { EXPECT_EQ(f.run.env.currentSet, 2); });  // the dialog's own set
  f.tp.keys.Add(key::kEsc);
  // "R" asks for the highlight colours of the restored set instead of its normal ones.
  f.Show(120, "R");
  EXPECT_EQ(f.run.env.currentSet, 1);
  EXPECT_EQ(f.run.env.grid.fg, 14);  // set 1 highlight
  EXPECT_EQ(f.run.env.grid.bg, 4);
}

}  // namespace
}  // namespace hv
