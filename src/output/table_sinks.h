// The places hvtool export writes a data file's records to, as the export
// loop's sinks (output/record_sink.h) of the pieces table_pieces.h makes: a
// file of one of the text formats (output/text_sink.h: written under a
// temporary name and put in place only when the export stands, so an
// incomplete export never replaces an earlier file), standard output, or a
// table of an SQLite database (each table in a savepoint of the database's
// one transaction: a file that fails leaves no table behind).
//
// A fault's context is the whole line hvtool says about it ("cannot write
// out/METERS.CSV (error 70: permission denied)").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "output/record_sink.h"
#include "output/table_format.h"
#include "output/table_pieces.h"
#include "platform/replacement_file.h"

struct sqlite3;

namespace hv::output {

// What a text sink writes besides the records: the bytes before them and
// after them (TableFormat's start and end), and for SQLite's INSERTs the
// statement's start (TableFormat::insertStart()).
struct TextOutput {
  std::string path;  // "-": standard output, written as it comes
  PieceKind pieces = PieceKind::kText;
  std::string header;
  std::string trailer;
  std::string insertStart;
};

std::unique_ptr<RecordSink> TextFileSink(TextOutput output);

// "cannot write out/METERS.CSV (error 70: permission denied)": the file the
// user asked for (not its temporary name) and what the error number means.
std::string CannotWrite(const std::string& path, int error);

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

// A table of the database, of kCells pieces; an existing table of the same
// name is replaced. The table and the columns are kept by reference.
std::unique_ptr<RecordSink> SqliteTableSink(SqliteDatabase& database, const SqlTable& table,
                                            const std::vector<ExportColumn>& columns);

}  // namespace hv::output
