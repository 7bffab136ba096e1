#include "screen/markup.h"

#include <gtest/gtest.h>

#include "environment/codes.h"

namespace hv {
namespace {

TEST(TranslateMarkup, ReplacesEveryMarkupCharacterInPlace) {
  std::string text = "[a]{b}|c~`\xAF";
  const std::string& result = TranslateMarkup(text);
  EXPECT_EQ(&result, &text);
  using namespace markup;
  EXPECT_EQ(text, kHighlightOn + "a" + kHighlightOff + kBlink + "b" + kBlink + kBold + "c" +
                      kEmphasis + kAccent + kAccentBack);
}

TEST(Markup, ColumnsCountHighlightAsOneAndOtherCodesAsNone) {
  std::string text = "[F1] |x|";
  TranslateMarkup(text);
  EXPECT_EQ(DisplayColumns(text), 6);
  // A 255 before an ordinary byte, or standing last, is a plain character.
  EXPECT_EQ(DisplayColumns("a\xFF"
                           "b\xFF"),
            4);
  EXPECT_FALSE(IsMarkupCode("\xFF\xF6", 0));
  EXPECT_TRUE(IsMarkupCode("\xFF\xF7", 0));
}

TEST(Markup, PrefixForColumnsNeverSplitsACode) {
  std::string text = "ab[cd]ef";
  TranslateMarkup(text);  // a b HL c d HL e f: 8 columns, 10 bytes
  EXPECT_EQ(PrefixForColumns(text, 2), 2u);
  EXPECT_EQ(PrefixForColumns(text, 3), 4u);
  EXPECT_EQ(PrefixForColumns(text, 6), 8u);
  EXPECT_EQ(PrefixForColumns(text, 80), text.size());
  // Codes that show nothing after the last column still belong to it.
  std::string bold = "abc|";
  TranslateMarkup(bold);
  EXPECT_EQ(PrefixForColumns(bold, 3), 5u);
}

TEST(Markup, StripMarkupLeavesThePlainText) {
  std::string text = "Press [F1] or |Esc|\xFF";
  TranslateMarkup(text);
  EXPECT_EQ(StripMarkup(text), "Press F1 or Esc\xFF");
}

}  // namespace
}  // namespace hv
