/*
 * Runs EditField against a scripted keyboard and an in-memory screen, then checks the returned
 * text, the arguments it changes, the drawn field and the beeps. A test fills in a Field, queues
 * keys and calls Edit, in that order, because Edit returns only after it has read a key that ends
 * the edit. What the screen shows during an edit is gone once the edit ends, so F9 in the key
 * script calls a hook that stores a Snapshot at that moment. The last tests record terminal
 * lending and program starts in one shared event list, so that their order can be compared.
 */
#include "input/edit_field.h"

#include <gtest/gtest.h>

#include "environment/codes.h"
#include "environment/text_ops.h"
#include "testing/message_log.h"
#include "testing/screen_test_support.h"

namespace hv {
namespace {

using testing::ScreenFixture;

// One field with every argument of EditField, defaults for a plain edit:
// a 10-column "U" field at (10, 5) in cursor mode 0, overtype.
struct Field {
  std::string text;
  std::string type = "U";
  std::string formatFlags, cursorFlags, picture, exitTable;
  int16_t width = 10, position = 1, row = 10, column = 5;
  bool insertMode = false;
  int16_t cursorMode = 0, help = 77;
  // The outputs start with marker values, here -99, "old" and "x", so a test can tell an argument
  // that EditField wrote from one it left alone.
  int16_t exitCode = -99;
  std::string exitKey = "old", escaped = "x", spare = "x", tabbed = "x", beepFlags;
  std::string result;

  // The members are passed by reference, so after the call they hold what EditField handed back. A
  // second Edit on the same Field would start from those values, which is why the loops below
  // build a new Field for each case.
  std::string Edit(ScreenRun& run) {
    result = EditField(run, text, type, formatFlags, cursorFlags, picture, exitTable, width,
                       position, row, column, insertMode, cursorMode, help, exitCode, exitKey,
                       escaped, spare, tabbed, beepFlags);
    return result;
  }
};

// What the screen looked like when the editor waited for a key: F9 in the
// script takes a snapshot through the device selection hook.
struct Snapshot {
  // Row and column count from 1. fieldRow holds the whole of row 10, so substr(4, 10) cuts out
  // columns 5 to 14, the default field.
  int row, col, start, end;
  bool visible;
  std::string fieldRow;
};

struct EditorTest : ::testing::Test {
  EditorTest() {
    // A visible fill character sets the unused part of the field apart from blanks that belong to
    // the text.
    f.run.env.values.fieldFillChar = '.';
    // From level 2 on, EditField does not drop keys typed ahead, and scripted keys are all typed
    // ahead.
    f.run.env.pass.optionLevel = 2;
    // The hook copies row 10 only, so a field on another row would not show up in fieldRow.
    f.run.selectOutputDevice = [this](ScreenRun& r) {
      snaps.push_back({r.env.grid.cursorRow, r.env.grid.cursorCol, r.env.grid.cursorStart,
                       r.env.grid.cursorEnd, r.env.grid.cursorVisible, r.env.grid.RowText(10)});
    };
  }
  void Keys(std::initializer_list<std::string> keys) { f.tp.keys.Add(keys); }
  void Type(const std::string& chars) {
    // A queue entry is one key, and a key may be one or two characters long, so the text has to be
    // split into single characters.
    for (char c : chars) f.tp.keys.Add(std::string(1, c));
  }
  // A key left in the queue means that the edit ended earlier than the script expected, even if
  // the result happens to match.
  void TearDown() override { EXPECT_TRUE(f.tp.keys.Empty()) << "keys left unread"; }
  int Beeps() const { return f.tp.speaker.beeps; }

