/*
 * Checks the conversions from number to text and back together with the messages they show. Two
 * tables, kToStr and kToNum, hold the bulk of the cases; single tests cover message arguments,
 * appending, numeric limits and an unusable picture. The conversions get the ScreenRun of a
 * MessageRun, whose log keeps the number and arguments of the messages shown, so a case can demand
 * a result and silence at once. Variables that a conversion must not touch are recognised by the
 * -9 they start with.
 */
#include "screen/number_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/errors.h"
#include "testing/fakes.h"
#include "testing/message_log.h"

namespace hv {
namespace {

// A run whose messages are recorded and whose dialog closes at once.
struct MessageRun {
  // Members are built in the order of their declaration, and env, run and log each take the one
  // before. Reordering the fields would hand out objects not yet constructed.
  MessageRun() : env(test.platform), run(env), log(run) {
    test.platform.headless = true;
    run.msg.helpFileName = "HVHELP.DAT";
  }
  testing::TestPlatform test;
  RunEnv env;
  ScreenRun run;
  testing::MessageLog log;
};

// Both pictures are 25 characters long but only 5 and 4 wide without their trailing blanks;
// overflow is judged by the first length, justifying by the second.
const std::string kPic5 = "#0.00" + std::string(20, ' ');
const std::string kPic4 = "0000" + std::string(21, ' ');
const std::string kBlank25(25, ' ');

struct ToStrCase {
  const char* what;
  int16_t justify, blankZero;
  std::string letter, picture;
  double n;
  int16_t i;
  std::string expected;
  int16_t message;  // 0: none
};

// 123.456 gives "123.46" and the picture's 20 blanks, 26 characters against 25, hence message 126
// and no justifying. Blanking goes by the text and not the value: 0.001 shows as 0.00 and is
// blanked, and so is 5 shown with a leading "$". "January" is cut to 5 characters because "mmmm;"
// is 5 wide.
const ToStrCase kToStr[] = {
    {"fits and justifies", 1, 0, "N", kPic5, 12.3, 0, "12.30", 0},
    {"justified right", 1, 0, "N", kPic5, 1.5, 0, " 1.50", 0},
    {"extra integer digit", 1, 0, "N", kPic5, 123.456, 0, "123.46" + std::string(20, ' '), 126},
    {"zeros", 1, 0, "I", kPic4, 0, 7, "0007", 0},
    {"minus has no room", 1, 0, "I", kPic4, 0, -7, "-0007" + std::string(21, ' '), 126},
    {"negative section", 0, 0, "N", "0.00;(0.00)", -1.5, 0, "(1.50)", 0},
    {"negative section justified", 1, 0, "N", "0.00;(0.00)", -1.5, 0, "     (1.50)", 0},
    {"all-blank picture", 1, 0, "N", kBlank25, 12.5, 0, "", 0},
    {"all-blank picture unjustified", 0, 0, "N", kBlank25, -12.5, 0, kBlank25, 0},
    {"unknown letter", 1, 0, "C", kPic5, 12.3, 0, "     ", 108},
    {"unknown letter unjustified", 0, 0, "C", kPic5, 12.3, 0, "", 108},
    {"empty letter", 1, 0, "", "0.00", 1, 0, "    ", 108},
    {"lower-case letter", 0, 0, "n", "0.00", 1, 0, "", 108},
    {"zero shown", 1, 0, "N", kPic5, 0, 0, " 0.00", 0},
    {"blank zero", 1, 1, "N", kPic5, 0, 0, "     ", 0},
    {"blank zero keeps picture length", 0, -1, "N", kPic5, 0.001, 0, kBlank25, 0},
    {"blank zero of a nonzero", 1, 1, "N", kPic5, 0.5, 0, " 0.50", 0},
    {"blank zero of a leading sign", 0, 1, "N", "$0.00", 5, 0, "     ", 0},
    {"blank zero of a negative zero", 0, 1, "N", "0.00", -0.001, 0, "    ", 0},
    {"text cut to the width", 1, 0, "N", "mmmm;   ", 36526, 0, "Janua", 0},
    {"justify only when 1", 2, 0, "N", "  0.0", 1.5, 0, "  1.5", 0},
};

TEST(ConvertNumToStr, ExportAndEditorCases) {
  for (const ToStrCase& c : kToStr) {
    MessageRun m;
    const std::string text =
        ConvertNumToStr(m.run, c.justify, c.blankZero, c.letter, c.picture, c.n, 0, c.i, 0, 0);
    EXPECT_EQ(text, c.expected) << c.what;
    if (c.message == 0) {
      EXPECT_TRUE(m.log.shown.empty()) << c.what;
    } else {
      // ASSERT stops the test before shown[0] is read from an empty log.
      ASSERT_EQ(m.log.shown.size(), 1u) << c.what;
      EXPECT_EQ(m.log.shown[0].number, c.message) << c.what;
    }
  }
}

TEST(ConvertNumToStr, ReadsOnlyTheVariableOfItsType) {
  MessageRun m;
  // The five variables hold different values, so a wrong pick changes the text; 50000 is 5.00, as
  // currency counts ten-thousandths.
  const std::string p = "#,##0.00";
  EXPECT_EQ(ConvertNumToStr(m.run, 1, 0, "N", p, 1.5, 2.5f, 3, 4, 50000), "    1.50");
  EXPECT_EQ(ConvertNumToStr(m.run, 1, 0, "S", p, 1.5, 2.5f, 3, 4, 50000), "    2.50");
  EXPECT_EQ(ConvertNumToStr(m.run, 1, 0, "I", p, 1.5, 2.5f, 3, 4, 50000), "    3.00");
  EXPECT_EQ(ConvertNumToStr(m.run, 1, 0, "L", p, 1.5, 2.5f, 3, 4, 50000), "    4.00");
  EXPECT_EQ(ConvertNumToStr(m.run, 1, 0, "$", p, 1.5, 2.5f, 3, 4, 50000), "    5.00");
  EXPECT_TRUE(m.log.shown.empty());
}

TEST(ConvertNumToStr, MessageArguments) {
  MessageRun m;
  ConvertNumToStr(m.run, 1, 0, "C", "0.00", 1, 0, 0, 0, 0);
  ConvertNumToStr(m.run, 1, 0, "I", kPic4, 0, 0, -7, 0, 0);
  ASSERT_EQ(m.log.shown.size(), 2u);
  EXPECT_EQ(m.log.shown[0].number, 108);
  EXPECT_EQ(m.log.shown[0].args[0], "C");
  EXPECT_EQ(m.log.shown[0].args[1], "Convert#toStr");
  EXPECT_EQ(m.log.shown[1].number, 126);
  const MessageArgs& a = m.log.shown[1].args;
  EXPECT_EQ(a[0], "");
  EXPECT_EQ(a[1], "      *** Format Too Short ***");
  EXPECT_EQ(a[2], "  Format: " + kPic4);
  EXPECT_EQ(a[3], "    Type: I");
  EXPECT_EQ(a[4], "  Number: -0007" + std::string(21, ' '));
  EXPECT_EQ(a[5], "");
}

TEST(ConvertNumToStr, AppendFormAddsToTheLine) {
  MessageRun m;
  NumberFormatter formatter;
  std::string line = "ACC1\t";
  // The line already holds 5 characters, so the length check and the justifying have to begin
  // where the call's own text starts. 123456 is 12.3456 and rounds to 12.35; the one text that is
  // too long stays in the line as formatted.
  AppendNumToStr(m.run, formatter, 1, 0, "$", kPic5, 0, 0, 0, 0, 123456, line);
  line += '\t';
  AppendNumToStr(m.run, formatter, 1, 0, "I", kPic4, 0, 0, -7, 0, 0, line);
  line += '\t';
  AppendNumToStr(m.run, formatter, 1, 0, "$", kPic5, 0, 0, 0, 0, -5000, line);
  EXPECT_EQ(line, "ACC1\t12.35\t-0007" + std::string(21, ' ') + "\t-0.50");
}

TEST(ConvertNumToStr, UnusablePictureIsNotCaught) {
  MessageRun m;
  try {
    ConvertNumToStr(m.run, 1, 0, "N", "\"open", 1, 0, 0, 0, 0);
    ADD_FAILURE() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.number(), err::kInvalidArgument);
  }
}

// ConvertStrto#: the variable of the letter changes, no other.
struct Vars {
  double n = -9;
  float s = -9;
  int16_t i = -9;
  int32_t l = -9;
  int64_t c = -9;
};

// For "$" the expected value counts ten-thousandths, so 12345600 stands for 1,234.56; a refused
// case does not use it.
struct ToNumCase {
  const char* text;
  const char* letter;
  bool stored;
  double expected;  // the written variable's value, as a double
};

// Rounding takes halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, and 1.23445 as currency
// is 12344.5 and gives 12344. The range is tested after rounding, so 32767.4 fits an integer and
// 32767.5 does not. The "e" is passed over, which turns "1e3" into 13, while a minus after a digit
// ends the number.
const ToNumCase kToNum[] = {
    {"$1,234.56", "N", true, 1234.56},
    {"(12.50)", "N", true, 12.5},
    {"12-", "N", true, 12},
    {"1-2", "N", true, 1},
    {"1.2.3", "N", true, 1.2},
    {"1 234", "N", true, 1234},
    {"", "N", true, 0},
    {"abc", "N", true, 0},
    {"-", "N", true, 0},
    {".", "N", true, 0},
    {"-.5", "N", true, -0.5},
    {"+7", "N", true, 7},
    {"1e3", "N", true, 13},
    {"2.5", "I", true, 2},
    {"3.5", "I", true, 4},
    {"-2.5", "I", true, -2},
    {"2.5000001", "I", true, 3},
    {"32767.4", "I", true, 32767},
    {"-32768", "I", true, -32768},
    {"32767.5", "I", false, 0},
    {"40000", "I", false, 0},
    {"-32769", "I", false, 0},
    {"2147483647", "L", true, 2147483647},
    {"-2147483648", "L", true, -2147483648.0},
    {"2147483648", "L", false, 0},
    {"99999999999999999999999", "L", false, 0},
    {"1.23455", "$", true, 12346},
    {"1.23445", "$", true, 12344},
    {"-0.00005", "$", true, 0},
    {"$1,234.56", "$", true, 12345600},
    {"0.1", "S", true, 0.1f},
    {"-3.4e38", "S", true, -3.438f},
};

TEST(ConvertStrToNum, ReadsTheTypedNumber) {
  for (const ToNumCase& c : kToNum) {
    MessageRun m;
    Vars v;
    const bool stored = ConvertStrToNum(m.run, c.text, c.letter, v.n, v.s, v.i, v.l, v.c);
    EXPECT_EQ(stored, c.stored) << c.text << " as " << c.letter;
    const char t = c.letter[0];
    // A refused number must leave even the variable of its own letter at -9.
    const double want = c.stored ? c.expected : -9;
    EXPECT_EQ(v.n, t == 'N' ? want : -9) << c.text;
    EXPECT_EQ(v.s, t == 'S' ? static_cast<float>(want) : -9) << c.text;
    EXPECT_EQ(v.i, t == 'I' ? want : -9) << c.text;
    EXPECT_EQ(v.l, t == 'L' ? want : -9) << c.text;
    EXPECT_EQ(v.c, t == '$' ? want : -9) << c.text;
    if (c.stored) {
      EXPECT_TRUE(m.log.shown.empty()) << c.text;
    } else {
      ASSERT_EQ(m.log.shown.size(), 1u) << c.text;
      EXPECT_EQ(m.log.shown[0].number, 108);
      EXPECT_EQ(m.log.shown[0].args[0], c.letter);
      EXPECT_EQ(m.log.shown[0].args[1], "ConvertStrto#");
    }
  }
}

TEST(ConvertStrToNum, LimitsOfTheWideTypes) {
  MessageRun m;
  Vars v;
  // The largest int64 divided by 10000; a double has 53 bits of precision and could not carry all
  // its digits.
  EXPECT_TRUE(ConvertStrToNum(m.run, "922337203685477.5807", "$", v.n, v.s, v.i, v.l, v.c));
  EXPECT_EQ(v.c, std::numeric_limits<int64_t>::max());
  EXPECT_TRUE(ConvertStrToNum(m.run, "-922,337,203,685,477.5808", "$", v.n, v.s, v.i, v.l, v.c));
  EXPECT_EQ(v.c, std::numeric_limits<int64_t>::min());
  // Half a unit beyond the maximum rounds to the even 9223372036854775808, which no int64 holds;
  // v.c keeps the minimum from the call before.
  EXPECT_FALSE(ConvertStrToNum(m.run, "922337203685477.58075", "$", v.n, v.s, v.i, v.l, v.c));
  EXPECT_EQ(v.c, std::numeric_limits<int64_t>::min());

  const std::string huge = "1" + std::string(400, '0');
  // Too small is not a fault: the tiny number becomes 0, whereas the huge one is refused.
  const std::string tiny = "0." + std::string(400, '0') + "1";
  EXPECT_FALSE(ConvertStrToNum(m.run, huge, "N", v.n, v.s, v.i, v.l, v.c));
  EXPECT_EQ(v.n, -9);
  EXPECT_TRUE(ConvertStrToNum(m.run, tiny, "N", v.n, v.s, v.i, v.l, v.c));
  EXPECT_EQ(v.n, 0);
  EXPECT_FALSE(ConvertStrToNum(m.run, "1" + std::string(39, '0'), "S", v.n, v.s, v.i, v.l, v.c));
  EXPECT_EQ(v.s, -9);
  // 2^24 + 1 lies between two floats and goes to the even one.
  EXPECT_TRUE(ConvertStrToNum(m.run, "16777217", "S", v.n, v.s, v.i, v.l, v.c));
  EXPECT_EQ(v.s, 16777216.0f);
  // One message for each of the three refused calls.
  EXPECT_EQ(m.log.shown.size(), 3u);
}

TEST(ConvertStrToNum, UnknownLetterWritesNothing) {
  MessageRun m;
  Vars v;
  EXPECT_FALSE(ConvertStrToNum(m.run, "12", "C", v.n, v.s, v.i, v.l, v.c));
  EXPECT_EQ(v.n, -9);
  EXPECT_EQ(v.s, -9);
  EXPECT_EQ(v.i, -9);
  EXPECT_EQ(v.l, -9);
  EXPECT_EQ(v.c, -9);
  ASSERT_EQ(m.log.shown.size(), 1u);
  EXPECT_EQ(m.log.shown[0].args[0], "C");
  EXPECT_EQ(m.log.shown[0].args[1], "ConvertStrto#");
}

}  // namespace
}  // namespace hv
