// Dates as dates: which fields are dates by their pictures, and every kind
// of value they hold as ISO text, NULL or an impossible date.
#include <gtest/gtest.h>

#include "apps/hvtool/data/definition.h"
#include "apps/hvtool/export/output_names.h"
#include "output/field_values.h"
#include "output/sql_schema.h"
#include "testing/fakes.h"

namespace hv::tool {
namespace {

struct DatesTest : ::testing::Test {
  ToolRun t;
  testing::TempDir dir;
  std::vector<ExportColumn> columns;
  std::string error;
  Model& m = t.run.model;
  void SetUp() override {
    const std::string dict =
        dir.Write("D.FYL",
                  "DEFINE FILE NAME: T\r\nDEFINE NUMBER OF FIELDS: 8\r\n"
                  "DEFINE FIELD(0): Dashes; 4; A(0); L; N; 0000-00-00; 1\r\n"
                  "DEFINE FIELD(1): Slashes; 8; B(0); N; N; 0000/00/00; 2\r\n"
                  "DEFINE FIELD(2): Plain; 4; C(1); L; N; 00000000; 3\r\n"
                  "DEFINE FIELD(3): Day; 8; D(1); N; N; dd/mm/yyyy; 4\r\n"
                  "DEFINE FIELD(4): Stamp; 8; E(2); N; N; yyyy-mm-dd hh:mm:ss; 5\r\n"
                  "DEFINE FIELD(5): Clock; 8; F(3); N; N; hh:mm AM/PM; 6\r\n"
                  "DEFINE FIELD(6): Short; 2; G(0); I; N; 0000-00-00; 7\r\n"
                  "DEFINE FIELD(7): Money; 8; H(0); $; N; 0000-00-00; 8\r\n"
                  "DEFINE FIELD(8): Days; 4; I(2); L; N; d mmm yyyy; 9\r\n");
    ASSERT_TRUE(ReadDefinition(t, dict, "T", error)) << error;
    ASSERT_TRUE(ExportColumns(m, kToolSlot, columns, error)) << error;
    ASSERT_EQ(columns.size(), 9u);
  }
};

TEST_F(DatesTest, PicturesThatShowDatesMakeDateColumns) {
  const ColumnType want[] = {ColumnType::kDate,    ColumnType::kDate,      ColumnType::kInteger,
                             ColumnType::kDate,    ColumnType::kTimestamp, ColumnType::kTime,
                             ColumnType::kInteger, ColumnType::kDate,      ColumnType::kDate};
  for (size_t k = 0; k < columns.size(); ++k)
    EXPECT_EQ(columns[k].type, want[k]) << columns[k].name;
  const SqlTable table = DescribeTable(m, kToolSlot, columns, "t", true);
  const std::string pg = CreateTableSql(table, columns, SqlDialect::kPostgres);
  EXPECT_NE(pg.find("\"dashes\" DATE,\n"), std::string::npos) << pg;
  EXPECT_NE(pg.find("\"stamp\" TIMESTAMP,\n"), std::string::npos) << pg;
  EXPECT_NE(pg.find("\"clock\" TIME,\n"), std::string::npos) << pg;
  EXPECT_NE(pg.find("\"plain\" INTEGER,\n"), std::string::npos) << pg;
  const std::string lite = CreateTableSql(table, columns, SqlDialect::kSqlite);
  EXPECT_NE(lite.find("\"dashes\" TEXT,\n"), std::string::npos) << lite;
  // --dates number: numbers as they are stored.
  std::vector<ExportColumn> numbers;
  ASSERT_TRUE(ExportColumns(m, kToolSlot, numbers, error, false));
  EXPECT_EQ(numbers[0].type, ColumnType::kInteger);
  EXPECT_EQ(numbers[4].type, ColumnType::kReal);
}

TEST_F(DatesTest, ValuesAsIsoTextNullOrImpossible) {
  enum Want { kText, kNull, kReject };
  const struct {
    size_t column;
    double value;
    Want want;
    const char* text;
  } cases[] = {
      {0, 20260102, kText, "2026-01-02"},
      {0, 0, kNull, ""},
      {0, -20240101, kReject, ""},
      {0, 20240229, kText, "2024-02-29"},
      {0, 20230229, kReject, ""},
      {0, 20241345, kReject, ""},
      {0, 99991231, kText, "9999-12-31"},
      {0, 19000101, kText, "1900-01-01"},
      {0, 101, kReject, ""},  // year 0 is no year
      {1, 20240229, kText, "2024-02-29"},
      {1, 20230229, kReject, ""},
      {1, 20240101.5, kReject, ""},  // a fraction in a YYYYMMDD number
      {1, 0, kNull, ""},
      {1, -1, kReject, ""},
      {2, 20260102, kText, "20260102"},  // 00000000 is a number
      {3, 46024, kText, "2026-01-02"},
      {3, 46024.75, kText, "2026-01-02"},
      {3, 0, kNull, ""},
      {3, -1, kText, "1899-12-29"},  // a negative day count is before day 0
      {3, 60, kText, "1900-02-28"},
      {3, -53688, kText, "1753-01-01"},
      {3, -53689, kReject, ""},  // before the first day a picture shows
      {3, 65380, kText, "2078-12-31"},
      {3, 65381, kReject, ""},
      {4, 46024.5451388889, kText, "2026-01-02T13:05:00"},
      {4, 0, kNull, ""},
      {5, 0.5451388889, kText, "13:05:00"},
      {5, 0, kText, "00:00:00"},  // midnight, not no time
      {6, 1234, kText, "1234"},   // a 16-bit number cannot hold a date
      {7, 20240229, kText, "2024-02-29"},
      {8, 46024, kText, "2026-01-02"},
  };
  for (const auto& c : cases) {
    const ExportColumn& column = columns[c.column];
    const FieldDef& f = m.fieldDefs.at(kToolSlot, column.field);
    switch (f.dataType) {
      case 'L':
        m.longValues.at(kToolSlot, f.slot) = static_cast<int32_t>(c.value);
        break;
      case 'I':
        m.intValues.at(kToolSlot, f.slot) = static_cast<int16_t>(c.value);
        break;
      case '$':
        m.currencyValues.at(kToolSlot, f.slot) = static_cast<int64_t>(c.value * 10000);
        break;
      default:
        m.doubleValues.at(kToolSlot, f.slot) = c.value;
    }
    // A formatter compiled now starts from the values the model holds.
    RecordFormatter values;
    values.Compile(m, kToolSlot, '\t', false);
    Cell cell;
    values.Value(column, ValueStyle::kRaw, cell);
    const std::string where = column.name + " " + std::to_string(c.value);
    EXPECT_EQ(cell.null, c.want != kText) << where;
    EXPECT_EQ(cell.rejected, c.want == kReject) << where;
    if (c.want == kText) {
      EXPECT_EQ(cell.text, c.text) << where;
    }
    // Formatted values are the pictures' text, whatever the value.
    if (c.want == kText && c.column == 0) {
      values.Value(column, ValueStyle::kFormatted, cell);
      EXPECT_FALSE(cell.null);
      EXPECT_EQ(cell.text.substr(0, 10), std::string(c.text)) << where;
    }
  }
}

}  // namespace
}  // namespace hv::tool
