// The text formats of hvtool export: how the header (or the table's
// creation) and each record become bytes.
//
//   txt    the export's own text file, byte for byte: its lines are the
//          ones records/record_line.h makes for hvexport (RecordSource),
//          each followed by CR LF; with --encoding utf-8 the whole line
//          converted from code page 437. Its values are always formatted.
//   csv    RFC 4180: comma, CR LF, a value quoted when it holds a comma, a
//          quote, CR or LF (quotes doubled), a header of the names.
//   tsv    tabs between the values, LF; tab, CR, LF and backslash in a value
//          written \t \r \n \\.
//   jsonl  one JSON object a record (keys the names), always UTF-8.
//   sql    CREATE TABLE, one INSERT a record, the indexes, in one
//          transaction, for SQLite or PostgreSQL.
// Apart from txt, a record's line is made of the cells of its columns: a
// number's text has no justifying blanks and a character value keeps its
// line breaks.
#pragma once

#include <string>
#include <vector>

#include "tool/field_values.h"
#include "tool/record_source.h"
#include "tool/sql_schema.h"

namespace hv::tool {

enum class Format : uint8_t { kTxt, kCsv, kTsv, kJsonl, kSql, kSqlite };

struct FormatOptions {
  Format format = Format::kTxt;
  ValueStyle style = ValueStyle::kFormatted;
  bool utf8 = false;  // character text converted from code page 437
  SqlDialect dialect = SqlDialect::kSqlite;
};

// The format's defaults: raw values and UTF-8 for jsonl, sql and sqlite;
// formatted values and code page 437 for txt, csv and tsv.
ValueStyle DefaultStyle(Format format);
bool DefaultUtf8(Format format);

// The file-name extension of a format's output ("txt", "csv"...).
const char* FormatExtension(Format format);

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
  void AppendEnd(std::string& out) const;

 private:
  void AppendText(std::string_view text, std::string& out) const;  // bytes or UTF-8

  FormatOptions options_;
  RecordSource& source_;
  const std::vector<ExportColumn>& columns_;
  const SqlTable& table_;
  std::string insertStart_;  // sql: INSERT INTO ... VALUES (
  std::string scratch_;
};

}  // namespace hv::tool
