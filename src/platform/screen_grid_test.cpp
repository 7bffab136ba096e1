#include "platform/screen_grid.h"

#include <gtest/gtest.h>

namespace hv {
namespace {

TEST(ScreenGrid, WritesInCurrentColoursAndMovesCursor) {
  ScreenGrid g;
  g.fg = 14;
  g.bg = 1;
  g.cursorRow = 3;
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
  g.cursorRow = 0;
  g.cursorCol = 1;
  g.Write("XY");
  EXPECT_EQ(g.RowText(1).substr(0, 2), "  ");
}

}  // namespace
}  // namespace hv
