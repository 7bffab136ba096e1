/*
 * Prints marked texts through PrintMarked and reads the grid back, cell by cell. Attributes come
 * as two hex digits per cell, background first, so 4E is foreground 14 on background 4. Some texts
 * pass through TranslateMarkup first, the others hold the markup codes directly.
 */
#include "screen/print_marked.h"

#include <gtest/gtest.h>

#include "environment/codes.h"
#include "screen/markup.h"
#include "testing/screen_test_support.h"

namespace hv {
namespace {

using testing::ScreenFixture;

// Set 1 colours as attributes: normal 17, highlight 4E, bold 1F.
TEST(PrintMarked, HighlightPairShowsBlanksAroundTheKeyAndEndsNormal) {
  ScreenFixture f;
  std::string text = "Press [F1] now";
  PrintMarked(f.run.env, 5, 10, TranslateMarkup(text));
  EXPECT_EQ(f.Text(5, 10, 23), "Press  F1  now");
  // Each bracket becomes one blank in highlight colours, so the 14 characters fill columns 10 to
  // 23 as 6 normal, 4 highlighted and 4 normal.
  EXPECT_EQ(f.Attrs(5, 10, 23), ScreenFixture::Repeat("17", 6) + ScreenFixture::Repeat("4E", 4) +
                                    ScreenFixture::Repeat("17", 4));
  EXPECT_EQ(f.run.env.grid.fg, 7);
  EXPECT_EQ(f.run.env.grid.bg, 1);
  EXPECT_EQ(f.run.env.grid.cursorRow, 5);
  // One past the last cell printed: 10 + 14.
  EXPECT_EQ(f.run.env.grid.cursorCol, 24);
}

TEST(PrintMarked, UnclosedHighlightLeavesHighlightColoursCurrent) {
  ScreenFixture f;
  PrintMarked(f.run.env, 1, 1, "a" + markup::kHighlightOn + "b");
  EXPECT_EQ(f.run.env.grid.fg, 14);
  EXPECT_EQ(f.run.env.grid.bg, 4);
  // The next call starts with its toggles off but in those colours.
  PrintMarked(f.run.env, 2, 1, "c");
  EXPECT_EQ(f.Attrs(2, 1, 1), "4E");
}

TEST(PrintMarked, LeadingClearLineCodeBlanksTheRowThenPrints) {
  ScreenFixture f;
  f.Fill('X');
  PrintMarked(f.run.env, 7, 5, markup::kClearLine + "Hi");
  // Clearing starts at the print column: columns 1 to 4 keep their X and attribute 70, and "Hi" is
  // followed by 74 blanks.
  EXPECT_EQ(f.Text(7), "XXXXHi" + std::string(74, ' '));
  EXPECT_EQ(f.Attrs(7, 1, 4), ScreenFixture::Repeat("70", 4));
  EXPECT_EQ(f.Attrs(7, 5, 80), ScreenFixture::Repeat("17", 76));
  EXPECT_EQ(f.Text(8), std::string(80, 'X'));
}

TEST(PrintMarked, ClearWorkAreaCodeClearsBelowAndGoesOnFromTheStart) {
  ScreenFixture f;
  f.Fill('X');
  PrintMarked(f.run.env, 20, 3, "ab" + markup::kClearWorkArea + "c");
  // The clear erases "ab", and "c" then lands in starting column 3, not 5.
  EXPECT_EQ(f.Text(20), "XXc" + std::string(77, ' '));
  EXPECT_EQ(f.Text(24), std::string(80, ' '));
  EXPECT_EQ(f.Text(25), std::string(80, 'X'));
}

// Braces add 8 to the background digit: 17 becomes 97, 4E becomes CE. Closing bold inside them
// drops that as well ({|x|y} ends in 17), while closing a highlight keeps it ({[x]z} ends in 97).
TEST(PrintMarked, ColourTogglesAndTheirCombinations) {
  struct Case {
    const char* source;  // with markup characters
    const char* shown;
    const char* attrs;
  };
  // Set 1: normal 7 on 1, highlight 14 on 4, accent 3, bold 15.
  const Case cases[] = {
      {"a|b|c", "abc", "171F17"},     {"a{b}c", "abc", "179717"},
      {"[|x|]", " x ", "4E4F4E"},     {"|[x]|y", " x y", "4F4F4F17"},
      {"~x~y", "xy", "4E17"},         {"`x`y", "xy", "1317"},
      {"\xAFx\xAFy", "xy", "3717"},   {"{[x]}y", " x y", "CECECE17"},
      {"{[x]z}", " x z", "CECECE97"}, {"{|x|y}", "xy", "9F17"},
      {"|`x`y", "xy", "1F1F"},
  };
  for (const Case& c : cases) {
    // A fresh screen per case, because the colours one call leaves current carry into the next.
    ScreenFixture f;
    std::string text = c.source;
    PrintMarked(f.run.env, 3, 1, TranslateMarkup(text));
    const size_t n = std::string(c.shown).size();
    EXPECT_EQ(f.Text(3, 1, static_cast<int>(n)), c.shown) << c.source;
    EXPECT_EQ(f.Attrs(3, 1, static_cast<int>(n)), c.attrs) << c.source;
  }
}

TEST(PrintMarked, A255WithoutACodeByteIsPrintedAndPrintingGoesOn) {
  ScreenFixture f;
  // The literal is split because b and c would otherwise be read as further hex digits of \xFF.
  PrintMarked(f.run.env, 1, 1,
              std::string("a\xFF"
                          "bc\xFF",
                          5));
  EXPECT_EQ(f.Text(1, 1, 6), std::string("a\xFF"
                                         "bc\xFF ",
                                         6));
}

}  // namespace
}  // namespace hv
