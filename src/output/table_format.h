// The text formats of hvtool export: how the header (or the table's
// creation) and each record become bytes.
//
//   txt    the export's own text file, byte for byte: its lines are the
//          ones records/record_line.h makes for hvexport (RecordSource),
//          each followed by CR LF; with --encoding utf-8 the whole line
//          converted from code page 437. Its values are always formatted.
//   csv    RFC 4180: comma, CR LF, a value quoted when it holds a comma, a
//          quote, CR or LF (quotes doubled), a header of the names. NULL is
//          the null text unquoted; where a value may be NULL, an empty
//          text (and one equal to the null text) is quoted, as PostgreSQL's
//          CSV has it.
//   tsv    tabs between the values, LF; tab, CR, LF and backslash in a value
//          written \t \r \n \\; NULL the null text.
//   jsonl  one JSON object a record (keys the names), always UTF-8.
//   sql    CREATE TABLE, the data, the indexes, in one transaction: for
//          PostgreSQL one COPY ... FROM stdin block (as pg_dump writes
//          it), for SQLite INSERTs of many rows each.
// Apart from txt, a record's line is made of the cells of its columns: a
// number's text has no justifying blanks and a character value keeps its
// line breaks. The names of the columns are the table's (SQL names, or the
// fields' own with --names original) in every format but txt.
#pragma once

#include <string>
#include <vector>

#include "output/field_values.h"
#include "output/record_source.h"
#include "output/sql_schema.h"

namespace hv::output {

// kPostgres: straight into a PostgreSQL server (database_target.h).
enum class Format : uint8_t { kTxt, kCsv, kTsv, kJsonl, kSql, kSqlite, kPostgres };

// Which part of the SQL a sql file holds.
enum class SqlPart : uint8_t { kAll, kSchemaOnly, kDataOnly };

struct FormatOptions {
  Format format = Format::kTxt;
  ValueStyle style = ValueStyle::kFormatted;
  bool utf8 = false;  // character text converted from code page 437
  SqlDialect dialect = SqlDialect::kSqlite;
  bool dates = true;           // dates as dates (date_values.h); false: numbers
  bool originalNames = false;  // the fields' names instead of SQL names
  bool bom = false;            // csv, tsv in UTF-8: a byte order mark first
  bool blankAsNull = false;    // a blank character value is NULL
  std::string nullText;        // csv, tsv: how NULL is written
  SqlPart sqlPart = SqlPart::kAll;
  bool ifNotExists = false;  // sql: CREATE ... IF NOT EXISTS
};

// The format's defaults: formatted values and code page 437 for txt (the
// suite's own text file), raw values and UTF-8 for every other.
ValueStyle DefaultStyle(Format format);
bool DefaultUtf8(Format format);

// A CSV value: quoted when it holds a comma, a quote, CR or LF, or when
// quote is set (a value that would otherwise read as NULL).
void AppendCsvField(std::string_view text, std::string& out, bool quote = false);

// A value with tab, CR, LF and backslash written \t \r \n \\: TSV, and
// PostgreSQL's COPY text (which cannot hold NUL bytes: dropNul).
void AppendBackslashEscaped(std::string_view text, std::string& out, bool dropNul = false);

// A JSON string of UTF-8 text: quote, backslash and control codes escaped.
void AppendJsonString(std::string_view text, std::string& out);

// The file-name extension of a format's output ("txt", "csv"...).
const char* FormatExtension(Format format);

// SQLite's INSERTs take this many rows each.
inline constexpr size_t kRowsPerInsert = 500;

class TableFormat {
 public:
  // The lines of the records `source` stands on; it is kept by reference.
  TableFormat(const FormatOptions& options, RecordSource& source, const SqlTable& table);

  // The header line, or the transaction's start and CREATE TABLE.
  void AppendStart(std::string& out);
  // The line of the source's current record. Allocates nothing once out
  // and the scratch text have grown.
  void AppendRecord(std::string& out);
  // A record's line from its cells (one per column), for every format but
  // txt (whose lines only the source makes).
  void AppendCells(const std::vector<Cell>& cells, std::string& out);
  // The indexes and the commit (sql); nothing for the other formats.
  void AppendEnd(std::string& out);

  // For a format run side by side on jobs: a SQLite INSERT's row is its
  // values alone (no parentheses), and whoever puts the rows in order
  // writes them as SqlRows does, in statements of kRowsPerInsert rows.
  void RowsAlone() { rowsAlone_ = true; }

  // What a row of the sql format is made of, for SqlRows.
  const std::string& insertStart() const { return insertStart_; }

 private:
  void AppendText(std::string_view text, std::string& out) const;  // bytes or UTF-8
  // The text of a non-NULL cell in the output's encoding, without the
  // justifying blanks; may point into scratch_.
  std::string_view CellText(const Cell& cell);
  void AppendDelimited(const std::vector<Cell>& cells, std::string& out);
  void AppendJson(const std::vector<Cell>& cells, std::string& out);
  // table_format_sql.cpp
  void AppendSqlStart(std::string& out);
  void AppendSqlRow(const std::vector<Cell>& cells, std::string& out);
  void AppendSqlEnd(std::string& out);

  FormatOptions options_;
  RecordSource& source_;
  const std::vector<ExportColumn>& columns_;
  const SqlTable& table_;
  bool mayBeNull_ = false;         // a value may be NULL (raw, or blanks as NULL)
  std::vector<std::string> keys_;  // jsonl: "name": of each column
  std::string insertStart_;        // sql: INSERT INTO ... VALUES or COPY ... FROM stdin
  size_t rowsInStatement_ = 0;     // sqlite: rows of the INSERT being written
  bool rowsAlone_ = false;
  std::string scratch_;
};

// The rows of a SQLite INSERT put in order: each row's values (TableFormat
// after RowsAlone) in its statement.
class SqlRows {
 public:
  // insertStart: "INSERT INTO ... VALUES\n(" (TableFormat::insertStart()).
  explicit SqlRows(std::string insertStart) : insertStart_(std::move(insertStart)) {}
  void Append(std::string_view values, std::string& out);
  // The end of the last statement, before the format's end.
  void AppendEnd(std::string& out);

 private:
  std::string insertStart_;
  size_t rows_ = 0;
};

}  // namespace hv::output
