#include "environment/text_ops.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/errors.h"

namespace hv {
namespace {

struct SplitCase {
  std::string text, start, sep;
  int16_t count;
  std::vector<std::string> items;  // items 1..
};

TEST(SplitItems, Cases) {
  const SplitCase cases[] = {
      {"DEFINE PAGE SIZE: 1024", ":", ";", 1, {"1024"}},
      {"no colon; here", ":", ";", 2, {"no colon", "here"}},
      {"NAME+ACCOUNT", "", "+", 2, {"NAME", "ACCOUNT"}},
      {"a;;b", "", ";", 3, {"a", "", "b"}},
      {"x:", ":", ";", 1, {""}},
  };
  for (const auto& c : cases) {
    // Item 0 and five slots, more than the cases fill, so the emptied rest is checked too.
    std::vector<std::string> items(6, "old");
    int16_t count = 0;
    SplitItems(c.text, c.start, c.sep, count, items);
    EXPECT_EQ(count, c.count) << c.text;
    EXPECT_EQ(items[0], "old") << "item 0 is never touched";
    for (size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(items[i + 1], c.items[i]) << c.text;
    for (size_t i = c.items.size() + 1; i < items.size(); ++i) EXPECT_EQ(items[i], "") << c.text;
  }
}

TEST(SplitItems, NeverStoresBeyondTheList) {
  std::vector<std::string> items(3);
  int16_t count = 0;
  // Five pieces for a list that has room for items 1 and 2: the count goes on, the storing stops.
  SplitItems("a;b;c;d;e", "", ";", count, items);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2], "b");
}

TEST(TextBetween, Cases) {
  EXPECT_EQ(TextBetween("FIELD(12): x", "(", ")"), "12");
  EXPECT_EQ(TextBetween("no delimiter", "(", ")"), "");
  // With the same delimiter on both sides the search for the closing one must not find the opening
  // one again.
  EXPECT_EQ(TextBetween("say \"C:\\DATA\\\" here", "\"", "\""), "C:\\DATA\\");
  try {
    TextBetween("open (but never closed", "(", ")");
    FAIL() << "expected error 5";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.number(), 5);
  }
}

TEST(PadText, Modes) {
  struct Case {
    Pad mode;
    std::string in;
    int16_t width;
    std::string result, argAfter;
  };
  const Case cases[] = {
      {Pad::kZerosAfter, "1", 4, "1000", "1000"},
      {Pad::kBlanksBefore, " 12 ", 5, "   12", "   12"},
      {Pad::kBlanksAfter, "ABCDEFG", 4, "ABCD", "ABCDEFG"},
      {Pad::kZerosBefore, "7", 3, "007", "007"},
      {Pad::kBlanksAfter, " ab", 4, "ab  ", "ab  "},
      {static_cast<Pad>(9), " ab ", 4, "ab", "ab"},
  };
  for (const auto& c : cases) {
    std::string arg = c.in;
    const int mode = static_cast<int>(c.mode);
    EXPECT_EQ(PadText(c.mode, arg, c.width), c.result) << mode << " " << c.in;
    EXPECT_EQ(arg, c.argAfter) << mode << " " << c.in;
  }
}

TEST(TrimText, Modes) {
  EXPECT_EQ(TrimText(Trim::kTrailing, "  a  "), "  a");
  EXPECT_EQ(TrimText(Trim::kLeading, "  a  "), "a  ");
  EXPECT_EQ(TrimText(Trim::kBoth, "  a  "), "a");
  EXPECT_EQ(TrimText(static_cast<Trim>(5), "  a  "), "");
}

TEST(Numbers, TextRoundingAndLeadingNumber) {
  EXPECT_EQ(NumberText(15), " 15");
  EXPECT_EQ(NumberText(-1), "-1");
  // Ties go to the even neighbour: 2.5 down to 2, 3.5 up to 4.
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  EXPECT_EQ(RoundHalfEven(-2.5), -2);
  EXPECT_EQ(RoundHalfEven(1e300), std::numeric_limits<long long>::max());
  EXPECT_EQ(RoundHalfEven(-1e300), std::numeric_limits<long long>::min());
  EXPECT_DOUBLE_EQ(LeadingNumber("  12.5abc"), 12.5);
  EXPECT_DOUBLE_EQ(LeadingNumber("-3e2x"), -300);
  EXPECT_DOUBLE_EQ(LeadingNumber("1.2.3"), 1.2);
  EXPECT_DOUBLE_EQ(LeadingNumber("abc"), 0);
  EXPECT_DOUBLE_EQ(LeadingNumber("5E"), 5);
}

}  // namespace
}  // namespace hv
