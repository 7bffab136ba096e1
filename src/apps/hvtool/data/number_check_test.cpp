/*
 * Checks number texts against pictures from a table of cases, and the digit-date picture and
 * calendar functions, which reach this test through number_check.h. The sign is compared only for
 * accepted texts, and a refusal must give a reason.
 */
#include "apps/hvtool/data/number_check.h"

#include <gtest/gtest.h>

namespace hv::tool {
namespace {

// "1,000" is refused by "0" though "1,234.50" passes by "#,##0.00", as the comma must be in the
// picture. "-" and "%" fail for want of a digit.
TEST(CheckNumberText, OnlyWhatThePictureCouldWrite) {
  const struct {
    const char* text;
    const char* picture;
    bool ok;
    bool negative;
  } cases[] = {
      {"  1,234.50", "#,##0.00", true, false},
      {"-1,234.50", "#,##0.00", true, true},
      {"", "#,##0.00", true, false},
      {"12.5%", "#0.0%", true, false},
      {"2024-03-15", "0000-00-00", true, false},
      {"(2.00)", "#,##0.00;(#,##0.00)", true, true},
      {"abc", "#,##0.00", false, false},
      {"12abc", "0", false, false},
      {"1e3", "0", false, false},
      {"(2.00)", "#,##0.00", false, false},
      {"5-", "#,##0.00", false, false},
      {"1,000", "0", false, false},
      {"1.2.3", "0.00", false, false},
      {"-", "0", false, false},
      {"%", "0%", false, false},
      {"1 2", "0", false, false},
  };
  for (const auto& c : cases) {
    bool negative = false;
    std::string why;
    EXPECT_EQ(CheckNumberText(c.text, c.picture, negative, why), c.ok)
        << c.text << " by " << c.picture << ": " << why;
    if (c.ok) {
      EXPECT_EQ(negative, c.negative) << c.text;
    } else {
      EXPECT_FALSE(why.empty()) << c.text;
    }
  }
}

// Blanks after the picture do not matter, but its two separators must be the same. The dates try
// the leap rule: 1900 is divisible by 100 but not by 400, so 19000229 fails where 20000229 passes.
// 0 is accepted although it names no day.
TEST(DigitDates, PicturesAndTheCalendar) {
  EXPECT_TRUE(IsDigitDatePicture("0000-00-00               "));
  EXPECT_TRUE(IsDigitDatePicture("####/##/##"));
  EXPECT_FALSE(IsDigitDatePicture("000000"));
  EXPECT_FALSE(IsDigitDatePicture("0000-00/00"));
  EXPECT_FALSE(IsDigitDatePicture("#,###,##0"));
  const std::pair<int64_t, bool> dates[] = {
      {0, true},         {20240315, true},   {20241345, false}, {20240229, true},
      {20230229, false}, {19000229, false},  {20000229, true},  {20240431, false},
      {20240100, false}, {-20240315, false}, {99991231, true}};
  for (const auto& [value, ok] : dates) EXPECT_EQ(IsCalendarDate(value), ok) << value;
}

}  // namespace
}  // namespace hv::tool