  ScreenFixture f;
  Field field;
  std::vector<Snapshot> snaps;
};

TEST_F(EditorTest, UpperCaseFieldKeepsTheStartingTextAndShowsFill) {
  // The '#' background proves that nothing outside the field is drawn: four columns before it and
  // two after it must survive.
  f.Fill('#');
  // The trailing blanks are dropped at the start, so the fill begins right after "c". They return
  // only as padding in the result.
  field.text = "abc  ";
  Keys({key::kF9, key::kEnter});
  EXPECT_EQ(field.Edit(f.run), "abc       ");
  EXPECT_EQ(field.exitCode, 0);
  EXPECT_EQ(field.escaped, "");
  EXPECT_EQ(field.spare, "");
  EXPECT_EQ(field.tabbed, "");
  EXPECT_EQ(field.exitKey, "old") << "Enter leaves exitKey alone";
  EXPECT_EQ(field.position, 0);
  EXPECT_FALSE(field.insertMode);
  EXPECT_EQ(field.formatFlags, std::string(10, ' '));
  EXPECT_EQ(field.cursorFlags, std::string(10, ' '));
  EXPECT_EQ(field.beepFlags, std::string(10, ' '));
  // The field with its fill, in the current colours; the rest untouched.
  EXPECT_EQ(f.Text(10, 1, 16), "####abc.......##");
  EXPECT_EQ(f.Attrs(10, 4, 15), "70" + ScreenFixture::Repeat("17", 10) + "70");
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(snaps[0].row, 10);
  EXPECT_EQ(snaps[0].col, 5);
  EXPECT_TRUE(snaps[0].visible);
  EXPECT_FALSE(f.run.env.grid.cursorVisible);
}

TEST_F(EditorTest, OnlyTypedCharactersAreUpperCased) {
  field.text = "abc";
  // End puts the cursor behind "abc", so "d" is appended instead of replacing "a".
  Keys({key::kEnd});
  Type("d");
  Keys({key::kEnter});
  EXPECT_EQ(field.Edit(f.run), "abcD      ");
  EXPECT_EQ(f.Text(10, 5, 14), "abcD......");
}

TEST_F(EditorTest, TypeFiltersAndFinalTreatment) {
  struct Case {
    std::string type, typed, result;
  };
  const Case cases[] = {
      {"A", "a1 b", "A B  "},  {"a", "xY2", "XY   "},    {"N", "1,234", "1234 "},
      {"N", "-1.5+", "-1.5+"}, {"P", "1*:/ab", "1*:/ "}, {"Z", "42", "00042"},
      {"Z", "0", "0    "},     {"z", "42", "42   "},     {"D", "1 x2", "1 2  "},
      {"B", "12", "   12"},    {"X", "ab", "   AB"},     {"R", "ab", "   ab"},
      {"C", "aB!", "aB!  "},   {"Q", "q?", "q?   "},
  };
  // The cases pass through the filter first and the final treatment second. "1,234" in an "N"
  // field loses its comma while typing; "ab" in an "X" field becomes "AB" and is then
  // right-justified to "   AB"; "0" in a "Z" field has the value 0 and gets no zeros. The filter
  // looks at single characters, so "-1.5+" is accepted as it stands.
  for (const auto& c : cases) {
    ScreenFixture g;
    Field fd;
    fd.type = c.type;
    fd.width = 5;
    for (char ch : c.typed) g.tp.keys.Add(std::string(1, ch));
    g.tp.keys.Add(key::kEnter);
    EXPECT_EQ(fd.Edit(g.run), c.result) << c.type << " '" << c.typed << "'";
    // TearDown looks only at the queue of f, so the queue of this local fixture needs its own
    // check.
    EXPECT_TRUE(g.tp.keys.Empty());
  }
}

TEST_F(EditorTest, NumericStartingTextLosesLeadingBlanksAndCommas) {
  field.type = "N";
  field.text = "  1,234 ";
  Keys({key::kF9, key::kEnter});
  EXPECT_EQ(field.Edit(f.run), "1234      ");
  // The snapshot comes from the first wait, so the blanks and the comma are removed before any key
  // is handled, not at the end.
  EXPECT_EQ(snaps[0].fieldRow.substr(4, 10), "1234......");
}

TEST_F(EditorTest, FinalDisplayShowsTheTreatedText) {
  field.type = "Z";
  field.width = 5;
  Type("42");
  Keys({key::kEnter});
  field.Edit(f.run);
  // The field is drawn once more after the final treatment; without that the screen would still
  // show "42".
  EXPECT_EQ(f.Text(10, 5, 9), "00042");
}

TEST_F(EditorTest, RightPastTheEndInCursorModeZero) {
  field.text = "ABC";
  // Position 4 is just behind the three characters, the furthest the cursor gets in mode 0, so one
  // Right leaves the field.
  field.position = 4;
  Keys({key::kRight});
  EXPECT_EQ(field.Edit(f.run), "ABC       ");
  EXPECT_EQ(field.exitCode, edit_exit::kRightOut);
  EXPECT_EQ(field.position, 0);
}

TEST_F(EditorTest, CursorModeOneMovesOverTheWholeWidthAndKeepsItsState) {
  field.text = "AB";
  field.width = 5;
  field.cursorMode = 1;
  field.position = 3;
  field.insertMode = false;
  // Right moves from 3 to 4, "Z" lands there and the gap at 3 becomes a blank, giving "AB Z". The
  // cursor is then on 5, the last column, so the second Right leaves the field.
  Keys({key::kRight});
  Type("Z");
  Keys({key::kIns, key::kRight});
  EXPECT_EQ(field.Edit(f.run), "AB Z ");
  EXPECT_EQ(field.exitCode, edit_exit::kRightOut) << "past the width";
  // Leaving by Right hands back position 0 even in cursor mode 1, unlike the Up exit in the next
  // test.
  EXPECT_EQ(field.position, 0);
  EXPECT_TRUE(field.insertMode) << "insert mode survives in cursor mode 1";
  EXPECT_EQ(field.cursorMode, 1);
}

TEST_F(EditorTest, CursorModeFromTheCursorFlags) {
  field.text = "AB";
  // Five blanks put the "1" on character 6. It is used because the cursorMode member is still 0,
  // and the mode found is written back to that member.
  field.cursorFlags = "     1";
  field.position = 2;
  Keys({key::kUp});
  field.Edit(f.run);
  EXPECT_EQ(field.cursorMode, 1);
  EXPECT_EQ(field.position, 2) << "cursor mode 1 keeps the position";
  EXPECT_EQ(field.exitCode, edit_exit::kUp);
}

TEST_F(EditorTest, LeftOnTheFirstPosition) {
  field.text = "ABC";
  field.position = 2;
  // The first Left moves from 2 to 1; only the second one finds the cursor on the first position
  // and ends the edit.
  Keys({key::kLeft, key::kLeft});
  field.Edit(f.run);
  EXPECT_EQ(field.exitCode, edit_exit::kLeftOut);
}

TEST_F(EditorTest, StartingPositionIsBroughtIntoTheField) {
  struct Case {
    int16_t position, cursorMode;
    int col;  // screen column of the cursor at the first wait
  };
  // Text "ABC" in a 10-column field at column 5.
  const Case cases[] = {{0, 0, 5}, {-3, 0, 8}, {11, 1, 8}, {9, 0, 8}, {9, 1, 13}, {3, 0, 7}};
  // The screen column is 5 + position - 1. Position 0 becomes 1. A negative position, one beyond
  // the width, or in mode 0 one beyond the text goes just behind the text, to position 4 and
  // column 8. In mode 1 position 9 is within the width and stays, giving column 13.
  for (const auto& c : cases) {
    // The hook appends, so the snapshot of the previous case must go before snaps[0] is read.
    snaps.clear();
    Field fd;
    fd.text = "ABC";
    fd.position = c.position;
    fd.cursorMode = c.cursorMode;
    Keys({key::kF9, key::kEnter});
    fd.Edit(f.run);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].col, c.col) << c.position << " mode " << c.cursorMode;
  }
}

