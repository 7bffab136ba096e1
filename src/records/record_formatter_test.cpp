/*
 * Builds records byte by byte and checks the typed values a RecordFormatter gives for them. The
 * fixture reads a seven-field definition into a model and derives the export columns; each test
 * then compiles a formatter, decodes records and asks for columns. A formatter sees the model as
 * it was at Compile, so a test sets the record length and starting values before that call.
 */
#include "records/record_formatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dictionary/dictionary_reader.h"
#include "testing/allocation_count.h"
#include "testing/data_test_run.h"
#include "testing/dictionary_events.h"

namespace hv {
namespace {

// Fields count from 0, so the number 6 stands for seven fields. Day is a long like Large and takes
// value slot 1, so that neither overwrites the other.
const char* const kLayout =
    "DEFINE FILE NAME: ALLTYPES\r\n"
    "DEFINE NUMBER OF FIELDS: 6\r\n"
    "DEFINE FIELD(0): Code; 4; CODE(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): Small; 2; SMALL(0); I; N; 00000; 2\r\n"
    "DEFINE FIELD(2): Large; 4; LARGE(0); L; N; 0; 3\r\n"
    "DEFINE FIELD(3): Money; 8; MONEY(0); $; N; #,##0.00; 4\r\n"
    "DEFINE FIELD(4): Single; 4; SINGLE(0); S; N; 0.0; 5\r\n"
    "DEFINE FIELD(5): Double; 8; DOUBLE(0); N; N; 0.0; 6\r\n"
    "DEFINE FIELD(6): Day; 4; DAY(1); L; N; 0000-00-00; 7\r\n"
    "DEFINE KEY(0)\r\n"
    "DEFINE KEY SEGMENT(Code): 0; 0;\r\n";

// Members stand in field order, so a case lists values up to the one it tests and leaves the rest
// zero: {"", 0, 0, 12345678} sets money, the fourth.
struct Fields {
  std::string code;
  int16_t small = 0;
  int32_t large = 0;
  int64_t money = 0;
  float single = 0;
  double dbl = 0;
  int32_t day = 0;
};

// A record of the layout, 34 bytes.
std::string Record(const Fields& f) {
  // Starts as blanks, which pad a code shorter than four bytes. The offsets below are the running
  // sums of the field lengths in kLayout and must change with them.
  std::string r(34, ' ');
  std::memcpy(r.data(), f.code.data(), std::min<size_t>(4, f.code.size()));
  std::memcpy(r.data() + 4, &f.small, 2);
  std::memcpy(r.data() + 6, &f.large, 4);
  std::memcpy(r.data() + 10, &f.money, 8);
  std::memcpy(r.data() + 18, &f.single, 4);
  std::memcpy(r.data() + 22, &f.dbl, 8);
  std::memcpy(r.data() + 30, &f.day, 4);
  return r;
}

struct RecordFormatterTest : ::testing::Test {
  testing::TestDataRun t;
  testing::DictionaryEvents dictionaryEvents;
  testing::TempDir dir;
  Model& m = t.run.model;
  std::vector<ExportColumn> columns;

