// A database that takes hvtool export's tables straight from the walk
// (--format postgres), without files in between. Each data file's table
// is loaded by a sink of its own, on a connection of its own, in one
// transaction: the table is loaded whole or not at all.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <vector>

#include "apps/hvtool/export/output_names.h"
#include "output/record_sink.h"
#include "output/sql_schema.h"
#include "output/table_format.h"

namespace hv::tool {

struct DatabaseRequest {
  std::string connection;  // a URL or key-value connection string; empty: the defaults
  std::string schema;      // empty: the connection's current schema
  bool replace = false;    // a table of the name is replaced, not appended to
};

class DatabaseTarget {
 public:
  virtual ~DatabaseTarget() = default;
  // Before any table: the connection tried and the schema made when it is
  // missing. False with error set (no password in it).
  virtual bool Prepare(std::string& error) = 0;
  // Where the tables go, for messages ("database suite as hv on
  // /tmp/pg, schema public"); never the password.
  virtual std::string Name() const = 0;
  // The qualified name of a table ("public.invoice"), for messages.
  virtual std::string TableName(const std::string& table) const = 0;
  // The format of the rows a table's sink takes (table_pieces.h).
  virtual FormatOptions RowOptions(const FormatOptions& options) const = 0;
  // The sink of one data file's table, of rows in RowOptions(options); the
  // table and the columns are kept by reference.
  virtual std::unique_ptr<output::RecordSink> TableSink(
      const FormatOptions& options, const SqlTable& table,
      const std::vector<ExportColumn>& columns) = 0;
};

using DatabaseOpener = std::function<std::unique_ptr<DatabaseTarget>(const DatabaseRequest&)>;

}  // namespace hv::tool
