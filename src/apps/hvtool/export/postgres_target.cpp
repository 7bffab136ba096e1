/*
 * Loads tables into PostgreSQL with COPY. PostgresTarget::Prepare settles the schema first, and
 * the sinks made by TableSink take it from there. Each PostgresSink then opens its own connection
 * and does everything in one transaction: Open makes or checks the table and starts the COPY,
 * Write buffers and sends rows, Commit ends the COPY, builds the indexes and commits. Any failure
 * goes through Failed to Discard, which rolls back and closes.
 */
#include "apps/hvtool/export/postgres_target.h"

#include "apps/hvtool/export/output_names.h"
#include "apps/hvtool/export/postgres_connection.h"
#include "output/sql_schema.h"

namespace hv::tool {
namespace {

// Rows are gathered to at least 262,144 bytes before a send, which saves a libpq call for every
// small piece.
constexpr size_t kSendAt = 1 << 18;

// A column type as PostgreSQL's format_type names it.
std::string CatalogTypeName(ColumnType type, char dataType) {
  // The catalog spells types in lower case and in full, so "TIMESTAMP" must become "timestamp
  // without time zone" to compare equal in SameColumns.
  std::string name = SqlTypeName(type, dataType, SqlDialect::kPostgres);
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (name == "timestamp" || name == "time") name += " without time zone";
  return name;
}

class PostgresSink : public output::RecordSink {
 public:
  // The table and columns are kept as pointers and must outlive the sink; the request and options
  // are copied.
  PostgresSink(const DatabaseRequest& request, std::string schema, const FormatOptions& options,
               const SqlTable& table, const std::vector<ExportColumn>& columns)
      : request_(request),
        schema_(std::move(schema)),
        options_(options),
        table_(&table),
        columns_(&columns) {}
  // A sink destroyed before its Commit leaves no rows behind; after a Commit the connection is
  // closed and Discard returns at once.
  ~PostgresSink() override { Discard(); }

  output::OutputFault Open() override {
    std::string error;
    // BEGIN comes before MakeTable, so a TRUNCATE or DROP TABLE of the old table is undone too
    // when the load fails later.
    const bool ok = db_.Connect(request_.connection, error) && Begin(error) && MakeTable(error) &&
                    db_.CopyIn("COPY " + Qualified() + " " + ColumnList() + " FROM STDIN", error);
    if (!ok) return Failed(error);
    buffer_.clear();
    return {};
  }

  // The pieces are COPY's rows (RowOptions).
  output::OutputFault Write(std::string_view pieces, int64_t) override {
    buffer_ += pieces;
    if (buffer_.size() < kSendAt) return {};
    std::string error;
    const bool sent = db_.CopyData(buffer_, error);
    buffer_.clear();
    return sent ? output::OutputFault{} : Failed(error);
  }

  output::OutputFault Commit() override {
    std::string error;
    // The last rows, short of kSendAt, are still in the buffer. Indexes come after the COPY has
    // ended, since the connection takes no other statement during it, and only for a table made
    // here.
    const bool ok = (buffer_.empty() || db_.CopyData(buffer_, error)) && db_.CopyEnd(error) &&
                    (!created_ || db_.Exec(CreateIndexesSql(*table_), error));
    if (!ok) return Failed(error);
    if (!db_.Exec("COMMIT", error)) {
      // The server may have committed before the connection went: only it
      // can say.
      if (!db_.connected())
        error += " (during the commit: whether the table was committed is not known)";
      return Failed(error);
    }
    db_.Close();
    return {};
  }

  void Discard() noexcept override {
    if (!db_.open()) return;
    // The COPY must end first, or the server would not take the ROLLBACK. On a lost connection
    // both fail unnoticed, and the server itself drops the uncommitted transaction.
    db_.CopyAbort();
    std::string ignored;
    db_.Exec("ROLLBACK", ignored);
    db_.Close();
  }

 private:
  output::OutputFault Failed(const std::string& error) {
    Discard();
    return output::OutputFault{1,
                               "table " + schema_ + "." + table_->name + " not loaded: " + error};
  }

  std::string Qualified() const {
    return QuoteIdentifier(schema_) + "." + QuoteIdentifier(table_->name);
  }

  // Naming the columns ties the values of each row to them in the definition's order, as in ("a",
  // "b").
  std::string ColumnList() const {
    std::string list = "(";
    for (size_t k = 0; k < table_->columns.size(); ++k)
      list += (k ? ", " : "") + QuoteIdentifier(table_->columns[k]);
    return list + ")";
  }

  bool Begin(std::string& error) {
    std::vector<std::vector<std::string>> rows;
    // The true limits search_path to this transaction. It lets statements that name the table
    // without a schema, such as CREATE INDEX, reach the right one. The schema is quoted because
    // search_path is parsed as a list of identifiers.
    return db_.Exec("BEGIN", error) &&
           db_.Query("SELECT set_config('search_path', $1, true)", {QuoteIdentifier(schema_)}, rows,
                     error) &&
           (!options_.utf8 || db_.Exec("SET LOCAL client_encoding = 'UTF8'", error));
  }

