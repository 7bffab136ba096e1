/*
 * Checks the numeric test, the key filter and the finishing step with small tables, each failure
 * naming its case. The tables mix upper- and lower-case types, because the filter ignores case and
 * the other two do not.
 */
#include "input/field_types.h"

#include <gtest/gtest.h>

#include "testing/screen_test_support.h"

namespace hv {
namespace {

TEST(FieldTypes, NumericTypesAreTheFiveLettersExactly) {
  for (const char* t : {"N", "S", "I", "L", "$"}) EXPECT_TRUE(IsNumericFieldType(t)) << t;
  for (const char* t : {"n", "", "NS", "C", "Z"}) EXPECT_FALSE(IsNumericFieldType(t)) << t;
}

TEST(FieldTypes, FiltersByTheUpperCaseType) {
  struct Case {
    const char* type;
    char in;
    bool kept;
    char out;
  };
  // '\x84' is a letter in code page 437 but not an ASCII one, so "A" drops it, while "$" lets even
  // '\xFF' through.
  const Case cases[] = {
      {"A", 'q', true, 'Q'},       {"a", 'q', true, 'Q'},   {"A", ' ', true, ' '},
      {"A", '1', false, 0},        {"A", '\x84', false, 0}, {"U", 'q', true, 'Q'},
      {"x", '!', true, '!'},       {"B", '7', true, '7'},   {"d", ' ', true, ' '},
      {"Z", 'x', false, 0},        {"N", ',', false, 0},    {"n", '-', true, '-'},
      {"N", '*', false, 0},        {"P", '*', true, '*'},   {"P", ':', true, ':'},
      {"P", 'a', false, 0},        {"C", 'q', true, 'q'},   {"S", 'q', true, 'q'},
      {"$", '\xFF', true, '\xFF'},
  };
  for (const auto& c : cases) {
    // The filter may rewrite its argument, so it gets a copy.
    char ch = c.in;
    EXPECT_EQ(FilterTypedChar(c.type, ch), c.kept) << c.type << " " << c.in;
    // The 0 in the rows of dropped characters is not checked.
    if (c.kept) {
      EXPECT_EQ(ch, c.out) << c.type << " " << c.in;
    }
  }
}

TEST(FieldTypes, FinalTreatmentWithoutPicture) {
  testing::ScreenFixture f;
  struct Case {
    const char* type;
    const char* text;
    const char* result;
  };
  // At width 5, "x" and "z" keep their text, and so does "N" with its empty picture.
  const Case cases[] = {
      {"Z", "42", "00042"}, {"Z", " 7 ", "00007"}, {"Z", "0", "0"},      {"Z", "00", "00"},
      {"B", "12", "   12"}, {"R", "ab ", "   ab"}, {"X", "AB", "   AB"}, {"x", "AB", "AB"},
      {"N", "12", "12"},    {"U", " a ", " a "},   {"z", "42", "42"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    FinishFieldText(f.run, c.type, "", false, 5, text);
    EXPECT_EQ(text, c.result) << c.type << " '" << c.text << "'";
  }
}

}  // namespace
}  // namespace hv
