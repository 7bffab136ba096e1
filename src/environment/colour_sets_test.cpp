/*
 * Checks that a set number picks the right driver entry, and that a short entry changes only the
 * remembered number.
 */
#include "environment/colour_sets.h"

#include <gtest/gtest.h>

#include "testing/fakes.h"

namespace hv {
namespace {

TEST(SelectColourSet, LoadsRolesFromTheSetsEntry) {
  testing::TestPlatform tp;
  RunEnv run(tp.platform);
  run.driver.codes[2] = std::string("\x07\x01\x0F\x04\x0E\x0B", 6);
  // The explicit length keeps the leading zero byte, which would otherwise end the string at once.
  run.driver.codes[4] = std::string("\x00\x03\x01\x07\x05\x0F", 6);
  SelectColourSet(run, 2);
  EXPECT_EQ(run.colours.normalBg, 3);
  EXPECT_EQ(run.grid.fg, 0);
  EXPECT_EQ(run.grid.bg, 3);
  // Any other number uses set 1's entry but is remembered as it is.
  SelectColourSet(run, 9);
  EXPECT_EQ(run.currentSet, 9);
  EXPECT_EQ(run.colours.highlightBg, 4);
  EXPECT_EQ(run.grid.fg, 7);
  EXPECT_EQ(run.grid.bg, 1);
}

TEST(SelectColourSet, ShortEntryLeavesColoursAlone) {
  testing::TestPlatform tp;
  RunEnv run(tp.platform);
  // Two bytes, below the six that a set needs.
  run.driver.codes[5] = "\x01\x02";
  run.grid.fg = 3;
  SelectColourSet(run, 3);
  EXPECT_EQ(run.currentSet, 3);
  EXPECT_EQ(run.grid.fg, 3);
  EXPECT_EQ(run.colours.normalFg, 7);
}

}  // namespace
}  // namespace hv