  // The table's columns as the catalog has them, none when it is missing.
  bool ExistingColumns(std::vector<std::vector<std::string>>& rows, bool& exists,
                       std::string& error) {
    std::vector<std::vector<std::string>> found;
    // to_regclass gives NULL for a missing table, where a cast to regclass would raise an error
    // and spoil the transaction.
    if (!db_.Query("SELECT to_regclass($1) IS NOT NULL", {Qualified()}, found, error)) return false;
    exists = !found.empty() && found[0][0] == "t";
    return !exists ||
           db_.Query(
               "SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
               "WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT "
               "a.attisdropped ORDER BY a.attnum",
               {Qualified()}, rows, error);
  }

  bool SameColumns(const std::vector<std::vector<std::string>>& rows) const {
    // Equal counts are needed before the loop, which indexes the table's names, types and columns
    // by the same k.
    if (rows.size() != table_->columns.size()) return false;
    for (size_t k = 0; k < rows.size(); ++k)
      if (rows[k][0] != table_->columns[k] ||
          rows[k][1] != CatalogTypeName(table_->types[k], (*columns_)[k].dataType))
        return false;
    return true;
  }

  bool MakeTable(std::string& error) {
    std::vector<std::vector<std::string>> rows;
    bool exists = false;
    if (!ExistingColumns(rows, exists, error)) return false;
    // A matching table keeps its own indexes: created_ stays false, so Commit adds none. Without
    // replace the rows are appended.
    if (exists && SameColumns(rows))
      return !request_.replace || db_.Exec("TRUNCATE " + Qualified(), error);
    if (exists && !request_.replace) {
      error = "it exists with other columns than the definition's (--replace replaces it)";
      return false;
    }
    // Without CASCADE the server refuses the drop when other objects, such as a view, depend on
    // the table, and the load fails with the old table in place.
    if (exists && !db_.Exec("DROP TABLE " + Qualified(), error)) return false;
    created_ = true;
    return db_.Exec(CreateTableSql(*table_, *columns_, SqlDialect::kPostgres), error);
  }

  DatabaseRequest request_;
  std::string schema_;
  FormatOptions options_;
  PgConnection db_;
  const SqlTable* table_ = nullptr;
  const std::vector<ExportColumn>* columns_ = nullptr;
  std::string buffer_;
  bool created_ = false;
};

class PostgresTarget : public DatabaseTarget {
 public:
  explicit PostgresTarget(DatabaseRequest request) : request_(std::move(request)) {}

  // Uses a connection of its own outside any transaction block, so a schema made here stays even
  // if every table load fails later. It must succeed before TableSink, which passes schema_ on.
  bool Prepare(std::string& error) override {
    PgConnection db;
    std::vector<std::vector<std::string>> rows;
    if (!db.Connect(request_.connection, error)) return false;
    if (!request_.schema.empty() &&
        !db.Exec("CREATE SCHEMA IF NOT EXISTS " + QuoteIdentifier(request_.schema), error)) {
      error = "cannot make the schema " + request_.schema + ": " + error;
      return false;
    }
    if (request_.schema.empty()) {
      if (!db.Query("SELECT current_schema()", {}, rows, error)) return false;
      // current_schema() is NULL when the search path names no existing schema, and Query returns
      // NULL as an empty text.
      if (rows.empty() || rows[0][0].empty()) {
        error = "the connection has no current schema (--schema names one)";
        return false;
      }
      schema_ = rows[0][0];
    } else {
      schema_ = request_.schema;
    }
    name_ = db.Describe() + ", schema " + schema_;
    return true;
  }

  std::string Name() const override { return name_; }
  std::string TableName(const std::string& table) const override { return schema_ + "." + table; }

  FormatOptions RowOptions(const FormatOptions& options) const override {
    // The caller's other options are kept. The format is forced to data-only PostgreSQL rows,
    // because MakeTable and Commit issue the table and index statements themselves.
    FormatOptions rows = options;
    rows.format = Format::kSql;
    rows.dialect = SqlDialect::kPostgres;
    rows.sqlPart = SqlPart::kDataOnly;
    return rows;
  }

  std::unique_ptr<output::RecordSink> TableSink(const FormatOptions& options, const SqlTable& table,
                                                const std::vector<ExportColumn>& columns) override {
    return std::make_unique<PostgresSink>(request_, schema_, RowOptions(options), table, columns);
  }

 private:
  DatabaseRequest request_;
  std::string schema_;
  std::string name_;
};

}  // namespace

std::unique_ptr<DatabaseTarget> OpenPostgres(const DatabaseRequest& request) {
  // Nothing connects yet; the first connection is made in Prepare.
  return std::make_unique<PostgresTarget>(request);
}

}  // namespace hv::tool
