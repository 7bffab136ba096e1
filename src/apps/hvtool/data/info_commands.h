// hvtool's look at a suite's definitions and data files: tables (the
// definitions of a dictionary), count (the records of data files) and schema
// (the SQL DDL of definitions). Each returns its exit code (0 done, 1
// failed) and writes what went wrong to err.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "apps/hvtool/export/output_names.h"
#include "output/sql_schema.h"

namespace hv::tool {

// The names of the definitions in a dictionary, in their order; false when
// it cannot be read or holds none.
bool DefinitionNames(const std::string& dictionary, std::vector<std::string>& names,
                     std::string& error);

// A line per definition: name, record length, fields, keys.
int RunTables(const std::string& dictionary, const std::string& passthru, std::ostream& out,
              std::ostream& err);

// The records of each file (its name before the number when there are
// several).
int RunCount(const std::vector<std::string>& files, std::ostream& out, std::ostream& err);

// CREATE TABLE and CREATE INDEX of the named definitions (all when none is
// named), typed as hvtool export's raw values are.
struct SchemaOptions {
  SqlDialect dialect = SqlDialect::kSqlite;
  bool dates = true;           // dates as date columns (date_values.h)
  bool originalNames = false;  // columns named as the fields
  bool ifNotExists = false;    // CREATE ... IF NOT EXISTS
};

// Each definition's fields and keys, as a table or as one JSON document
// ({"definitions": [...]}).
int RunDescribe(const std::string& dictionary, const std::vector<std::string>& names, bool json,
                const std::string& passthru, std::ostream& out, std::ostream& err);

int RunSchema(const std::string& dictionary, const std::vector<std::string>& names,
              const SchemaOptions& options, const std::string& passthru, std::ostream& out,
              std::ostream& err);

}  // namespace hv::tool
