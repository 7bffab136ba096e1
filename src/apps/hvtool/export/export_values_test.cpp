// A record's values as hvtool export takes them from the value tables, and
// the lines of its formats made from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "apps/hvtool/data/definition.h"
#include "apps/hvtool/export/output_names.h"
#include "output/field_values.h"
#include "output/table_format.h"
#include "testing/allocation_count.h"
#include "testing/fakes.h"

namespace hv::tool {
namespace {

struct ValuesTest : ::testing::Test {
  ToolRun t;
  testing::TempDir dir;
  std::vector<ExportColumn> columns;
  std::string error;
  Model& m = t.run.model;
  void SetUp() override {
    const std::string dict = dir.Write("D.FYL",
                                       "DEFINE FILE NAME: T\r\nDEFINE NUMBER OF FIELDS: 5\r\n"
                                       "DEFINE FIELD(0): Code; 6; A(0); C; C; ; 1\r\n"
                                       "DEFINE FIELD(1): Count; 2; B(0); I; N; ##0; 2\r\n"
                                       "DEFINE FIELD(2): Big; 4; C(0); L; N; 0; 3\r\n"
                                       "DEFINE FIELD(3): Amount; 8; D(0); $; N; #,##0.00; 4\r\n"
                                       "DEFINE FIELD(4): Ratio; 4; E(0); S; N; 0.00; 5\r\n"
                                       "DEFINE FIELD(5): Exact; 8; F(0); N; N; 0.0; 6\r\n");
    ASSERT_TRUE(ReadDefinition(t, dict, "T", error)) << error;
    ASSERT_TRUE(ExportColumns(m, kToolSlot, columns, error)) << error;
    ASSERT_EQ(columns.size(), 6u);
  }
  std::string Value(size_t column, ValueStyle style, bool* nullOut = nullptr,
                    bool* tooLong = nullptr) {
    // A formatter compiled now starts from the values the model holds.
    RecordFormatter values;
    values.Compile(m, kToolSlot, '\t', false);
    Cell cell;
    values.Value(columns[column], style, cell);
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
  m.charValues.at(kToolSlot, 0) = std::string(" AB\0\0 ", 6);
  m.intValues.at(kToolSlot, 0) = -1;
  m.longValues.at(kToolSlot, 0) = std::numeric_limits<int32_t>::min();
  m.currencyValues.at(kToolSlot, 0) = 10000000;
  m.singleValues.at(kToolSlot, 0) = 0.1f;
  m.doubleValues.at(kToolSlot, 0) = 1e300;
  EXPECT_EQ(Value(0, ValueStyle::kRaw), "AB");
  EXPECT_EQ(Value(0, ValueStyle::kFormatted), std::string(" AB\0\0 ", 6));
  EXPECT_EQ(Value(1, ValueStyle::kRaw), "-1");
  EXPECT_EQ(Value(1, ValueStyle::kFormatted), " -1");
  EXPECT_EQ(Value(2, ValueStyle::kRaw), "-2147483648");
  EXPECT_EQ(Value(3, ValueStyle::kRaw), "1000");
  EXPECT_EQ(Value(3, ValueStyle::kFormatted), "1,000.00");
  EXPECT_EQ(Value(4, ValueStyle::kRaw), "0.1");
  EXPECT_EQ(Value(5, ValueStyle::kRaw), "1e+300");
}

TEST_F(ValuesTest, NotANumberIsNullAndATooLongNumberIsFlagged) {
  bool null = false, tooLong = false;
  m.doubleValues.at(kToolSlot, 0) = std::nan("");
  Value(5, ValueStyle::kRaw, &null);
  EXPECT_TRUE(null);
  m.singleValues.at(kToolSlot, 0) = -std::numeric_limits<float>::infinity();
  Value(4, ValueStyle::kRaw, &null);
  EXPECT_TRUE(null);
  m.intValues.at(kToolSlot, 0) = 12345;
  // As formatted by the whole picture, its trailing blanks included, as the
  // export writes it.
  EXPECT_EQ(Value(1, ValueStyle::kFormatted, &null, &tooLong), "12345" + std::string(22, ' '));
  EXPECT_TRUE(tooLong);
  EXPECT_FALSE(null);
  Value(1, ValueStyle::kRaw, nullptr, &tooLong);
  EXPECT_FALSE(tooLong);
}

// The values of a record of the definition: Code, Count, Big, Amount,
// Ratio, Exact.
struct Values {
  std::string code;
  int16_t count;
  int32_t big;
  int64_t amount;
  float ratio;
  double exact;
};

// The header and the lines of txt for each record in turn, through the
// sink's path (RecordSource, TableFormat); tooLong the source's counts.
// The bytes of a record of the definition holding these values, and the
// record length set to take all of them.
std::string RecordOf(Model& m, const Values& v) {
  const FileDef& file = m.fileDefs.at(kToolSlot);
  size_t size = 0;
  for (int16_t f = 0; f <= file.lastField; ++f) {
    const FieldDef& d = m.fieldDefs.at(kToolSlot, f);
    size = std::max(size, static_cast<size_t>(d.position - 1 + d.length));
  }
  m.fileDefs.at(kToolSlot).recLen = static_cast<int16_t>(size);
  std::string record(size, ' ');
  const auto put = [&](int16_t field, const void* bytes, size_t n) {
    const FieldDef& d = m.fieldDefs.at(kToolSlot, field);
    std::memcpy(record.data() + d.position - 1, bytes, std::min(n, static_cast<size_t>(d.length)));
  };
  put(0, v.code.data(), v.code.size());
  put(1, &v.count, 2);
  put(2, &v.big, 4);
  put(3, &v.amount, 8);
  put(4, &v.ratio, 4);
  put(5, &v.exact, 8);
  return record;
}

// The header and the lines of txt for each record in turn, through the
// sink's path (RecordSource, TableFormat); tooLong the source's counts.
std::string TxtLines(ToolRun& t, const std::vector<ExportColumn>& columns,
                     const std::vector<Values>& records, bool utf8,
                     std::vector<int64_t>* tooLong = nullptr) {
  Model& m = t.run.model;
  FormatOptions o;
  o.utf8 = utf8;
  RecordOf(m, Values{});  // the record length before the source takes it
  RecordSource source(m, kToolSlot, columns, o.style);
  const SqlTable table;
  TableFormat format(o, source, table);
  std::string out;
  format.AppendStart(out);
  for (const Values& v : records) {
    source.Decode(RecordOf(m, v));
    format.AppendRecord(out);
  }
  format.AppendEnd(out);
  if (tooLong) *tooLong = source.tooLong();
  return out;
}

TEST_F(ValuesTest, TxtIsTheExportsTextFile) {
  const std::string header = "CODE\tCOUNT\tBIG\tAMOUNT\tRATIO\tEXACT\t\r\n";
  const struct {
    Values values;
    bool utf8;
    std::string line;
  } cases[] = {
      // Line breaks made blanks, outer blanks removed, numbers justified
      // in their pictures' widths.
      {{" A\r\n1 ", -1, 7, 10000000, 0.5f, 2}, false, "A  1\t -1\t7\t1,000.00\t0.50\t2.0\t\r\n"},
      {{"\r\nx\ty\n", 0, 0, 0, 0, 0}, false, "x\ty\t  0\t0\t    0.00\t0.00\t0.0\t\r\n"},
      // Too long for the picture: as formatted by the whole picture, its
      // trailing blanks included.
      {{"", 12345, 0, 0, 0, 0},
       false,
       "\t12345" + std::string(22, ' ') + "\t0\t    0.00\t0.00\t0.0\t\r\n"},
      // UTF-8: the whole line converted from code page 437.
      {{"M\x81", 1, 0, -25000, 0, 0}, true, "M\u00fc\t  1\t0\t   -2.50\t0.00\t0.0\t\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TxtLines(t, columns, {c.values}, c.utf8), header + c.line) << c.line;
  }
}

TEST_F(ValuesTest, TxtCountsTheNumbersTooLongForTheirPictures) {
  std::vector<int64_t> tooLong;
  TxtLines(t, columns, {{"", 12345, 0, 0, 0, 0}, {"", 1, 0, 0, 0, 0}, {"", -1000, 10, 0, 0, 0}},
           false, &tooLong);
  EXPECT_EQ(tooLong, (std::vector<int64_t>{0, 2, 1, 0, 0, 0}));
}

// Every format's line of a record allocates nothing once its buffers have
// grown: the export walks millions of records.
TEST_F(ValuesTest, ALineAllocatesNothingPerRecord) {
  m.charValues.at(kToolSlot, 0) = "A\r\nB";
  m.intValues.at(kToolSlot, 0) = 12345;  // too long: an event
  m.currencyValues.at(kToolSlot, 0) = 10000000;
  const SqlTable table = DescribeTable(m, kToolSlot, columns, "t", true);
  for (const Format format :
       {Format::kTxt, Format::kCsv, Format::kTsv, Format::kJsonl, Format::kSql}) {
    for (const bool utf8 : {false, true}) {
      FormatOptions o;
      o.format = format;
      o.style = DefaultStyle(format);
      o.utf8 = utf8;
      RecordSource source(m, kToolSlot, columns, o.style);
      TableFormat lines(o, source, table);
      std::string out;
      for (int i = 0; i < 3; ++i) {
        out.clear();
        lines.AppendRecord(out);
      }
      const std::string first = out;
      const uint64_t before = testing::AllocationCount();
      for (int i = 0; i < 100; ++i) {
        out.clear();
        lines.AppendRecord(out);
      }
      EXPECT_EQ(testing::AllocationCount() - before, 0u) << static_cast<int>(format) << utf8;
      EXPECT_EQ(out, first);
    }
  }
}

}  // namespace
}  // namespace hv::tool
