/*
 * Checks the conversions between text and bytes on their own, then whole export lines against a
 * small definition. The fixture reads that definition from a file and plans its columns, so the
 * line tests run on the same steps that real use needs: definition, plan, header, record.
 */
#include "tool/record_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "testing/fakes.h"
#include "tool/definition.h"

namespace hv::tool {
namespace {

// Covers both directions of scaling, separators that belong to the picture, and text with no
// digits at all.
TEST(UnscaledNumberText, UndoesThePicturesShowing) {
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
  // The length is given because the zero byte would otherwise end the string.
  EXPECT_EQ(bytes, std::string("A\0\xFF\x7F", 4));
  EXPECT_EQ(BytesToHex(bytes), "41 00 FF 7F");
  // The three refusals are a byte split by a blank, a character that is no digit, and a half byte
  // at the end.
  EXPECT_FALSE(HexToBytes("4 1", bytes, error));
  EXPECT_FALSE(HexToBytes("4g", bytes, error));
  EXPECT_FALSE(HexToBytes("414", bytes, error));
  EXPECT_EQ(BytesToPrintable(std::string("a\\b\0\x80", 5)), "a\\\\b\\x00\\x80");
}

// Five fields, numbered 0 to 4, one for each kind of storage: text, long, double, currency and
// integer. Their lengths 4, 4, 8, 8 and 4 fill bytes 0 to 27.
struct TsvTest : ::testing::Test {
  ToolRun t;
  testing::TempDir dir;
  std::vector<ColumnPlan> plan;
  std::string error;
  void SetUp() override {
    const std::string dict = dir.Write("D.FYL",
                                       "DEFINE FILE NAME: T\r\nDEFINE NUMBER OF FIELDS: 4\r\n"
                                       "DEFINE FIELD(0): Code; 4; A(0); C; C; ; 1\r\n"
                                       "DEFINE FIELD(1): Opened; 4; B(0); L; N; 0000-00-00; 2\r\n"
                                       "DEFINE FIELD(2): Rate; 8; C(0); N; N; 0.0%; 3\r\n"
                                       "DEFINE FIELD(3): Balance; 8; D(0); $; N; #,##0.00; 4\r\n"
                                       "DEFINE FIELD(4): Count; 4; E(0); I; N; 0; 5\r\n");
    ASSERT_TRUE(ReadDefinition(t, dict, "T", error)) << error;
    // Must follow ReadDefinition, since the plan is made from the field definitions loaded there.
    ASSERT_TRUE(PlanColumns(t, 4, plan, error)) << error;
  }
};

TEST_F(TsvTest, ALineOfTheExportBecomesTheRecord) {
  ASSERT_TRUE(CheckHeader(t, plan, "CODE\tOPENED\tRATE\tBALANCE\tCOUNT\t", error)) << error;
  EXPECT_FALSE(CheckHeader(t, plan, "CODE\tOPENED\tRATE\tBALANCE\t", error));
  // A single letter too many in one name is enough to refuse the header.
  EXPECT_FALSE(CheckHeader(t, plan, "CODE\tOPENED\tRATE\tBALANCES\tCOUNT\t", error));

  std::string record;
  ASSERT_TRUE(TsvToRecord(t, plan, "AB\t2024-03-15\t12.5%\t-1,234.56\t  -7\t\r", 30, record, error))
      << error;
  ASSERT_EQ(record.size(), 30u);
  EXPECT_EQ(record.substr(0, 4), "AB  ");
  EXPECT_EQ(record.substr(4, 4), std::string("\xBB\xD7\x34\x01", 4));  // 20240315
  double rate = 0;
  std::memcpy(&rate, record.data() + 8, 8);
  // 0.125 is exact in binary, so plain equality holds.
  EXPECT_EQ(rate, 0.125);
  int64_t balance = 0;
  std::memcpy(&balance, record.data() + 16, 8);
  // Currency is stored as a whole number of ten-thousandths: -1234.56 times 10000.
  EXPECT_EQ(balance, -12345600);
  // The integer takes two bytes, -7 being F9 FF; the rest of its four-byte field is zero.
  EXPECT_EQ(record.substr(24, 4), std::string("\xF9\xFF\0\0", 4));
  // The record is two bytes longer than its fields, and these stay blank.
  EXPECT_EQ(record.substr(28), "  ");
}

TEST_F(TsvTest, BadColumnsAreRefused) {
  std::string record;
  // The zeros are valid in their columns, the date included, so each line fails only for the
  // reason beside it; 40000 is above the 32767 that two signed bytes hold.
  const char* bad[] = {
      "ABCDE\t0\t0\t0\t0\t",   // longer than the field
      "AB\t0\t0\t0\t",         // a column missing
      "AB\t0\t0\t0\t0\tX\t",   // one too many (a tab inside a value)
      "AB\t0\t0\t0\t40000\t",  // does not fit "I"
  };
  for (const char* line : bad) EXPECT_FALSE(TsvToRecord(t, plan, line, 30, record, error)) << line;
}

}  // namespace
}  // namespace hv::tool