TEST_F(EditorTest, FullFieldInInsertModeRefusesWithABeep) {
  field.text = "ABCDE";
  field.width = 5;
  field.position = 3;
  field.insertMode = true;
  Type("X");
  Keys({key::kEnter});
  EXPECT_EQ(field.Edit(f.run), "ABCDE");
  EXPECT_EQ(Beeps(), 1);
}

TEST_F(EditorTest, InsertModeFillsTheWholeWidthFromEmpty) {
  field.width = 5;
  field.insertMode = true;
  Type("ABCDE");
  Keys({key::kF9, key::kEnter});
  EXPECT_EQ(field.Edit(f.run), "ABCDE");
  EXPECT_EQ(Beeps(), 0);
  // Position 6 is one column behind the field, which covers columns 5 to 9.
  EXPECT_EQ(snaps[0].col, 10) << "after the fifth character";
}

TEST_F(EditorTest, InsertInTheMiddleAndPastTheWidthInCursorModeOne) {
  // Cursor mode 1 as passed: the insertion is not limited by the width;
  // the result is cut to it.
  field.text = "ABCDE";
  field.width = 5;
  field.position = 3;
  field.insertMode = true;
  field.cursorMode = 1;
  Type("X");
  Keys({key::kEnter});
  // The insertion makes "ABXCDE", six characters, and the cut to width 5 drops the "E".
  EXPECT_EQ(field.Edit(f.run), "ABXCD");
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(EditorTest, TypingPastTheWidthBeeps) {
  field.text = "ABC";
  field.width = 3;
  // Position 4 lies behind the last column of a field of width 3, so the character is refused in
  // overtype mode too.
  field.position = 4;
  Type("D");
  Keys({key::kEnter});
  EXPECT_EQ(field.Edit(f.run), "ABC");
  EXPECT_EQ(Beeps(), 1);
}

TEST_F(EditorTest, EditingKeys) {
  struct Case {
    std::string text;
    int16_t position;
    std::vector<std::string> keys;
    std::string result;
  };
  const Case cases[] = {
      {"ABCDEF", 4, {key::kBackspace}, "ABDEF"},
      {"ABCDEF", 1, {key::kBackspace}, "ABCDEF"},
      {"ABCDEF", 4, {key::kDel}, "ABCEF"},
      {"ABCDEF", 4, {key::kCtrlC}, "ABC"},
      {"ABCDEF", 4, {key::kHome, "X"}, "XBCDEF"},
      {"ABC", 1, {key::kEnd, "X"}, "ABCX"},
      {"ABC", 2, {key::kIns, "X"}, "AXBC"},
      {"ABC", 2, {"X", key::kIns, "Y", key::kIns, "Z"}, "AXYZ"},
      {"ABC", 1, {key::kF3}, "=BC"},
  };
  // Backspace removes the character before the cursor and Del the one under it: at position 4 of
  // "ABCDEF" that is "C" and "D". In the case with two Ins keys, "X" replaces "B", "Y" is inserted
  // before "C", and "Z" replaces "C", giving "AXYZ". F3 enters "=".
  for (const auto& c : cases) {
    Field fd;
    fd.text = c.text;
    fd.position = c.position;
    for (const auto& k : c.keys) Keys({k});
    Keys({key::kEnter});
    // Trimming takes off the padding to 10 columns, so the table can list plain texts.
    EXPECT_EQ(TrimText(Trim::kTrailing, fd.Edit(f.run)), c.result)
        << c.text << " at " << c.position;
  }
}

TEST_F(EditorTest, EndTurnsInsertModeOff) {
  field.text = "AB";
  field.insertMode = true;
  // Mode 0 hands back insert mode as false after any edit, so only mode 1 can show that End
  // switched it off.
  field.cursorMode = 1;
  Keys({key::kEnd, key::kEnter});
  field.Edit(f.run);
  EXPECT_FALSE(field.insertMode);
}

TEST_F(EditorTest, EscReturnsTheTextAsEditedSoFar) {
  field.text = "ABC";
  Type("X");
  Keys({key::kEsc});
  // Esc does not restore the starting text. The exit code is 0 as for Enter, so a caller has to
  // look at escaped to notice a cancelled edit.
  EXPECT_EQ(field.Edit(f.run), "XBC       ");
  EXPECT_EQ(field.exitCode, 0);
  EXPECT_EQ(field.escaped, "Y");
  EXPECT_EQ(field.tabbed, "");
  EXPECT_EQ(field.exitKey, "old");
}

TEST_F(EditorTest, CtrlRAndAltBackspaceRestoreTheStartingText) {
  for (const std::string& restore : {key::kCtrlR, key::kAltBackspace}) {
    Field fd;
    fd.text = "abc";
    Keys({key::kDel});
    Type("XY");
    // Del leaves "bc" and "XY" overtypes it. The two F9 keys show the field just before and just
    // after the restore.
    Keys({key::kF9, restore, key::kF9, key::kEnter});
    snaps.clear();
    EXPECT_EQ(fd.Edit(f.run), "abc       ");
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(snaps[0].fieldRow.substr(4, 10), "XY........");
    EXPECT_EQ(snaps[1].fieldRow.substr(4, 10), "abc.......");
  }
}

TEST_F(EditorTest, KeysThatEndTheEdit) {
  struct Case {
    std::string key;
    int16_t exitCode;
    std::string exitKey, tabbed;
  };
  const Case cases[] = {
      {key::kTab, 0, key::kTab, "Y"},   {key::kShiftTab, 0, key::kShiftTab, "Y"},
      {key::kF10, 0, key::kF10, ""},    {key::kUp, 1, "old", ""},
      {key::kDown, 2, "old", ""},       {key::kPgUp, 7, "old", ""},
      {key::kPgDn, 8, "old", ""},       {key::kCtrlDel, 110, "old", ""},
      {key::kLineFeed, 111, "old", ""}, {key::kCtrlIns, 112, "old", ""},
      {key::kCtrlHome, 113, "old", ""}, {key::kCtrlEnd, 114, "old", ""},
  };
  for (const auto& c : cases) {
    Field fd;
    fd.text = "AB";
    // Cursor mode 1 keeps the position, so the check below can tell Tab, which resets it to 1,
    // from the other keys.
    fd.cursorMode = 1;
    fd.position = 2;
    Keys({c.key});
    EXPECT_EQ(fd.Edit(f.run), "AB        ");
    EXPECT_EQ(fd.exitCode, c.exitCode) << static_cast<int>(c.key.back());
    EXPECT_EQ(fd.exitKey, c.exitKey) << static_cast<int>(c.key.back());
    EXPECT_EQ(fd.tabbed, c.tabbed) << static_cast<int>(c.key.back());
    EXPECT_EQ(fd.escaped, "");
    // Tab and Shift-Tab go back to the first position.
    EXPECT_EQ(fd.position, c.tabbed == "Y" ? 1 : 2) << static_cast<int>(c.key.back());
  }
}

TEST_F(EditorTest, ExitKeyTableEndsTheEditAfterTheKeysOwnAction) {
  struct Case {
    std::string key, result;
  };
  // "Q" is not typed; Up would end with code 1 but the table makes it 0;
  // Left still moves before the edit ends.
  const Case cases[] = {{"Q", "AB"}, {key::kF5, "AB"}, {key::kUp, "AB"}, {key::kDel, "A"}};
  for (const auto& c : cases) {
    Field fd;
    fd.text = "AB";
    fd.position = 2;
    // The table is simply its entries joined together, each padded to seven characters.
    fd.exitTable = ExitKeyEntry(key::kF5) + ExitKeyEntry("Q") + ExitKeyEntry(key::kUp) +
                   ExitKeyEntry(key::kDel);
    Keys({c.key});
    EXPECT_EQ(TrimText(Trim::kTrailing, fd.Edit(f.run)), c.result);
    EXPECT_EQ(fd.exitCode, 0);
    EXPECT_EQ(fd.exitKey, c.key);
    EXPECT_EQ(fd.tabbed, "Y");
  }
  EXPECT_EQ(ExitKeyEntry("Q"), "\xFF\xFFQ    ");
  // The key F5 contains a zero character, at which a plain literal would end, so the length 7 is
  // given explicitly.
  EXPECT_EQ(ExitKeyEntry(key::kF5), std::string("\xFF\xFF\0?   ", 7));
}

TEST_F(EditorTest, KeyNotInTheExitTableIsTyped) {
  field.exitTable = ExitKeyEntry("Q");
  Type("W");
  Keys({key::kEnter});
  EXPECT_EQ(TrimText(Trim::kTrailing, field.Edit(f.run)), "W");
  EXPECT_EQ(field.exitKey, "old");
}

TEST_F(EditorTest, BeepFlagSoundsWhenThePositionEqualsTheLength) {
  field.beepFlags = "1";
  field.width = 5;
  Type("AB");                      // positions 2 and 3, lengths 1 and 2: no beep
  Keys({key::kLeft, key::kHome});  // position 2 = length 2: beep; then 1
  Keys({key::kEnter});
  field.Edit(f.run);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(field.beepFlags, "1         ");
}

TEST_F(EditorTest, BeepFlagsAreCutToTenCharacters) {
  field.beepFlags = "0123456789AB";
  Keys({key::kEnter});
  field.Edit(f.run);
  // Character 1 is "0" here, so the flags are cut without switching the beep on.
  EXPECT_EQ(field.beepFlags, "0123456789");
}

TEST_F(EditorTest, CursorShapeFromTheDriverAndABlockInInsertMode) {
  // The first byte is the start line of the cursor and the second the end line. Insert mode sets
  // the start to 0 and keeps the end at 7; the second Ins brings back 5.
  f.run.env.driver.codes[28] = std::string("\x05\x07", 2);
  field.cursorMode = 1;
  Keys({key::kF9, key::kIns, key::kF9, key::kIns, key::kF9, key::kEnter});
  field.Edit(f.run);
  ASSERT_EQ(snaps.size(), 3u);
  EXPECT_EQ(snaps[0].start, 5);
  EXPECT_EQ(snaps[0].end, 7);
  EXPECT_EQ(snaps[1].start, 0);
  EXPECT_EQ(snaps[1].end, 7);
  EXPECT_EQ(snaps[2].start, 5);
}

TEST_F(EditorTest, HelpKeysShowTheirMessagesInTheSharedColours) {
  testing::MessageLog log(f.run);
  f.run.msg.helpFileName = "HVHELP.DAT";  // not there: each shows its "Sorry" line
  f.run.env.values.sharedColourSet = 2;
  field.text = "AB";
  // Each Esc closes the message opened before it and is not seen by the edit, which goes on until
  // Enter.
  Keys({key::kF1, key::kEsc, key::kCtrlK, key::kEsc, key::kEnter});
  EXPECT_EQ(field.Edit(f.run), "AB        ");
  ASSERT_EQ(log.shown.size(), 2u);
  EXPECT_EQ(log.shown[0].number, 77);
  EXPECT_EQ(log.shown[1].number, 120);
  // The dialogs hand back set 2 in its normal colours, and the field is
  // drawn in them.
  EXPECT_EQ(f.run.env.currentSet, 2);
  EXPECT_EQ(f.Attrs(10, 5, 14), ScreenFixture::Repeat("70", 10));
}

TEST_F(EditorTest, CtrlVShowsTheProgramInformation) {
  testing::MessageLog log(f.run);
  f.run.msg.helpFileName = "HVHELP.DAT";
  testing::TempDir dir;
  dir.Write("HVEXPORT", "12345");
  f.run.env.values.programPath = dir.path() + "HVEXPORT";
  f.run.env.values.programTitle = "Export";
  Keys({key::kCtrlV, key::kEsc, key::kEnter});
  field.Edit(f.run);
  ASSERT_EQ(log.shown.size(), 1u);
  EXPECT_EQ(log.shown[0].number, 130);
  EXPECT_EQ(log.shown[0].args[0], "Export");
  // The 5 matches the five bytes written to the file above. Only the first 19 characters are
  // compared.
  EXPECT_EQ(log.shown[0].args[4].substr(0, 19), "HVEXPORT        5  ");
}

TEST_F(EditorTest, NumericFieldIsReformattedWithItsPicture) {
  struct Case {
    std::string type, picture, formatFlags, typed, result;
  };
  const Case cases[] = {
      {"N", "#,##0.00  ", "", "1234.5", "1,234.50  "},
      {"$", "#,##0.00", "", "-12", "  -12.00  "},
      {"I", "0000", "", "7", "0007      "},
      {"N", "0.00", "   3", "0", "          "},
      {"N", "0.00", "   4", "0.001", "          "},
      {"N", "0.00", "   2", "0", "0.00      "},
      {"N", "", "", "1.5", "1.5       "},      // blank picture: no formatting
      {"n", "0.00", "", "1.5", "1.5       "},  // the type exactly as passed
  };
  // Type "$" formats to "  -12.00", as wide as its picture, and is then padded to 10. The typed
  // 0.001 shows as 0.00 in its picture and is blanked like a true zero. Type "n" filters like "N"
  // but is not a numeric type in the final treatment, so its picture is not applied.
  for (const auto& c : cases) {
    Field fd;
    fd.type = c.type;
    fd.picture = c.picture;
    fd.formatFlags = c.formatFlags;
    Type(c.typed);
    Keys({key::kEnter});
    EXPECT_EQ(fd.Edit(f.run), c.result) << c.type << " " << c.picture << " " << c.typed;
    EXPECT_EQ(fd.picture, TrimText(Trim::kTrailing, c.picture)) << "trailing blanks removed";
    // On the screen the fill character stands where the result has trailing blanks; leading blanks
    // stay blanks.
    EXPECT_EQ(f.Text(10, 5, 14),
              TrimText(Trim::kTrailing, c.result) +
                  std::string(10 - TrimText(Trim::kTrailing, c.result).size(), '.'));
  }
}

TEST_F(EditorTest, SharedBlankZeroSwitchBlanksAZeroToo) {
  // formatFlags stays empty here, so the shared switch alone causes the blanks.
  f.run.env.values.sharedBlankZero = true;
  field.type = "N";
  field.picture = "0.00";
  Type("0");
  Keys({key::kEnter});
  EXPECT_EQ(field.Edit(f.run), std::string(10, ' '));
}

// Records the order in which the terminal was lent and the program ran.
struct LendingPresenter : Presenter {
  // Keeps a reference to the list, which therefore has to outlive the presenter; the same holds
  // for EventShell.
  explicit LendingPresenter(std::vector<std::string>& log) : events(log) {}
  void Present(const ScreenGrid&, bool) override {}
  void Suspend() override { events.push_back("suspend"); }
  void Resume() override { events.push_back("resume"); }
  std::vector<std::string>& events;
};

struct EventShell : testing::RecordingShell {
  explicit EventShell(std::vector<std::string>& log) : events(log) {}
  int RunProgram(const std::string& program, const std::vector<std::string>& args) override {
    // The suffix makes a plain "run DOCVIEW" also prove that no arguments were passed.
    events.push_back("run " + program + (args.empty() ? "" : " with arguments"));
    return RecordingShell::RunProgram(program, args);
  }
  std::vector<std::string>& events;
};

TEST_F(EditorTest, F2RunsTheExternalHelpProgramWithTheTerminalLent) {
  // The events are the same for a missing program: the terminal is taken back and the edit
  // continues either way.
  for (const bool available : {true, false}) {
    std::vector<std::string> events;
    LendingPresenter presenter(events);
    EventShell shell(events);
    shell.programAvailable = available;
    // The members are filled by position, so this order must follow the declaration of Platform.
    // The key queue is that of f, so Keys and Type still work.
    Platform os{presenter, f.tp.keys,      f.tp.clock,       f.tp.speaker, f.tp.files,
                shell,     f.tp.noRecords, f.tp.diagnostics, false,        false};
    RunEnv env(os);
    ScreenRun run(env);
    run.env.values.fieldFillChar = '.';
    Field fd;
    fd.text = "AB";
    fd.position = 3;
    Keys({key::kF2});
    Type("C");
    Keys({key::kEnter});
    EXPECT_EQ(fd.Edit(run), "ABC       ") << "the edit goes on after the program";
    EXPECT_EQ(events, (std::vector<std::string>{"suspend", "run DOCVIEW", "resume"}));
  }
}

TEST_F(EditorTest, LowOptionLevelDropsKeysTypedAhead) {
  for (const int16_t level : {int16_t{0}, int16_t{1}, int16_t{2}, int16_t{5}}) {
    // All four levels share one keyboard, so the counter restarts for each of them.
    f.tp.keys.flushes = 0;
    f.run.env.pass.optionLevel = level;
    Field fd;
    Keys({key::kEnter});
    fd.Edit(f.run);
    EXPECT_EQ(f.tp.keys.flushes, level < 2 ? 1 : 0) << level;
  }
}

}  // namespace
}  // namespace hv
