/*
 * Checks the row-by-row writing of ScreenGrid against a simple reference that places one character
 * at a time, over many start positions and lengths. The smaller tests then pin single rules with
 * literal results: wrapping, the blink bit, the stop at the last row and clipping at the left and
 * top.
 */
#include "platform/screen_grid.h"

#include <gtest/gtest.h>

namespace hv {
namespace {

// Writing one character at a time, the plain way: wrap past column 80, stop
// past row 25 (the cursor at the start of row 25), clip what falls outside.
void WriteCellByCell(ScreenGrid& g, std::string_view text) {
  const uint8_t attr = g.CurrentAttr();
  for (char c : text) {
    if (g.cursorRow > ScreenGrid::kRows) break;
    if (g.cursorCol > ScreenGrid::kCols) {
      g.cursorCol = 1;
      if (++g.cursorRow > ScreenGrid::kRows) {
        g.cursorRow = ScreenGrid::kRows;
        break;
      }
    }
    if (ScreenGrid::Inside(g.cursorRow, g.cursorCol)) {
      g.At(g.cursorRow, g.cursorCol) = Cell{static_cast<uint8_t>(c), attr};
    }
    ++g.cursorCol;
  }
}

TEST(ScreenGrid, RunsAndFillsMatchWritingCellByCell) {
  std::string text;
  // The pattern repeats every 90 characters, not every 80, so text shifted by a whole row shows up
  // as a difference.
  for (int i = 0; i < 2100; ++i) text.push_back(static_cast<char>('!' + i % 90));
  // Starts above, on and below the screen; from row 26 neither side writes or moves the cursor.
  const int rows[] = {-3, 0, 1, 2, 13, 24, 25, 26};
  const int cols[] = {-250, -79, -1, 0, 1, 2, 40, 79, 80, 81, 82};
  // 2100 is more than the 2000 cells of the screen, so a run from the top left also meets the stop
  // at row 25.
  const size_t lengths[] = {0, 1, 2, 56, 79, 80, 81, 82, 161, 400, 2100};
  for (int row : rows) {
    for (int col : cols) {
      for (size_t n : lengths) {
        for (bool fill : {false, true}) {
          ScreenGrid got, want;
          got.fg = want.fg = 14;
          got.bg = want.bg = 1;
          got.cursorRow = want.cursorRow = row;
          got.cursorCol = want.cursorCol = col;
          const uint64_t before = got.version;
          if (fill) {
            got.Fill('#', n);
            WriteCellByCell(want, std::string(n, '#'));
          } else {
            got.Write(std::string_view(text).substr(0, n));
            WriteCellByCell(want, std::string_view(text).substr(0, n));
          }
          SCOPED_TRACE(::testing::Message() << "at " << row << "," << col << " " << n
                                            << (fill ? " filled" : " written"));
          // ToString holds characters only, so the attributes are compared row by row after it.
          EXPECT_EQ(got.ToString(), want.ToString());
          for (int r = 1; r <= ScreenGrid::kRows; ++r) ASSERT_EQ(got.RowAttrs(r), want.RowAttrs(r));
          EXPECT_EQ(got.cursorRow, want.cursorRow);
          EXPECT_EQ(got.cursorCol, want.cursorCol);
          // One call is one change, whatever its length, zero included.
          EXPECT_EQ(got.version, before + 1);
        }
      }
    }
  }
}

TEST(ScreenGrid, WritesInCurrentColoursAndMovesCursor) {
  ScreenGrid g;
  g.fg = 14;
  g.bg = 1;
  g.cursorRow = 3;
  // Columns 78 to 80 take ABC, and D wraps to row 4.
  g.cursorCol = 78;
  g.Write("ABCD");
  EXPECT_EQ(g.RowText(3).substr(77), "ABC");
  EXPECT_EQ(g.RowText(4).substr(0, 2), "D ");
  EXPECT_EQ(g.At(3, 78).attr, 0x1E);
  EXPECT_EQ(g.cursorRow, 4);
  EXPECT_EQ(g.cursorCol, 2);
}

TEST(ScreenGrid, BlinkingForegroundSetsHighBit) {
  ScreenGrid g;
  g.fg = 16 + 7;
  g.bg = 0;
  EXPECT_EQ(g.CurrentAttr(), 0x87);
}

TEST(ScreenGrid, NothingIsWrittenPastTheLastRow) {
  ScreenGrid g;
  g.cursorRow = 25;
  g.cursorCol = 80;
  // X fills the last cell; Y would need row 26, so it is dropped and the cursor row is set back to
  // 25.
  g.Write("XY");
  EXPECT_EQ(g.At(25, 80).ch, 'X');
  EXPECT_EQ(g.cursorRow, 25);
}

TEST(ScreenGrid, TextStartingLeftOfTheScreenIsClipped) {
  ScreenGrid g;
  g.cursorRow = 2;
  g.cursorCol = -1;
  g.Write("ABCD");
  EXPECT_EQ(g.RowText(2).substr(0, 3), "CD ");
  EXPECT_EQ(g.cursorCol, 3);
  // Row 0 lies above the screen: the text is dropped, and row 1 must stay blank.
  g.cursorRow = 0;
  g.cursorCol = 1;
  g.Write("XY");
  EXPECT_EQ(g.RowText(1).substr(0, 2), "  ");
}

}  // namespace
}  // namespace hv
