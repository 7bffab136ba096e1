/*
 * Checks the layer that turns a typed variable into checked and justified text, and the reader
 * that goes the other way. One table of cases runs through the form that looks pictures up in a
 * formatter and again through the form that takes a prepared picture. A further test compares the
 * plain shortcut with the layout over many values and settings. Problems must come back in the
 * report, while the output string keeps the text that stood before the number.
 */
#include "convert/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace hv {
namespace {

// Both pictures are 25 characters long but only 5 and 4 wide without their trailing blanks. The
// full length decides whether a text is too short for its picture; the visible width decides the
// justified result.
const std::string kPic5 = "#0.00" + std::string(20, ' ');
const std::string kPic4 = "0000" + std::string(21, ' ');

// The pure formatter tells its problems as a value; the text is the same as
// the message-showing form gives (screen/number_conversion_test.cpp).
struct ReportCase {
  const char* what;
  int16_t justify;
  std::string letter, picture;
  // Both values are passed on each call and the letter selects the one that is read, so the unused
  // one stays 0.
  double n;
  int16_t i;
  std::string expected;  // the text appended after "ACC1\t"
  NumberProblem problem;
};

// 123.456 formats to "123.46" and 20 blanks, 26 characters against 25, so it is reported and left
// unjustified although justify is 1. An unknown letter gives an empty text, which justification
// still fills to the visible width: five blanks for kPic5, none when justify is 0.
const ReportCase kReports[] = {
    {"fits", 1, "N", kPic5, 12.3, 0, "12.30", NumberProblem::kNone},
    {"extra integer digit", 1, "N", kPic5, 123.456, 0, "123.46" + std::string(20, ' '),
     NumberProblem::kTooShort},
    {"minus has no room", 1, "I", kPic4, 0, -7, "-0007" + std::string(21, ' '),
     NumberProblem::kTooShort},
    {"unknown letter", 1, "C", kPic5, 12.3, 0, "     ", NumberProblem::kUnknownType},
    {"unknown letter unjustified", 0, "C", kPic5, 12.3, 0, "", NumberProblem::kUnknownType},
    {"empty letter", 1, "", "0.00", 1, 0, "    ", NumberProblem::kUnknownType},
};

TEST(AppendNumberText, ReportsWhatTheCallerShows) {
  for (const ReportCase& c : kReports) {
    NumberFormatter formatter;
    // Stands for a line under construction. Its 5 characters are the start that a too-short report
    // must give.
    std::string line = "ACC1\t";
    const NumberReport report =
        AppendNumberText(formatter, c.justify, 0, c.letter, c.picture, c.n, 0, c.i, 0, 0, line);
    EXPECT_EQ(line, "ACC1\t" + c.expected) << c.what;
    EXPECT_EQ(report.problem, c.problem) << c.what;
    if (c.problem == NumberProblem::kTooShort) {
      // The formatted number is the end of the line from the report's start.
      EXPECT_EQ(report.start, 5u) << c.what;
      EXPECT_EQ(line.substr(report.start), c.expected) << c.what;
    }
    if (c.problem == NumberProblem::kUnknownType) {
      EXPECT_STREQ(report.routine, "Convert#toStr") << c.what;
    }
  }
}

// A prepared picture carries its own text and width, so the length check must come out the same
// without a formatter.
TEST(AppendNumberText, PreparedPictureReportsTheSame) {
  for (const ReportCase& c : kReports) {
    if (c.problem == NumberProblem::kUnknownType) continue;  // prepared fields have known types
    PreparedPicture picture;
    PreparePicture(c.picture, picture);
    std::string line = "ACC1\t";
    const NumberReport report =
        AppendNumberText(c.justify, 0, c.letter, picture, c.n, 0, c.i, 0, 0, line);
    EXPECT_EQ(line, "ACC1\t" + c.expected) << c.what;
    EXPECT_EQ(report.problem, c.problem) << c.what;
    if (c.problem == NumberProblem::kTooShort) {
      EXPECT_EQ(report.start, 5u) << c.what;
    }
  }
  // The unknown letter needs its own check here: the picture is compiled, but there is no value to
  // format, and the report must still name the routine.
  PreparedPicture picture;
  PreparePicture(kPic5, picture);
  std::string line;
  const NumberReport report = AppendNumberText(1, 0, "x", picture, 1, 0, 0, 0, 0, line);
  EXPECT_EQ(report.problem, NumberProblem::kUnknownType);
  EXPECT_STREQ(report.routine, "Convert#toStr");
}

// Numbers in plain sections are checked and justified by a shortcut; it
// must give the same text and report as the way through the whole text,
// justified or not, with blank zero or not, fitting the picture or not.
TEST(AppendNumberText, PlainSectionsGiveTheSameTextAndReport) {
  // The narrow pictures "000" and "#" make many values too long, which tests the report. The ones
  // with "$" and "CR" hold text beside the placeholders, so the justifying shortcut declines them
  // and the general way must take over.
  const std::string pictures[] = {"#,##0.00" + std::string(17, ' '),
                                  "#0.0000" + std::string(18, ' '),
                                  "000",
                                  "#,###,##0 ",
                                  "#",
                                  "0.00;(0.00)" + std::string(14, ' '),
                                  "$#,##0.00",
                                  "#,##0.00 CR"};
  // Hundredths for the double, single and currency forms: 1234 is 12.34 as a double, and 1234 *
  // 100 = 123400 ten-thousandths is the same amount. The integer types take the number itself,
  // narrowed, so 99999 becomes -31073 in 16 bits.
  const int64_t wholes[] = {0, 1, -1, 7, 42, -99, 1234, 99999, -123456, 12345678, 2147483647};
  for (const std::string& text : pictures) {
    PreparedPicture shortcut;
    PreparePicture(text, shortcut);
    PreparedPicture layout = shortcut;
    // Without the flags the second picture goes through the item-by-item layout, even when
    // justified.
    for (CompiledPicture::Section& s : layout.compiled.sections) s.plain = false;
    for (const char* type : {"N", "S", "I", "L", "$"}) {
      for (int64_t w : wholes) {
        // The justifying shortcut is tried only with justify 1 and blank zero 0. The other three
        // combinations compare the two ways of formatting before the shared blanking and
        // justification.
        for (int16_t justify : {int16_t{0}, int16_t{1}}) {
          for (int16_t blankZero : {int16_t{0}, int16_t{1}}) {
            std::string fast = "x", slow = "x";
            const double d = static_cast<double>(w) / 100;
            const auto i = static_cast<int16_t>(w);
            const auto l = static_cast<int32_t>(w);
            const NumberReport a = AppendNumberText(justify, blankZero, type, shortcut, d,
                                                    static_cast<float>(d), i, l, w * 100, fast);
            const NumberReport b = AppendNumberText(justify, blankZero, type, layout, d,
                                                    static_cast<float>(d), i, l, w * 100, slow);
            ASSERT_EQ(fast, slow) << text << " " << type << " " << w;
            EXPECT_EQ(a.problem, b.problem) << text << " " << type << " " << w;
            // Either 1, just past the "x", when the text is too long, or the default 0.
            EXPECT_EQ(a.start, b.start) << text << " " << type << " " << w;
          }
        }
      }
    }
  }
}

// A refused number must leave the variable alone, so the test looks at the stored value as well as
// the report.
TEST(ReadNumberText, ReportsAnUnknownTypeOrANumberTheTypeCannotHold) {
  struct Case {
    const char* text;
    const char* letter;
    NumberProblem problem;
  };
  const Case kCases[] = {
      {"12", "I", NumberProblem::kNone},
      {"40000", "I", NumberProblem::kUnknownType},
      {"12", "C", NumberProblem::kUnknownType},
      {"12", "", NumberProblem::kUnknownType},
  };
  for (const Case& c : kCases) {
    // -9 occurs in none of the texts, so finding it afterwards shows that nothing was written.
    double n = -9;
    float s = -9;
    int16_t i = -9;
    int32_t l = -9;
    int64_t cur = -9;
    const NumberReport report = ReadNumberText(c.text, c.letter, n, s, i, l, cur);
    EXPECT_EQ(report.problem, c.problem) << c.text << " as " << c.letter;
    EXPECT_EQ(i, c.problem == NumberProblem::kNone ? 12 : -9) << c.text << " as " << c.letter;
    if (c.problem != NumberProblem::kNone) {
      // Reading reports its own routine name, not the one used for formatting.
      EXPECT_STREQ(report.routine, "ConvertStrto#");
    }
  }
}

}  // namespace
}  // namespace hv
