// The places hvtool export writes a data file's records to: a file of one
// of the text formats (written under a temporary name and put in place
// only when the file was exported completely, so an incomplete export never
// replaces an earlier file), standard output, or a table of an SQLite
// database (each table in a savepoint of the database's one transaction:
// a file that fails leaves no table behind).
#pragma once

#include <memory>
#include <string>

#include "platform/replacement_file.h"

#include "apps/hvtool/export/export_walk.h"
#include "apps/hvtool/export/table_format.h"

struct sqlite3;

namespace hv::tool {

// path "-": standard output, written as it comes.
std::unique_ptr<RecordSink> TextFileSink(const FormatOptions& options, const std::string& path);

// An SQLite database open for the export, in one transaction.
// A database that is not there yet is made under a temporary name beside
// it (platform/replacement_file.h) and put in its place at the commit: an
// export that fails or is stopped leaves neither a database nor a journal.
class SqliteDatabase {
 public:
  ~SqliteDatabase();
  // Opens (or makes) the database and begins the transaction.
  bool Open(const std::string& path, std::string& error);
  // Commits (and puts a new database in place); false when that failed.
  bool Commit(std::string& error);
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  bool inTransaction_ = false;
  // Declared last, so that a new database's file goes only after its
  // connection is closed.
  ReplacementFile fresh_;
};

// A table of the database; an existing table of the same name is replaced.
// utf8: character text converted from code page 437.
std::unique_ptr<RecordSink> SqliteTableSink(SqliteDatabase& database, bool utf8);

}  // namespace hv::tool
