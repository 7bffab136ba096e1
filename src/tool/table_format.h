// The text formats of hvtool export: how the header (or the table's
// creation) and each record's values become bytes.
//
//   txt    the export's own text file, byte for byte: upper-cased names and
//          values each followed by a tab, CR LF; character text with CR and
//          LF made blanks and its outer blanks removed, numbers as their
//          pictures give them, leading blanks included.
//   csv    RFC 4180: comma, CR LF, a value quoted when it holds a comma, a
//          quote, CR or LF (quotes doubled), a header of the names.
//   tsv    tabs between the values, LF; tab, CR, LF and backslash in a value
//          written \t \r \n \\.
//   jsonl  one JSON object a record (keys the names), always UTF-8.
//   sql    CREATE TABLE, one INSERT a record, the indexes, in one
//          transaction, for SQLite or PostgreSQL.
// Apart from txt, a number's text has no justifying blanks and a
// character value keeps its line breaks.
#pragma once

#include <string>
#include <vector>

#include "tool/field_values.h"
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
  TableFormat(const FormatOptions& options, const std::vector<ExportColumn>& columns,
              const SqlTable& table);

  // The header line, or the transaction's start and CREATE TABLE.
  void AppendStart(std::string& out) const;
  // One record's line from its cells (one per column). Allocates nothing
  // once out and the scratch text have grown.
  void AppendRecord(const std::vector<Cell>& cells, std::string& out);
  // The indexes and the commit (sql); nothing for the other formats.
  void AppendEnd(std::string& out) const;

 private:
  void AppendText(std::string_view text, std::string& out) const;  // bytes or UTF-8

  FormatOptions options_;
  const std::vector<ExportColumn>& columns_;
  const SqlTable& table_;
  std::string insertStart_;  // sql: INSERT INTO ... VALUES (
  std::string scratch_;
};

}  // namespace hv::tool
