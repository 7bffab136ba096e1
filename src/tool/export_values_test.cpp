// A record's values as hvtool export takes them from the value tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/fakes.h"
#include "tool/definition.h"
#include "tool/field_values.h"

namespace hv::tool {
namespace {

// The tests put values straight into the model's value tables at kToolSlot and read them back
// through ColumnValue, so no data file is needed.
struct ValuesTest : ::testing::Test {
  ToolRun t;
  testing::TempDir dir;
  std::vector<ExportColumn> columns;
  std::string error;
  Model& m = t.run.model;
  void SetUp() override {
    // NUMBER OF FIELDS gives the highest field number, not a count: 5 stands for fields 0 to 5,
    // hence the six columns expected below.
    const std::string dict = dir.Write("D.FYL",
                                       "DEFINE FILE NAME: T\r\nDEFINE NUMBER OF FIELDS: 5\r\n"
                                       "DEFINE FIELD(0): Code; 6; A(0); C; C; ; 1\r\n"
                                       "DEFINE FIELD(1): Count; 2; B(0); I; N; ##0; 2\r\n"
                                       "DEFINE FIELD(2): Big; 4; C(0); L; N; 0; 3\r\n"
                                       "DEFINE FIELD(3): Amount; 8; D(0); $; N; #,##0.00; 4\r\n"
                                       "DEFINE FIELD(4): Ratio; 4; E(0); S; N; 0.00; 5\r\n"
                                       "DEFINE FIELD(5): Exact; 8; F(0); N; N; 0.0; 6\r\n");
    ASSERT_TRUE(ReadDefinition(t, dict, "T", error)) << error;
    // A failed ASSERT in SetUp keeps the test's body from running, so no test indexes a columns
    // vector that is too short.
    ASSERT_TRUE(ExportColumns(m, kToolSlot, columns, error)) << error;
    ASSERT_EQ(columns.size(), 6u);
  }
  std::string Value(size_t column, ValueStyle style, bool* nullOut = nullptr,
                    bool* tooLong = nullptr) {
    Cell cell;
    ColumnValue(m, kToolSlot, columns[column], style, cell);
    if (nullOut) *nullOut = cell.null;
    if (tooLong) *tooLong = cell.tooLong;
    return cell.text;
  }
};

TEST_F(ValuesTest, ColumnsNameTheFieldsAndTheirTypes) {
  EXPECT_EQ(columns[0].name, "CODE");
  EXPECT_EQ(columns[0].type, ColumnType::kText);
  EXPECT_EQ(columns[1].type, ColumnType::kInteger);
  EXPECT_EQ(columns[2].type, ColumnType::kInteger);
  EXPECT_EQ(columns[3].type, ColumnType::kDecimal);
  EXPECT_EQ(columns[4].type, ColumnType::kReal);
  EXPECT_EQ(columns[5].type, ColumnType::kReal);
}

TEST_F(ValuesTest, RawAndFormatted) {
  // The explicit length keeps the two NUL bytes; without it the string would end at the B.
  m.charValues.at(kToolSlot, 0) = std::string(" AB\0\0 ", 6);
  m.intValues.at(kToolSlot, 0) = -1;
  m.longValues.at(kToolSlot, 0) = std::numeric_limits<int32_t>::min();
  // Currency is held in ten-thousandths, so 10000000 is 1000.
  m.currencyValues.at(kToolSlot, 0) = 10000000;
  m.singleValues.at(kToolSlot, 0) = 0.1f;
  m.doubleValues.at(kToolSlot, 0) = 1e300;
  // Raw text loses the blanks and NULs around it, while the formatted value keeps all six bytes.
  EXPECT_EQ(Value(0, ValueStyle::kRaw), "AB");
  EXPECT_EQ(Value(0, ValueStyle::kFormatted), std::string(" AB\0\0 ", 6));
  EXPECT_EQ(Value(1, ValueStyle::kRaw), "-1");
  // The picture ##0 is three places wide, so -1 gets one blank in front.
  EXPECT_EQ(Value(1, ValueStyle::kFormatted), " -1");
  EXPECT_EQ(Value(2, ValueStyle::kRaw), "-2147483648");
  EXPECT_EQ(Value(3, ValueStyle::kRaw), "1000");
  EXPECT_EQ(Value(3, ValueStyle::kFormatted), "1,000.00");
  // The float's shortest text is wanted here, not the digits that 0.1f shows when widened to a
  // double.
  EXPECT_EQ(Value(4, ValueStyle::kRaw), "0.1");
  EXPECT_EQ(Value(5, ValueStyle::kRaw), "1e+300");
}

TEST_F(ValuesTest, NotANumberIsNullAndATooLongNumberIsFlagged) {
  bool null = false, tooLong = false;
  m.doubleValues.at(kToolSlot, 0) = std::nan("");
  Value(5, ValueStyle::kRaw, &null);
  EXPECT_TRUE(null);
  // Infinity counts as null just as NaN does. Value overwrites the flag on each call, so the true
  // left by the NaN check cannot hide a failure here.
  m.singleValues.at(kToolSlot, 0) = -std::numeric_limits<float>::infinity();
  Value(4, ValueStyle::kRaw, &null);
  EXPECT_TRUE(null);
  // Five digits do not fit the three places of ##0. The picture is held as 25 characters, so 22
  // blanks follow the digits.
  m.intValues.at(kToolSlot, 0) = 12345;
  // As formatted by the whole picture, its trailing blanks included, as the
  // export writes it.
  EXPECT_EQ(Value(1, ValueStyle::kFormatted, &null, &tooLong), "12345" + std::string(22, ' '));
  EXPECT_TRUE(tooLong);
  EXPECT_FALSE(null);
  // A raw value does not go through the picture, so the same number is not too long.
  Value(1, ValueStyle::kRaw, nullptr, &tooLong);
  EXPECT_FALSE(tooLong);
}

}  // namespace
}  // namespace hv::tool
