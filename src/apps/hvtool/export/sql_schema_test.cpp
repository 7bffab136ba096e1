// The SQL tables of definitions: which keys become indexes, over which
// columns, and when key 0 is the primary key, from the definition alone and
// beside a data file's own keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "apps/hvtool/data/definition.h"
#include "apps/hvtool/export/output_names.h"
#include "output/field_values.h"
#include "output/sql_keys.h"
#include "output/sql_schema.h"
#include "platform/little_endian.h"
#include "testing/fakes.h"

namespace hv::tool {
namespace {

// Bytes 1-4 A, 5-8 B, 9-10 N (integer), 11-18 R (double), 19-22 W (an
// integer field wider than its type), 23-26 Under and 27-30 Over (text
// sharing one value slot: Over's value is what Under's column shows).
const char* const kFields =
    "DEFINE FILE NAME: T\r\nDEFINE NUMBER OF FIELDS: 6\r\n"
    "DEFINE FIELD(0): A; 4; A(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): B; 4; B(1); C; C; ; 2\r\n"
    "DEFINE FIELD(2): N; 2; N(0); I; N; 0; 3\r\n"
    "DEFINE FIELD(3): R; 8; R(0); N; N; 0.0; 4\r\n"
    "DEFINE FIELD(4): W; 4; W(1); I; N; 0; 5\r\n"
    "DEFINE FIELD(5): Under; 4; U(2); C; C; ; 6\r\n"
    "DEFINE FIELD(6): Over; 4; U(2); C; C; ; 7\r\n";

struct Segment {
  uint16_t position, length, flags;
};

// A file's statistics with the segments given (the create layout).
std::string Stat(const std::vector<Segment>& segments) {
  std::string stat(16 + 16 * segments.size(), '\0');
  WriteLE16(stat.data(), 30);
  for (size_t s = 0; s < segments.size(); ++s) {
    char* e = stat.data() + 16 + 16 * s;
    WriteLE16(e, segments[s].position);
    WriteLE16(e + 2, segments[s].length);
    WriteLE16(e + 4, segments[s].flags);
  }
  return stat;
}

// The table's keys in short: "pk(a,b)" for a primary key 0, "k1(b)" for an
// index, in key order.
std::string Keys(const SqlTable& table) {
  std::string out;
  for (const SqlKey& key : table.keys) {
    out += out.empty() ? "" : " ";
    out += key.number == 0 && key.unique ? "pk(" : "k" + std::to_string(key.number) + "(";
    for (size_t i = 0; i < key.columns.size(); ++i)
      out += (i ? "," : "") + table.columns[key.columns[i]];
    out += ")";
  }
  return out;
}

struct SchemaTest : ::testing::Test {
  testing::TempDir dir;
  // The table of the fields above and the key lines given.
  SqlTable Describe(const std::string& keyLines, bool typed = true, const std::string& stat = "") {
    ToolRun t;
    std::string error;
    std::vector<ExportColumn> columns;
    const std::string dict = dir.Write("D.FYL", kFields + keyLines);
    EXPECT_TRUE(ReadDefinition(t, dict, "T", error)) << error;
    EXPECT_TRUE(ExportColumns(t.run.model, kToolSlot, columns, error)) << error;
    return DescribeTable(t.run.model, kToolSlot, columns, "t", typed, stat);
  }
};

TEST_F(SchemaTest, AKeyIsEverySegmentOfItsKeyLine) {
  const struct {
    const char* keyLines;
    const char* keys;
  } cases[] = {
      // One segment.
      {"DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(A): 0; 0;\r\n", "pk(a)"},
      // Two segment lines: one key of two segments, with or without the
      // segmented flag on the first.
      {"DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(A): 0; 0;\r\nDEFINE KEY SEGMENT(B): 0; 0;\r\n",
       "pk(a,b)"},
      {"DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(B): 10000; 0;\r\nDEFINE KEY SEGMENT(A): 0; 0;\r\n",
       "pk(b,a)"},
      // One segment over two fields.
      {"DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(A+B): 0; 0;\r\n", "pk(a,b)"},
      // Keys after a key of two segments keep their own segments.
      {"DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(A): 0; 0;\r\nDEFINE KEY SEGMENT(B): 0; 0;\r\n"
       "DEFINE KEY(1)\r\nDEFINE KEY SEGMENT(N): 1; 0;\r\nDEFINE KEY SEGMENT(A): 1; 0;\r\n"
       "DEFINE KEY(2)\r\nDEFINE KEY SEGMENT(B): 1; 0;\r\n",
       "pk(a,b) k1(n,a) k2(b)"},
      // Duplicates on any segment: no primary key.
      {"DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(A): 10000; 0;\r\nDEFINE KEY SEGMENT(B): 1; 0;\r\n",
       "k0(a,b)"},
      {"DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(A): 1; 0;\r\n", "k0(a)"},
      // A null key (all segments null, or any one) leaves records out of
      // it: no primary key.
      {"DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(A): 1000; 32;\r\n", "k0(a)"},
      {"DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(A): 10000; 0;\r\nDEFINE KEY SEGMENT(B): "
       "1000000000; 32;\r\n",
       "k0(a,b)"},
      // Columns whose values are not exactly the field's bytes: a double,
      // an integer field wider than its type, a text whose value slot a
      // later field overwrites. The later field itself is exact.
      {"DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(R): 0; 0;\r\n", "k0(r)"},
      {"DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(N): 0; 0;\r\nDEFINE KEY SEGMENT(W): 0; 0;\r\n",
       "k0(n,w)"},
      {"DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(Under): 0; 0;\r\n", "k0(under)"},
      {"DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(Over): 0; 0;\r\n", "pk(over)"},
      {"DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(N): 0; 0;\r\n", "pk(n)"},
      // A segment from its first named field to its last covers the fields
      // between.
      {"DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(A+N): 0; 0;\r\n", "pk(a,b,n)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Keys(Describe(c.keyLines)), c.keys) << c.keyLines;
}

TEST_F(SchemaTest, FormattedValuesHaveNoPrimaryKey) {
  EXPECT_EQ(Keys(Describe("DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(A): 0; 0;\r\n"
                          "DEFINE KEY SEGMENT(B): 0; 0;\r\n",
                          false)),
            "k0(a,b)");
}

// A table for a file: its own key 0 must cover the same bytes and hold
// every record once as well.
TEST_F(SchemaTest, TheFilesOwnKeyDecides) {
  const std::string twoLines =
      "DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(A): 0; 0;\r\nDEFINE KEY SEGMENT(B): 0; 0;\r\n"
      "DEFINE KEY(1)\r\nDEFINE KEY SEGMENT(B): 1; 0;\r\n";
  const struct {
    std::vector<Segment> file;
    const char* keys;
  } cases[] = {
      {{{1, 4, 0x10}, {5, 4, 0}, {5, 4, 1}}, "pk(a,b) k1(b)"},
      // The same bytes in one segment.
      {{{1, 8, 0}, {5, 4, 1}}, "pk(a,b) k1(b)"},
      // The file's key 0 allows duplicates, or leaves null records out.
      {{{1, 4, 0x11}, {5, 4, 1}}, "k0(a,b) k1(b)"},
      {{{1, 4, 0x10}, {5, 4, 0x208}}, "k0(a,b) k1(b)"},
      // The file's key 0 is A alone (a file made from a definition whose
      // first segment line lacks the segmented flag): A+B is unique too,
      // but not a key of the file.
      {{{1, 4, 0}}, "k0(a,b) k1(b)"},
      // Other bytes, or no key at all.
      {{{5, 4, 0x10}, {1, 4, 0}}, "k0(a,b) k1(b)"},
      {{}, "k0(a,b) k1(b)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Keys(Describe(twoLines, true, Stat(c.file))), c.keys) << c.file.size();
  }
}

TEST_F(SchemaTest, AKeyOfTwoSegmentsIsOneCompositeKey) {
  ToolRun t;
  std::string error;
  std::vector<ExportColumn> columns;
  const std::string dict =
      dir.Write("D.FYL", std::string(kFields) +
                             "DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(A): 0; 0;\r\n"
                             "DEFINE KEY SEGMENT(B): 0; 0;\r\n"
                             "DEFINE KEY(1)\r\nDEFINE KEY SEGMENT(N): 10001; 0;\r\n"
                             "DEFINE KEY SEGMENT(A): 1; 0;\r\n");
  ASSERT_TRUE(ReadDefinition(t, dict, "T", error)) << error;
  ASSERT_TRUE(ExportColumns(t.run.model, kToolSlot, columns, error)) << error;
  const SqlTable table = DescribeTable(t.run.model, kToolSlot, columns, "t", true);
  const std::string sql = CreateTableSql(table, columns, SqlDialect::kPostgres);
  EXPECT_NE(sql.find("  \"over\" TEXT,\n  PRIMARY KEY (\"a\", \"b\")\n);\n"), std::string::npos)
      << sql;
  EXPECT_EQ(CreateIndexesSql(table), "CREATE INDEX \"t_key1\" ON \"t\" (\"n\", \"a\");\n");
}

TEST(SqlKeys, FileKeysFollowTheSegmentedFlag) {
  const std::vector<KeySegments> keys =
      FileKeys(Stat({{1, 4, 0x10}, {5, 4, 0}, {9, 2, 0x01}, {1, 2, 0x10}}));
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].size(), 2u);
  EXPECT_EQ(keys[1].size(), 1u);
  EXPECT_EQ(keys[2].size(), 1u);  // says another follows, and none does
  EXPECT_FALSE(HoldsEveryRecordOnce(keys[1]));
  EXPECT_TRUE(HoldsEveryRecordOnce(keys[0]));
  EXPECT_TRUE(FileKeys("").empty());
}

// SQL text holds no NUL byte: SQLite's reader ends a statement at one.
TEST(SqlString, QuotesDoubledAndNulBytesOutsideTheQuotes) {
  const struct {
    std::string text;
    SqlDialect dialect;
    const char* literal;
  } cases[] = {
      {"it's", SqlDialect::kSqlite, "'it''s'"},
      {std::string("a\0b", 3), SqlDialect::kSqlite, "'a' || char(0) || 'b'"},
      {std::string("\0\0'\0", 4), SqlDialect::kSqlite, "'' || char(0, 0) || '''' || char(0) || ''"},
      {std::string("a\0b", 3), SqlDialect::kPostgres, "'ab'"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendSqlString(c.text, c.dialect, out);
    EXPECT_EQ(out, c.literal);
  }
}

}  // namespace
}  // namespace hv::tool
