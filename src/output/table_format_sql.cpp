// The sql format of hvtool export: the table's creation, its data and its
// indexes. PostgreSQL takes the data as one COPY ... FROM stdin block in
// its text form (pg_dump's way, many times faster to load than a statement
// a row); SQLite as INSERTs of kRowsPerInsert rows each. --schema-only
// leaves out the data, --data-only the creation and the indexes.
#include "output/table_format.h"

namespace hv::output {
namespace {

std::string ColumnList(const SqlTable& table) {
  std::string list = "(";
  for (size_t k = 0; k < table.columns.size(); ++k)
    list += (k ? ", " : "") + QuoteIdentifier(table.columns[k]);
  return list + ")";
}

}  // namespace

void TableFormat::AppendSqlStart(std::string& out) {
  const bool postgres = options_.dialect == SqlDialect::kPostgres;
  const std::string table = QuoteIdentifier(table_.name);
  insertStart_ = postgres ? "COPY " + table + " " + ColumnList(table_) + " FROM stdin;\n"
                          : "INSERT INTO " + table + " " + ColumnList(table_) + " VALUES\n(";
  rowsInStatement_ = 0;
  if (postgres && options_.utf8) out += "SET client_encoding = 'UTF8';\n";
  if (options_.sqlPart != SqlPart::kSchemaOnly) out += "BEGIN;\n";
  if (options_.sqlPart != SqlPart::kDataOnly)
    out += CreateTableSql(table_, columns_, options_.dialect, options_.ifNotExists);
  if (postgres && options_.sqlPart != SqlPart::kSchemaOnly) out += insertStart_;
}

void TableFormat::AppendSqlRow(const std::vector<Cell>& cells, std::string& out) {
  if (options_.sqlPart == SqlPart::kSchemaOnly) return;
  const bool postgres = options_.dialect == SqlDialect::kPostgres;
  const bool raw = options_.style == ValueStyle::kRaw;
  if (!postgres && !rowsAlone_) {
    out += rowsInStatement_ == 0 ? std::string_view(insertStart_) : std::string_view(",\n(");
  }
  for (size_t k = 0; k < columns_.size(); ++k) {
    const ExportColumn& column = columns_[k];
    const Cell& cell = cells[k];
    if (k > 0) out += postgres ? "\t" : ", ";
    if (cell.null) {
      out += postgres ? "\\N" : "NULL";
    } else if (postgres) {
      AppendBackslashEscaped(CellText(cell), out, true);
    } else if (column.numeric && raw && column.date.kind == DateKind::kNone) {
      out.append(TrimBlanks(cell.text));
    } else {
      AppendSqlString(CellText(cell), options_.dialect, out);
    }
  }
  if (postgres) {
    out.push_back('\n');
    return;
  }
  if (rowsAlone_) return;
  out.push_back(')');
  if (++rowsInStatement_ == kRowsPerInsert) {
    out += ";\n";
    rowsInStatement_ = 0;
  }
}

void TableFormat::AppendSqlEnd(std::string& out) {
  const bool postgres = options_.dialect == SqlDialect::kPostgres;
  if (options_.sqlPart != SqlPart::kSchemaOnly) {
    if (postgres) out += "\\.\n";
    if (!postgres && rowsInStatement_ > 0) out += ";\n";
    rowsInStatement_ = 0;
  }
  if (options_.sqlPart != SqlPart::kDataOnly) out += CreateIndexesSql(table_, options_.ifNotExists);
  if (options_.sqlPart != SqlPart::kSchemaOnly) out += "COMMIT;\n";
}

void SqlRows::Append(std::string_view values, std::string& out) {
  out += rows_ == 0 ? std::string_view(insertStart_) : std::string_view(",\n(");
  out += values;
  out.push_back(')');
  if (++rows_ == kRowsPerInsert) {
    out += ";\n";
    rows_ = 0;
  }
}

void SqlRows::AppendEnd(std::string& out) {
  if (rows_ > 0) out += ";\n";
  rows_ = 0;
}

}  // namespace hv::output
