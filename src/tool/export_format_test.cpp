// The values and formats of hvtool export on a small definition decoded by
// the program's own layers.
#include <gtest/gtest.h>

#include <cstring>

#include "tool/field_values.h"
#include "tool/sql_schema.h"
#include "tool/table_format.h"

namespace hv::tool {
namespace {

// Values count ten-thousandths: 5 is 0.0005 and -25000 is -2.5, with the point dropped when no
// decimals remain. INT64_MIN is there because its magnitude does not fit in an int64_t, so a plain
// negation would overflow.
TEST(CurrencyDecimal, ExactWithoutTrailingZeros) {
  const struct {
    int64_t value;
    const char* text;
  } cases[] = {{0, "0"},
               {5, "0.0005"},
               {-5, "-0.0005"},
               {10000000, "1000"},
               {-25000, "-2.5"},
               {123456789, "12345.6789"},
               {INT64_MIN, "-922337203685477.5808"},
               {INT64_MAX, "922337203685477.5807"}};
  for (const auto& c : cases) {
    std::string out;
    AppendCurrencyDecimal(c.value, out);
    EXPECT_EQ(out, c.text) << c.value;
  }
}

TEST(Cp437AsUtf8, HighBytesBecomeTheirLettersControlCodesStay) {
  std::string out;
  // The length 17 is given because the bytes are counted by hand. The e after \xE1 is written
  // \x65, since a plain e would be read as another digit of that hex escape.
  AppendCp437AsUtf8(std::string_view("M\x81ller\tStra\xE1\x65\r\n\xFF\xC9", 17), out);
  EXPECT_EQ(out, "M\u00fcller\tStra\u00dfe\r\n\u00a0\u2554");
}

TEST(SqlNames, IdentifiersFromFieldNames) {
  // A run of other characters becomes one underscore and outer blanks vanish, so "  A--B  " gives
  // a_b. A leading digit gets an underscore before it, and a name with nothing usable still yields
  // "_".
  const std::pair<const char*, const char*> cases[] = {{"PROPERTY ID", "property_id"},
                                                       {"Meter No", "meter_no"},
                                                       {"  A--B  ", "a_b"},
                                                       {"2ND LINE", "_2nd_line"},
                                                       {"%%", "_"},
                                                       {"UNIT", "unit"}};
  for (const auto& [name, sql] : cases) EXPECT_EQ(SqlName(name), sql) << name;
}

// Columns of a record as the walk hands them over.
struct Table {
  std::vector<ExportColumn> columns;
  SqlTable sql;
  Table() {
    const std::pair<const char*, char> fields[] = {{"CODE", 'C'}, {"AMOUNT", '$'}, {"NOTE", 'C'}};
    for (const auto& [name, type] : fields) {
      ExportColumn c;
      c.name = name;
      c.dataType = type;
      c.numeric = type != 'C';
      c.type = ColumnTypeOf(type);
      // Taken before the push, so the field number equals the column's index: 0, 1, 2.
      c.field = static_cast<int16_t>(columns.size());
      columns.push_back(c);
      sql.columns.push_back(SqlName(name));
      sql.types.push_back(c.type);
    }
    sql.name = "notes";
    // The unique key on column 0 becomes the PRIMARY KEY of the SQL test; the second, on columns 1
    // and 2, becomes the index notes_key1.
    sql.keys.push_back(SqlKey{0, {0}, true});
    sql.keys.push_back(SqlKey{1, {1, 2}, false});
  }
};

// The formats made of cells (txt's lines are the export's own: see
// export_values_test.cpp): the header and one record's cells.
std::string Formatted(Format format, const std::vector<Cell>& cells, bool raw = false,
                      SqlDialect dialect = SqlDialect::kSqlite) {
  Table t;
  FormatOptions o;
  o.format = format;
  o.style = raw ? ValueStyle::kRaw : ValueStyle::kFormatted;
  o.dialect = dialect;
  const Model unread{};  // the cells are given
  RecordSource source(unread, 0, t.columns, o.style);
  TableFormat f(o, source, t.sql);
  std::string out;
  f.AppendStart(out);
  f.AppendCells(cells, out);
  f.AppendEnd(out);
  return out;
}

TEST(TableFormat, CsvQuotesOnlyWhatNeedsIt) {
  // The amount loses its leading blanks but is still quoted, because of its comma.
  const std::vector<Cell> cells = {
      {"A,1", false, false}, {"    1,000.00", false, false}, {"say \"hi\"\r\nbye", false, false}};
  EXPECT_EQ(Formatted(Format::kCsv, cells),
            "CODE,AMOUNT,NOTE\r\n\"A,1\",\"1,000.00\",\"say \"\"hi\"\"\r\nbye\"\r\n");
  // The second member of a Cell marks null. Null and empty text both leave nothing between the
  // commas, so CSV cannot tell them apart.
  EXPECT_EQ(
      Formatted(Format::kCsv, {{"plain", false, false}, {"", true, false}, {"", false, false}}),
      "CODE,AMOUNT,NOTE\r\nplain,,\r\n");
}

TEST(TableFormat, TsvEscapes) {
  // Tabs, line breaks and backslashes inside a value are escaped, so a record stays on one line.
  // Lines end in a bare \n here, unlike the \r\n of CSV.
  const std::vector<Cell> cells = {
      {"a\tb", false, false}, {"  2.50", false, false}, {"back\\slash\r\n", false, false}};
  EXPECT_EQ(Formatted(Format::kTsv, cells),
            "CODE\tAMOUNT\tNOTE\na\\tb\t2.50\tback\\\\slash\\r\\n\n");
}

TEST(TableFormat, JsonLinesAreUtf8Objects) {
  const std::vector<Cell> cells = {
      {"M\x81", false, false}, {"-2.5", false, false}, {std::string("q\"\\\x01", 4), false, false}};
  EXPECT_EQ(Formatted(Format::kJsonl, cells, true),
            "{\"CODE\":\"M\u00fc\",\"AMOUNT\":-2.5,\"NOTE\":\"q\\\"\\\\\\u0001\"}\n");
  // Unlike CSV, an empty text stays "" and only a null cell becomes null.
  EXPECT_EQ(
      Formatted(Format::kJsonl, {{"", false, false}, {"", true, false}, {"", false, false}}, true),
      "{\"CODE\":\"\",\"AMOUNT\":null,\"NOTE\":\"\"}\n");
}

TEST(TableFormat, SqlInOneTransactionWithKeys) {
  // The explicit length 3 keeps the zero byte inside the text. PostgreSQL text cannot hold one, so
  // it is dropped there ('ab'); SQLite gets it back through char(0).
  const std::vector<Cell> cells = {
      {"O'Brien", false, false}, {"12.5", false, false}, {std::string("a\0b", 3), false, false}};
  EXPECT_EQ(Formatted(Format::kSql, cells, true, SqlDialect::kPostgres),
            "BEGIN;\nCREATE TABLE \"notes\" (\n  \"code\" TEXT,\n  \"amount\" NUMERIC(19,4),\n"
            "  \"note\" TEXT,\n  PRIMARY KEY (\"code\")\n);\n"
            "INSERT INTO \"notes\" VALUES ('O''Brien', 12.5, 'ab');\n"
            "CREATE INDEX \"notes_key1\" ON \"notes\" (\"amount\", \"note\");\nCOMMIT;\n");
  const std::string sqlite = Formatted(Format::kSql, cells, true);
  EXPECT_NE(sqlite.find("\"amount\" NUMERIC,\n"), std::string::npos) << sqlite;
  EXPECT_NE(sqlite.find("'O''Brien', 12.5, 'a' || char(0) || 'b'"), std::string::npos) << sqlite;
}

TEST(Defaults, RawAndUtf8ForTheTypedFormats) {
  // Raw style matters for typed formats: a formatted 1,000.00 would not be a JSON number.
  EXPECT_EQ(DefaultStyle(Format::kTxt), ValueStyle::kFormatted);
  EXPECT_EQ(DefaultStyle(Format::kCsv), ValueStyle::kFormatted);
  EXPECT_EQ(DefaultStyle(Format::kJsonl), ValueStyle::kRaw);
  EXPECT_EQ(DefaultStyle(Format::kSqlite), ValueStyle::kRaw);
  EXPECT_FALSE(DefaultUtf8(Format::kTsv));
  EXPECT_TRUE(DefaultUtf8(Format::kSql));
}

}  // namespace
}  // namespace hv::tool
