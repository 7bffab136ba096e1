// A definition as an SQL table: column names made usable as identifiers,
// column types by data type, key 0 the primary key when it holds every
// record under a value of its own, and an index for each other key (and
// for key 0 when it is not the primary key); the DDL for SQLite or
// PostgreSQL. A key is every segment of its key line, its columns in the
// segments' order (sql_keys.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dictionary/model.h"
#include "output/field_values.h"

namespace hv::output {

enum class SqlDialect : uint8_t { kSqlite, kPostgres };

// A key of the definition whose every segment covers whole fields.
struct SqlKey {
  int number = 0;
  std::vector<size_t> columns;  // indexes into SqlTable::columns, in the key's order
  // Its columns' values are never the same in two records: no duplicates,
  // no null segment, and each column the exact value of its field's bytes.
  bool unique = false;
};

struct SqlTable {
  std::string name;
  std::vector<std::string> columns;  // in field order
  std::vector<ColumnType> types;     // kText for every column when values are formatted
  std::vector<SqlKey> keys;
};

// A name as an identifier: lower case, every run of characters other than
// letters and digits one "_", "_" in front of a leading digit ("Meter No"
// gives meter_no); "_" alone for a name with nothing usable.
std::string SqlName(std::string_view name);

// The table of the slot's definition under tableName. typed: the columns
// take the types of their data types; otherwise every column is text (the
// values are the text file's, and a picture may show two keys alike, so no
// key is unique). A second column of the same name gets "_2" and so on.
// A key one of whose segments is not a run of whole fields gets no index.
// fileStat: the data file's statistics (create layout), when the table is
// for a file: a key is then unique only when the file's own key of that
// number covers the same bytes and holds every record once too, for a file
// may allow what its definition does not. originalNames: the columns are
// named by the fields' upper-cased names (AppendColumnName) instead of as
// identifiers.
SqlTable DescribeTable(const Model& model, int16_t slot, const std::vector<ExportColumn>& columns,
                       const std::string& tableName, bool typed, const std::string& fileStat = "",
                       bool originalNames = false);

// An identifier in double quotes.
std::string QuoteIdentifier(std::string_view name);

// The column type's name in the dialect; a type's data type letter
// decides between single and double for reals.
std::string SqlTypeName(ColumnType type, char dataType, SqlDialect dialect);

// CREATE TABLE with key 0 as the primary key when it is unique (a plain
// table otherwise), ending in ";\n". ifNotExists: leaves an existing
// table of the name as it is.
std::string CreateTableSql(const SqlTable& table, const std::vector<ExportColumn>& columns,
                           SqlDialect dialect, bool ifNotExists = false);

// CREATE INDEX for every key but a primary key 0, one statement a line.
std::string CreateIndexesSql(const SqlTable& table, bool ifNotExists = false);

// A text as an SQL string literal: quotes doubled; for PostgreSQL without
// NUL bytes, which its text cannot hold; for SQLite a run of NUL bytes
// joined to the quoted text around it as char(0, ...) (a NUL inside SQL
// text ends the statement for SQLite's reader): 'a' || char(0) || 'b'.
void AppendSqlString(std::string_view text, SqlDialect dialect, std::string& out);

}  // namespace hv::output
