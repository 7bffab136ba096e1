// The values and formats of hvtool export on a small definition decoded by
// the program's own layers.
#include <gtest/gtest.h>

#include <cstring>

#include "apps/hvtool/export/output_names.h"
#include "output/field_values.h"
#include "output/sql_schema.h"
#include "output/table_format.h"

namespace hv::tool {
namespace {

// Values count ten-thousandths, so -25000 is -2.5 and 5 is 0.0005. The INT64_MIN case matters
// because its magnitude does not fit a positive int64_t: a formatter that simply negated the value
// first would overflow.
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
  // The length 17 counts the bytes after the escapes are read. The e after \xE1 is written \x65
  // because a hex escape takes in every hex digit that follows it, and a plain e would become part
  // of it.
  AppendCp437AsUtf8(std::string_view("M\x81ller\tStra\xE1\x65\r\n\xFF\xC9", 17), out);
  EXPECT_EQ(out, "M\u00fcller\tStra\u00dfe\r\n\u00a0\u2554");
}

TEST(SqlNames, IdentifiersFromFieldNames) {
  // Letters go to lower case and a run of other characters becomes one underscore, with none kept
  // at the ends: "  A--B  " gives a_b. A leading digit gets an underscore in front, and a name
  // with nothing left becomes a single underscore.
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
  // columns, sql.columns and sql.types grow in step, so one index means the same field in all
  // three; the keys below refer to columns by that index.
  Table() {
    const std::pair<const char*, char> fields[] = {{"CODE", 'C'}, {"AMOUNT", '$'}, {"NOTE", 'C'}};
    for (const auto& [name, type] : fields) {
      ExportColumn c;
      c.name = name;
      c.dataType = type;
      c.numeric = type != 'C';
      c.type = ColumnTypeOf(type);
      // Taken before the push_back, so the fields are numbered 0, 1, 2.
      c.field = static_cast<int16_t>(columns.size());
      columns.push_back(c);
      sql.columns.push_back(SqlName(name));
      sql.types.push_back(c.type);
    }
    sql.name = "notes";
    // The key flagged true appears in the expected SQL as PRIMARY KEY ("code"); the other, over
    // columns 1 and 2, becomes the index notes_key1.
    sql.keys.push_back(SqlKey{0, {0}, true});
    sql.keys.push_back(SqlKey{1, {1, 2}, false});
  }
};

// The formats made of cells (txt's lines are the export's own: see
// export_values_test.cpp): the header and the records' cells.
std::string Formatted(const FormatOptions& o, const std::vector<std::vector<Cell>>& records) {
  Table t;
  // The names must be replaced before the TableFormat is built from t.sql.
  if (o.originalNames)
    for (size_t k = 0; k < t.columns.size(); ++k) t.sql.columns[k] = t.columns[k].name;
  const Model unread{};  // the cells are given
  RecordSource source(unread, 0, t.columns, o.style);
  TableFormat f(o, source, t.sql);
  std::string out;
  // The order is fixed: start, records, end. With no records a CSV or TSV result is just its
  // header line, while for SQL the end also brings the closing of the last statement, the indexes
  // and the COMMIT.
  f.AppendStart(out);
  for (const auto& cells : records) f.AppendCells(cells, out);
  f.AppendEnd(out);
  return out;
}

std::string Formatted(Format format, const std::vector<Cell>& cells, bool raw = false,
                      SqlDialect dialect = SqlDialect::kSqlite) {
  FormatOptions o;
  o.format = format;
  o.style = raw ? ValueStyle::kRaw : ValueStyle::kFormatted;
  o.dialect = dialect;
  return Formatted(o, {cells});
}

Cell Text(std::string text) { return Cell{std::move(text), false, false, false}; }
// The second member alone tells NULL from Text(""), as both carry an empty text.
Cell Null() { return Cell{"", true, false, false}; }

TEST(TableFormat, CsvQuotesOnlyWhatNeedsIt) {
  // The blanks that pad the amount are dropped, but its comma still forces quotes. The note keeps
  // its line break inside the quotes and has its own quotes doubled.
  const std::vector<Cell> cells = {Text("A,1"), Text("    1,000.00"), Text("say \"hi\"\r\nbye")};
  EXPECT_EQ(Formatted(Format::kCsv, cells),
            "code,amount,note\r\n\"A,1\",\"1,000.00\",\"say \"\"hi\"\"\r\nbye\"\r\n");
  // Formatted values are never NULL: an empty text stays as it was.
  EXPECT_EQ(Formatted(Format::kCsv, {Text("plain"), Null(), Text("")}),
            "code,amount,note\r\nplain,,\r\n");
}

// Where a value may be NULL, NULL and the empty text differ as PostgreSQL's
// CSV has them: NULL the null text unquoted, a text equal to it quoted.
TEST(TableFormat, CsvNullAndEmptyTextDiffer) {
  FormatOptions o;
  o.format = Format::kCsv;
  o.style = ValueStyle::kRaw;
  const std::vector<Cell> cells = {Text(""), Null(), Text("NULL")};
  EXPECT_EQ(Formatted(o, {cells}), "code,amount,note\r\n\"\",,NULL\r\n");
  // The roles swap: with an empty null text it was the empty cell that needed quotes, now it is
  // the text NULL, while the empty cell is written as nothing.
  o.nullText = "NULL";
  EXPECT_EQ(Formatted(o, {cells}), "code,amount,note\r\n,NULL,\"NULL\"\r\n");
  // Formatted values with blanks as NULL may be NULL too.
  o.style = ValueStyle::kFormatted;
  // The empty note is not flagged NULL, so it must come out as "" to differ from the empty null
  // text.
  o.blankAsNull = true;
  o.nullText.clear();
  EXPECT_EQ(Formatted(o, {{Text("x"), Text("1"), Text("")}}), "code,amount,note\r\nx,1,\"\"\r\n");
}

TEST(TableFormat, ByteOrderMarkAndOriginalNames) {
  FormatOptions o;
  o.format = Format::kCsv;
  o.style = ValueStyle::kRaw;
  o.utf8 = true;
  o.bom = true;
  o.originalNames = true;
  EXPECT_EQ(Formatted(o, {}),
            "\xEF\xBB\xBF"
            "CODE,AMOUNT,NOTE\r\n");
  // bom stays set, so the missing mark comes from utf8 being off. TSV lines end in \n alone, where
  // CSV has \r\n.
  o.utf8 = false;  // code page 437 bytes: no mark
  o.format = Format::kTsv;
  EXPECT_EQ(Formatted(o, {}), "CODE\tAMOUNT\tNOTE\n");
}

TEST(TableFormat, TsvEscapes) {
  // Tabs, backslashes and line breaks become two-character escapes, which keeps a record on one
  // line.
  const std::vector<Cell> cells = {Text("a\tb"), Text("  2.50"), Text("back\\slash\r\n")};
  EXPECT_EQ(Formatted(Format::kTsv, cells),
            "code\tamount\tnote\na\\tb\t2.50\tback\\\\slash\\r\\n\n");
  FormatOptions o;
  o.format = Format::kTsv;
  o.style = ValueStyle::kRaw;
  o.nullText = "\\N";
  // Escaping turns the text \N into \\N, so it cannot be mistaken for the null text, which is
  // written as it is.
  EXPECT_EQ(Formatted(o, {{Text("\\N"), Null(), Text("")}}), "code\tamount\tnote\n\\\\N\t\\N\t\n");
}

TEST(TableFormat, JsonLinesAreUtf8Objects) {
  const std::vector<Cell> cells = {Text("M\x81"), Text("-2.5"), Text(std::string("q\"\\\x01", 4))};
  EXPECT_EQ(Formatted(Format::kJsonl, cells, true),
            "{\"code\":\"M\u00fc\",\"amount\":-2.5,\"note\":\"q\\\"\\\\\\u0001\"}\n");
  EXPECT_EQ(Formatted(Format::kJsonl, {Text(""), Null(), Text("")}, true),
            "{\"code\":\"\",\"amount\":null,\"note\":\"\"}\n");
}

// PostgreSQL: the data as one COPY block in its text form, as pg_dump
// writes it.
TEST(TableFormat, PostgresSqlCopiesTheData) {
  // The explicit length keeps the zero byte in the cell. PostgreSQL text cannot hold one, so the
  // output drops it and a, b remain. The apostrophe needs no doubling inside COPY data.
  const std::vector<Cell> cells = {Text("O'Brien\t\\"), Text("12.5"),
                                   Text(std::string("a\0b\r\n", 5))};
  EXPECT_EQ(Formatted(Format::kSql, cells, true, SqlDialect::kPostgres),
            "BEGIN;\nCREATE TABLE \"notes\" (\n  \"code\" TEXT,\n  \"amount\" NUMERIC(19,4),\n"
            "  \"note\" TEXT,\n  PRIMARY KEY (\"code\")\n);\n"
            "COPY \"notes\" (\"code\", \"amount\", \"note\") FROM stdin;\n"
            "O'Brien\\t\\\\\t12.5\tab\\r\\n\n\\.\n"
            "CREATE INDEX \"notes_key1\" ON \"notes\" (\"amount\", \"note\");\nCOMMIT;\n");
  // NULL is \N here and an empty text is nothing between the tab and the line end.
  EXPECT_EQ(Formatted(Format::kSql, {Text("x"), Null(), Text("")}, true, SqlDialect::kPostgres)
                    .find("x\t\\N\t\n\\.\n") != std::string::npos,
            true);
}

// SQLite: INSERTs of up to 500 rows each, in the one transaction.
TEST(TableFormat, SqliteSqlInsertsManyRowsAStatement) {
  FormatOptions o;
  o.format = Format::kSql;
  o.style = ValueStyle::kRaw;
  const std::string one =
      Formatted(o, {{Text("O'Brien"), Text("12.5"), Text(std::string("a\0b", 3))}});
  EXPECT_NE(one.find("\"amount\" NUMERIC,\n"), std::string::npos) << one;
  // The zero byte is spliced in with char(0), since SQLite stops reading a statement at the first
  // zero byte.
  EXPECT_NE(one.find("INSERT INTO \"notes\" (\"code\", \"amount\", \"note\") VALUES\n"
                     "('O''Brien', 12.5, 'a' || char(0) || 'b');\nCREATE INDEX"),
            std::string::npos)
      << one;
  // 1001 rows make statements of 500, 500 and 1, so the last one holds a single row.
  const std::vector<std::vector<Cell>> rows(1001, {Text("k"), Null(), Text("")});
  const std::string many = Formatted(o, rows);
  size_t inserts = 0;
  // The ++at steps past the match just counted; without it find would return the same position
  // forever.
  for (size_t at = 0; (at = many.find("INSERT INTO", at)) != std::string::npos; ++at) ++inserts;
  EXPECT_EQ(inserts, 3u);
  // Rows within a statement are parted by commas, and the row that fills it ends in a semicolon
  // before the next INSERT.
  EXPECT_NE(many.find("('k', NULL, ''),\n('k', NULL, '');\nINSERT"), std::string::npos);
  EXPECT_NE(many.find("('k', NULL, '');\nCREATE INDEX"), std::string::npos);
}

TEST(TableFormat, SchemaOnlyAndDataOnly) {
  FormatOptions o;
  o.format = Format::kSql;
  o.style = ValueStyle::kRaw;
  o.dialect = SqlDialect::kPostgres;
  const std::vector<std::vector<Cell>> rows = {{Text("k"), Text("1"), Text("n")}};
  o.sqlPart = SqlPart::kSchemaOnly;
  // The clause is expected on both the table and its index. The row passed in leaves no trace, and
  // there is no BEGIN or COMMIT.
  o.ifNotExists = true;
  EXPECT_EQ(
      Formatted(o, rows),
      "CREATE TABLE IF NOT EXISTS \"notes\" (\n  \"code\" TEXT,\n  \"amount\" NUMERIC(19,4),\n"
      "  \"note\" TEXT,\n  PRIMARY KEY (\"code\")\n);\n"
      "CREATE INDEX IF NOT EXISTS \"notes_key1\" ON \"notes\" (\"amount\", \"note\");\n");
  // ifNotExists is still set but changes nothing, as no table or index is created in this part.
  o.sqlPart = SqlPart::kDataOnly;
  EXPECT_EQ(Formatted(o, rows),
            "BEGIN;\nCOPY \"notes\" (\"code\", \"amount\", \"note\") FROM stdin;\nk\t1\tn\n\\.\n"
            "COMMIT;\n");
  o.utf8 = true;
  // rfind from position 0 can match only at the very start, so this checks that the encoding is
  // set before the transaction opens.
  EXPECT_EQ(Formatted(o, rows).rfind("SET client_encoding = 'UTF8';\nBEGIN;\n", 0), 0u);
}

TEST(Defaults, RawAndUtf8ForEveryFormatButTxt) {
  EXPECT_EQ(DefaultStyle(Format::kTxt), ValueStyle::kFormatted);
  EXPECT_FALSE(DefaultUtf8(Format::kTxt));
  for (const Format f :
       {Format::kCsv, Format::kTsv, Format::kJsonl, Format::kSql, Format::kSqlite}) {
    EXPECT_EQ(DefaultStyle(f), ValueStyle::kRaw);
    EXPECT_TRUE(DefaultUtf8(f));
  }
}

}  // namespace
}  // namespace hv::tool
