/*
 * Checks the text conversions on their own and then whole lines against small definitions. The
 * fixtures write a definition to a temporary dictionary, read it and plan its columns before each
 * test body, so the tests run the same path from picture to record bytes that a load depends on.
 * Expected records are compared byte by byte, and expected refusals in the picture tests by their
 * full message.
 */
#include "apps/hvtool/data/record_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "apps/hvtool/data/definition.h"
#include "testing/fakes.h"

namespace hv::tool {
namespace {

TEST(UnscaledNumberText, UndoesThePicturesShowing) {
  // The cases cover signs, grouping, points moved either way, text without digits and a second
  // point.
  const struct {
    const char* text;
    int scale;
    const char* plain;
  } cases[] = {
      {"  1,234.50", 0, "1234.50"},
      {"2024-03-15", 0, "20240315"},  // the picture's own "-"
      {"-1,234.00", 0, "-1234.00"},
      {" -0007", 0, "-0007"},
      {"12.5%", 2, "0.125"},
      {"0.3%", 2, "0.003"},
      {"1,235", -3, "1235000"},
      {"1.5", -3, "1500"},
      {"", 0, "0"},
      {"abc", 2, "0"},
      {"1.2.3", 0, "1.2"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnscaledNumberText(c.text, c.scale), c.plain) << c.text;
}

TEST(HexText, BothWays) {
  std::string bytes, error;
  ASSERT_TRUE(HexToBytes("41 00ff 7f", bytes, error));
  // The length is given because the expected bytes contain a zero, which would otherwise end the
  // string.
  EXPECT_EQ(bytes, std::string("A\0\xFF\x7F", 4));
  EXPECT_EQ(BytesToHex(bytes), "41 00 FF 7F");
  // The three refusals are a blank inside a pair, a letter that is no hexadecimal digit, and an
  // odd number of digits.
  EXPECT_FALSE(HexToBytes("4 1", bytes, error));
  EXPECT_FALSE(HexToBytes("4g", bytes, error));
  EXPECT_FALSE(HexToBytes("414", bytes, error));
  EXPECT_EQ(BytesToPrintable(std::string("a\\b\0\x80", 5)), "a\\\\b\\x00\\x80");
}

// The columns of one definition, read from a dictionary of its own.
struct ColumnsTest : ::testing::Test {
  ToolRun t;
  testing::TempDir dir;
  std::vector<ColumnPlan> plan;
  std::string error;
  // The number of fields written is the last field's index, since fields count from 0: five fields
  // are declared as 4. A failed assertion here is fatal inside SetUp, so the test body does not
  // run.
  void Define(const char* name, const std::string& fieldLines, int16_t lastField) {
    const std::string dict =
        dir.Write("D.FYL", std::string("DEFINE FILE NAME: ") + name +
                               "\r\nDEFINE NUMBER OF FIELDS: " + std::to_string(lastField) +
                               "\r\n" + fieldLines);
    ASSERT_TRUE(ReadDefinition(t, dict, name, error)) << error;
    ASSERT_TRUE(PlanColumns(t, lastField, plan, error)) << error;
  }
};

struct TsvTest : ColumnsTest {
  void SetUp() override {
    // The fields start at bytes 0, 4, 8, 16 and 24 and end at byte 28; the tests use records of 30
    // bytes to see what happens to the rest.
    Define("T",
           "DEFINE FIELD(0): Code; 4; A(0); C; C; ; 1\r\n"
           "DEFINE FIELD(1): Opened; 4; B(0); L; N; 0000-00-00; 2\r\n"
           "DEFINE FIELD(2): Rate; 8; C(0); N; N; #0.0%; 3\r\n"
           "DEFINE FIELD(3): Balance; 8; D(0); $; N; ##,##0.00; 4\r\n"
           "DEFINE FIELD(4): Count; 4; E(0); I; N; #0; 5\r\n",
           4);
  }
};

TEST_F(TsvTest, ALineOfTheExportBecomesTheRecord) {
  ASSERT_TRUE(CheckHeader(t, plan, "CODE\tOPENED\tRATE\tBALANCE\tCOUNT\t", error)) << error;
  // One header lacks a column, the next has the right count but a wrong name.
  EXPECT_FALSE(CheckHeader(t, plan, "CODE\tOPENED\tRATE\tBALANCE\t", error));
  EXPECT_FALSE(CheckHeader(t, plan, "CODE\tOPENED\tRATE\tBALANCES\tCOUNT\t", error));

  std::string record;
  ASSERT_TRUE(TsvToRecord(t, plan, "AB\t2024-03-15\t12.5%\t-1,234.56\t  -7\t\r", 30, record, error))
      << error;
  ASSERT_EQ(record.size(), 30u);
  EXPECT_EQ(record.substr(0, 4), "AB  ");
  // 20240315 is 0x0134D7BB, stored low byte first.
  EXPECT_EQ(record.substr(4, 4), std::string("\xBB\xD7\x34\x01", 4));  // 20240315
  double rate = 0;
  std::memcpy(&rate, record.data() + 8, 8);
  // 0.125 is exact in binary, so plain equality holds.
  EXPECT_EQ(rate, 0.125);
  int64_t balance = 0;
  std::memcpy(&balance, record.data() + 16, 8);
  // The currency type counts ten-thousandths: -1234.56 times 10000.
  EXPECT_EQ(balance, -12345600);
  // -7 takes two bytes, and the other two of the four-byte field are zeros.
  EXPECT_EQ(record.substr(24, 4), std::string("\xF9\xFF\0\0", 4));
  // No field covers the last two bytes, so they keep the blanks the record started with.
  EXPECT_EQ(record.substr(28), "  ");
}

TEST_F(TsvTest, BadColumnsAreRefused) {
  std::string record;
  const char* bad[] = {
      "ABCDE\t0\t0\t0\t0\t",   // longer than the field
      "AB\t0\t0\t0\t",         // a column missing
      "AB\t0\t0\t0\t0\tX\t",   // one too many (a tab inside a value)
      "AB\t0\t0\t0\t40000\t",  // does not fit "I"
  };
  for (const char* line : bad) EXPECT_FALSE(TsvToRecord(t, plan, line, 30, record, error)) << line;
}

// A number only as the field's picture could have written it: its type
// holds it, and it fits the picture's width, a minus sign included (a
// picture of zeros alone has no place for one). The error names the column
// and the field, and no dialog is shown for it.
struct PictureFitTest : ColumnsTest {
  void SetUp() override {
    // The lengths 2, 4, 8 and 2 make the record of 16 bytes used below.
    Define("P",
           "DEFINE FIELD(0): Month; 2; A(0); I; N; 00; 1\r\n"
           "DEFINE FIELD(1): Amount; 4; B(0); L; N; #,##0; 2\r\n"
           "DEFINE FIELD(2): Net; 8; C(0); N; N; ##0.00; 3\r\n"
           "DEFINE FIELD(3): Digit; 2; D(0); I; N; 0; 4\r\n",
           3);
  }
};

TEST_F(PictureFitTest, OnlyWhatThePictureWritesIsTaken) {
  // The cases sit at the edges of each width. "#,##0" has five places, so -123 fits and -1,234
  // needs six; "##0.00" has six, so -99.99 fits and -1000.00 does not. "-0" is taken because zero
  // is shown without a sign, and empty columns read as zero.
  const struct {
    const char* line;
    const char* error;  // nullptr: taken
  } cases[] = {
      {"12\t-123\t-1.50\t7\t", nullptr},
      {"12\t1,234\t-99.99\t-0\t", nullptr},
      {"1\t-1,234\t0\t0\t",
       "column 2 (AMOUNT): \"-1,234\" is not a number the picture \"#,##0\" writes: it would be "
       "written \"-1,234\", wider than the picture"},
      {"\t\t\t\t", nullptr},
      {"-1\t0\t0\t0\t",
       "column 1 (MONTH): \"-1\" is not a number the picture \"00\" writes: it would be "
       "written \"-01\", wider than the picture"},
      {"123\t0\t0\t0\t",
       "column 1 (MONTH): \"123\" is not a number the picture \"00\" writes: it would be "
       "written \"123\", wider than the picture"},
      {"1\t12345678901234567890\t0\t0\t",
       "column 2 (AMOUNT): \"12345678901234567890\" does not fit the type L"},
      {"1\t0\t-1000\t0\t",
       "column 3 (NET): \"-1000\" is not a number the picture \"##0.00\" writes: it would be "
       "written \"-1000.00\", wider than the picture"},
      {"1\t0\t0\t-1\t",
       "column 4 (DIGIT): \"-1\" is not a number the picture \"0\" writes: it would be "
       "written \"-1\", wider than the picture"},
  };
  for (const auto& c : cases) {
    std::string record;
    // The fixture's error string is shared by the cases, so it is emptied before each one.
    error.clear();
    EXPECT_EQ(TsvToRecord(t, plan, c.line, 16, record, error), c.error == nullptr) << c.line;
    if (c.error != nullptr) {
      EXPECT_EQ(error, c.error) << c.line;
    }
    EXPECT_EQ(t.TakeMessages(), std::vector<std::string>{}) << c.line;
  }
}

TEST_F(PictureFitTest, ABadValueIsQuotedUpToEightyBytes) {
  std::string record;
  const std::string huge(20 * 1024 * 1024, '7');
  EXPECT_FALSE(TsvToRecord(t, plan, "1\t" + huge + "\t0\t0\t", 16, record, error));
  // The value is refused by its type before the picture is tried, so the message speaks of the
  // type.
  EXPECT_EQ(error, "column 2 (AMOUNT): \"" + huge.substr(0, 80) +
                       "\"... (20971520 bytes) does not fit the type L");
  // Eighty bytes are quoted whole; the cut starts at 81.
  EXPECT_EQ(QuotedValue(std::string(80, 'x')), "\"" + std::string(80, 'x') + "\"");
  EXPECT_EQ(QuotedValue(std::string(81, 'x')), "\"" + std::string(80, 'x') + "\"... (81 bytes)");
}

}  // namespace
}  // namespace hv::tool
