/*
 * Tests how message lines are prepared, first by direct calls to FillPlaceholders, OptionNumber
 * and OptionText and then through whole dialogs. The dialog tests write a small message file and
 * queue keys and screen checks, all before the call to Show that uses them. The checks look at the
 * grid while the window is open, and a later Esc closes it.
 */
#include "screen/dialog_lines.h"

#include <gtest/gtest.h>

#include "environment/codes.h"
#include "screen/dialog_options.h"
#include "screen/primitives.h"
#include "testing/dialog_test_support.h"

namespace hv {
namespace {

using testing::DialogFixture;

// Each case checks the filled line and what is stored back in argument 1. Argument 2 holds "c" so
// that the index 1.5, rounded to 2, gives visible text.
TEST(FillPlaceholders, OverwritesTheLineWithTheArguments) {
  struct Case {
    std::string line;
    std::string arg0, arg1;
    std::string result;
    std::string storedArg1;
  };
  const Case cases[] = {
      {"A EW$(1) B", "", "AB", "A AB     B", "AB    "},
      {"A EW$(1) B", "", "  AB  ", "A   AB   B", "  AB  "},  // not shorter: kept
      {"EW$(0)xyz", "ABCDEFGH", "", "ABCDEFGHz", ""},        // overwrites what follows
      {"EW$(0)", "ABCDEFGHIJ", "", "ABCDEFGHIJ ", ""},       // the line grows
      {"EW$(0)-EW$(1)", "a", "b", "a     -b     ", "b     "},
      {"x EW$(11) y", "", "", "x         y", ""},  // outside 0..10: blanks
      {"x EW$(-1) y", "", "", "x         y", ""},
      {"EW$(1.5)", "", "x", "c       ", "x"},  // 1.5 rounds to 2
      {"EW$( 1 )", "", "d", "d       ", "d       "},
      {"EW$(1 and more", "", "e", "EW$(1 and more", "e"},  // no ")": left alone
      {"EW$) (1)", "", "", "     (1)", ""},
      {"EW$(1)", "", "EW$(1)", "EW$(1)", "EW$(1)"},  // no endless loop
  };
  for (const Case& c : cases) {
    MessageArgs args;
    args[0] = c.arg0;
    args[1] = c.arg1;
    args[2] = "c";
    std::string line = c.line;
    FillPlaceholders(args, line);
    EXPECT_EQ(line, c.result) << c.line;
    EXPECT_EQ(args[1], c.storedArg1) << c.line;
  }
}

// Blanks inside a number are skipped, halves go to the even neighbour, text without a number gives
// 0 and too large a value stops at the int32_t maximum. An option's text runs to the first ")" or,
// without one, to the end.
TEST(OptionNumber, ReadsLikeTheOptionValues) {
  EXPECT_EQ(OptionNumber(" 1 2 "), 12);
  EXPECT_EQ(OptionNumber("2.5"), 2);
  EXPECT_EQ(OptionNumber("3.5x"), 4);
  EXPECT_EQ(OptionNumber("abc"), 0);
  EXPECT_EQ(OptionNumber("1e300"), 2147483647);
  EXPECT_EQ(OptionText("WIDTH(40"), "40");
  EXPECT_EQ(OptionText("WIDTH"), "");
  EXPECT_EQ(OptionText("EXITKEY(YN<ESC>)x)"), "YN<ESC>");
}

TEST(ShowMessage, MalformedOptionsAndPlaceholdersNeverFail) {
  const char* optionLines[] = {
      "<<WIDTH(40;LENGTH(3",
      "<<WIDTH(;LENGTH();DELAY(",
      "<<DIMENSION(0)",
      "<<DIMENSION(-5)",
      "<<DIMENSION(1e9)",
      "<<LINES(500)",
      "<<LINES(-3)",
      "<<LENGTH(1000)",
      "<<LENGTH(-4)",
      "<<WIDTH(0)",
      "<<WIDTH(9999)",
      "<<TRACKMODE(9);BEGROW(-50);BEGCOL(300)",
      "<<TRACKMODE(9);BEGROW(400);BEGCOL(-300)",
      "<<TRACKMODE(4);LENGTH(30)",
      "<<DELAY(-1)",
      "<<DELAY(1e99)",
      "<<RETURNMODE(77)",
      "<<RETURNMESSAGE(",
      "<<EXITKEY()",
      "<<APPEND(-32768)",
      "<<;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;",
  };
  for (const char* option : optionLines) {
    DialogFixture f;
    f.Messages(std::string("@@ 130\nT EW$(12) EW$(\n") + option +
               "\nEW$(0) EW$(99999999999) EW$(-7)\n[unpaired\nEW$(0)EW$(0)\n");
    // Far longer than its placeholders, so that lines grow when filled and then have to be cut.
    f.run.msg.args[0] = std::string(200, 'Z');
    MoveCursor(f.run.env.grid, 12, 40);
    f.tp.keys.Add({key::kEnd, key::kPgDn, key::kUp, key::kEsc});
    f.tp.keys.Pause(1e6);  // closes by time-out where Esc does not
    f.Show(130);
    // Arguments are emptied by the time a shown dialog returns, so this also shows that Show ran
    // to its end.
    EXPECT_EQ(f.run.msg.args[0], "") << option;
  }
}

// The 19 semicolons and the one before the second BEEP leave pieces 2 to 20 empty, which puts that
// BEEP in piece 21.
TEST(ShowMessage, MoreThanTwentyPiecesAreNotRead) {
  DialogFixture f;
  // Piece 1 and pieces 21 to 25 beep.
  const std::string option = "<<BEEP" + std::string(19, ';') + ";BEEP;BEEP;BEEP;BEEP;BEEP";
  f.Messages("@@ 130\nT\n" + option + "\nx\n");
  f.tp.keys.Add(key::kEsc);
  f.Show(130);
  EXPECT_EQ(f.tp.speaker.beeps, 1);
}

TEST(ShowMessage, LinesAreCutToWidthColumnsWhereverTheCodesAre) {
  DialogFixture f;
  // Brackets show as a blank column each, while bars take no column: "ab[cd]efghijkl" is cut to
  // "ab cd efgh" and "abcdefghijkl|m|" to "abcdefghij".
  f.Messages(
      "@@ 130\nT\n<<WIDTH(10)\n[abcdefghijklmnop\nabcdefghijkl|m|\nab[cd]efghijkl\n"
      "EW$(0)\n");
  f.run.msg.args[0] = std::string(200, 'Z');
  MoveCursor(f.run.env.grid, 1, 1);  // columns 2-16, text in 4-13
  f.tp.keys.AddCheck([&] {
    EXPECT_EQ(f.Text(3, 4, 16), " abcdefghi  \xB3");
    EXPECT_EQ(f.Text(4, 4, 16), "abcdefghij  \xB3");
    EXPECT_EQ(f.Text(5, 4, 16), "ab cd efgh  \xB3");
    EXPECT_EQ(f.Text(6, 4, 16), "ZZZZZZZZZZ  \xB3");
  });
  f.tp.keys.Add(key::kEsc);
  f.Show(130);
}

TEST(ShowMessage, OptionsInAnArgumentApplyAndCutTheLine) {
  DialogFixture f;
  // Filling gives "see it<<BEEPfter"; the part from "<<" on is applied as options and cut off,
  // which leaves "see it" and one beep.
  f.Messages("@@ 130\nT\nsee EW$(0) after\n");
  f.run.msg.args[0] = "it<<BEEP";
  MoveCursor(f.run.env.grid, 1, 1);
  f.tp.keys.AddCheck([&] { EXPECT_EQ(f.Text(3, 4, 12), "see it   "); });
  f.tp.keys.Add(key::kEsc);
  f.Show(130);
  EXPECT_EQ(f.tp.speaker.beeps, 1);
}

}  // namespace
}  // namespace hv