  void SetUp() override {
    ReadOptions quiet;
    quiet.reportFailure = false;
    ASSERT_TRUE(
        ReadDictionary(t.run, dictionaryEvents, 1, dir.Write("D.FYL", kLayout), "ALLTYPES", quiet));
    // No line of kLayout gives the record length, so it is set here: 4 + 2 + 4 + 8 + 4 + 8 + 4 =
    // 34.
    m.fileDefs.at(1).recLen = 34;
    std::string error;
    ASSERT_TRUE(ExportColumns(m, 1, columns, error)) << error;
    ASSERT_EQ(columns.size(), 7u);
  }
  std::string Raw(const RecordFormatter& f, size_t column, bool* null = nullptr) {
    RecordCell cell;
    f.Value(columns[column], ValueStyle::kRaw, cell);
    if (null) *null = cell.null;
    return cell.text;
  }
};

// Every data type's value from its bytes, raw and through its picture.
TEST_F(RecordFormatterTest, EachTypeFromItsBytes) {
  // Money counts ten-thousandths: 12345678 is 1234.5678 raw and rounds to 1,234.57 in its picture.
  // Day 20241345 has month 13, so its raw value is null while the picture still shows the digits.
  // Where formatted is nullptr the text is not compared.
  const struct {
    Fields record;
    size_t column;
    const char* raw;  // nullptr: NULL
    const char* formatted;
  } cases[] = {
      {{std::string(" AB\0", 4)}, 0, "AB", " AB\0"},
      {{"", 12}, 1, "12", "00012"},
      {{"", -1}, 1, "-1", nullptr},  // too long for its picture
      {{"", 0, std::numeric_limits<int32_t>::min()}, 2, "-2147483648", nullptr},
      {{"", 0, 0, 12345678}, 3, "1234.5678", "1,234.57"},
      {{"", 0, 0, -5000}, 3, "-0.5", "   -0.50"},
      {{"", 0, 0, 0, 0.1f}, 4, "0.1", "0.1"},
      {{"", 0, 0, 0, 0, 1e300}, 5, "1e+300", nullptr},
      {{"", 0, 0, 0, 0, std::nan("")}, 5, nullptr, nullptr},
      {{"", 0, 0, 0, 0, 0, 20240229}, 6, "2024-02-29", "2024-02-29"},
      {{"", 0, 0, 0, 0, 0, 20241345}, 6, nullptr, "2024-13-45"},
      {{"", 0, 0, 0, 0, 0, 0}, 6, nullptr, "0000-00-00"},
  };
  RecordFormatter f;
  f.Compile(m, 1, '\t', false);
  for (const auto& c : cases) {
    f.Decode(Record(c.record));
    bool null = false;
    const std::string raw = Raw(f, c.column, &null);
    EXPECT_EQ(null, c.raw == nullptr) << c.column << " " << raw;
    if (c.raw != nullptr) {
      EXPECT_EQ(raw, std::string(c.raw)) << c.column;
    }
    RecordCell formatted;
    f.Value(columns[c.column], ValueStyle::kFormatted, formatted);
    EXPECT_FALSE(formatted.null);
    if (c.formatted != nullptr) {
      // Code's formatted text ends in a NUL byte; strlen would stop at 3 and lose the byte that
      // must be kept.
      const size_t length = c.column == 0 ? 4 : std::strlen(c.formatted);
      EXPECT_EQ(formatted.text, std::string(c.formatted, length)) << c.column;
    }
  }
}

// Workers format side by side: each formatter decodes into values of its
// own, and the run's tables stay as they were.
TEST_F(RecordFormatterTest, EachFormatterHasValuesOfItsOwn) {
  m.longValues.at(1, 0) = 88;
  RecordFormatter a, b;
  a.Compile(m, 1, '\t', false);
  b.Compile(m, 1, '\t', false);
  a.Decode(Record({"AAAA", 1, 10}));
  b.Decode(Record({"BBBB", 2, 20}));
  EXPECT_EQ(Raw(a, 0), "AAAA");
  EXPECT_EQ(Raw(b, 0), "BBBB");
  EXPECT_EQ(Raw(a, 2), "10");
  EXPECT_EQ(Raw(b, 2), "20");
  // A decode that wrote through to the model would leave 10 or 20 here.
  EXPECT_EQ(m.longValues.at(1, 0), 88);
  EXPECT_EQ(*a.FirstCharValue(), "AAAA");
}

// A field the record does not hold keeps the value it had: the model's
// when the formatter was compiled, then the previous record's.
TEST_F(RecordFormatterTest, AShortRecordKeepsTheValuesBeyondIt) {
  m.fileDefs.at(1).recLen = 7;  // ends inside the large field
  m.longValues.at(1, 0) = 88;
  m.currencyValues.at(1, 0) = 990000;
  RecordFormatter f;
  f.Compile(m, 1, '\t', false);
  // The bytes handed over still carry 7 for large and 1 for money. Getting 88 and 99 (990000
  // ten-thousandths) shows that the compiled record length decides what is held.
  f.Decode(Record({"A001", 12, 7, 1}));
  EXPECT_EQ(Raw(f, 1), "12");
  EXPECT_EQ(Raw(f, 2), "88");
  EXPECT_EQ(Raw(f, 3), "99");
}

// Once its buffers have grown, a record's decode and its typed values
// allocate nothing.
TEST_F(RecordFormatterTest, TypedValuesAllocateNothingPerRecord) {
  RecordFormatter f;
  f.Compile(m, 1, '\t', false);
  const std::string record = Record({"A001", 12, -7, 1234567, 1.5f, -2.25, 20240229});
  std::vector<RecordCell> cells(columns.size());
  const auto format = [&] {
    f.Decode(record);
    for (size_t k = 0; k < columns.size(); ++k) f.Value(columns[k], ValueStyle::kRaw, cells[k]);
  };
  // An uncounted pass in which the buffers grow; the counted ones reuse the same cells and so
  // their capacity.
  format();
  const uint64_t before = testing::AllocationCount();
  for (int i = 0; i < 100; ++i) format();
  EXPECT_EQ(testing::AllocationCount() - before, 0u);
  EXPECT_EQ(cells[6].text, "2024-02-29");
}

}  // namespace
}  // namespace hv
