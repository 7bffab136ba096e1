/*
 * Turns exported records into a text file, standard output or an SQLite table behind one
 * interface: Start, Record for each record, then Finish, with Abandon undoing an output that was
 * not finished. Text gathers in a buffer and goes in large blocks to a temporary file, renamed
 * over the requested one at the end. A table is filled inside a savepoint of the transaction
 * SqliteDatabase holds, so its sink must be destroyed before that connection is closed. Both
 * sinks' destructors call Abandon, which does nothing after a successful Finish.
 */
#include "apps/hvtool/export/export_sinks.h"

#include <sqlite3.h>

#include <cstdio>

#include "platform/channels.h"
#include "platform/errors.h"
#include "platform/file_system.h"

namespace hv::tool {
namespace {

constexpr int kOutputChannel = 1;

// "cannot write out/METERS.CSV (error 70: permission denied)": the file the
// user asked for (not its temporary name) and what the error number means.
std::string CannotWrite(const std::string& path, int error) {
  std::string text = "cannot write " + path + " (error " + std::to_string(error);
  switch (error) {
    case err::kDiskFull:
      text += ": disk full";
      break;
    case err::kPermissionDenied:
      text += ": permission denied";
      break;
    case err::kPathNotFound:
      text += ": path not found";
      break;
    default:
      break;
  }
  return text + ")";
}
// Record writes once the buffer holds 262,144 bytes (1 << 18) or more; the record that crosses the
// mark goes out whole.
constexpr size_t kFlushAt = 1 << 18;

class TextSink : public RecordSink {
 public:
  TextSink(const FormatOptions& options, std::string path)
      : options_(options), path_(std::move(path)) {}
  ~TextSink() override { Abandon(); }

  bool Start(RecordSource& source, const SqlTable& table, std::string& error) override {
    format_ = std::make_unique<TableFormat>(options_, source, table);
    if (path_ != "-") {
      Replacement made;
      const int failed = channels_.OpenReplacement(kOutputChannel, path_, true, made);
      if (failed != 0) {
        error = made.fault.empty() ? CannotWrite(path_, failed)
                                   : "cannot write " + path_ + " (it is " + made.fault + ")";
        return false;
      }
      // A non-empty temporary_ marks an unfinished file for Abandon to remove; for standard output
      // it stays empty, and bytes already written stay written.
      temporary_ = made.temporary;
    }
    buffer_.clear();
    format_->AppendStart(buffer_);
    return Flush(error);
  }

  bool Record(RecordSource&, std::string& error) override {
    format_->AppendRecord(buffer_);
    return buffer_.size() < kFlushAt || Flush(error);
  }

  bool Finish(std::string& error) override {
    format_->AppendEnd(buffer_);
    if (!Flush(error)) return false;
    // fwrite may only have filled stdio's buffer, so a write error can first show at this flush.
    if (path_ == "-")
      return std::fflush(stdout) == 0 || Failed("cannot write standard output", error);
    const int closed = channels_.Close(kOutputChannel);
    if (closed != 0) return Failed(CannotWrite(path_, closed), error);
    // Renaming comes after the close, so an error in closing leaves an earlier file at path_
    // untouched.
    const int renamed = files_.Rename(temporary_, path_);
    if (renamed != 0) return Failed(CannotWrite(path_, renamed), error);
    temporary_.clear();
    return true;
  }

  void Abandon() override {
    if (temporary_.empty()) return;
    channels_.Close(kOutputChannel);
    files_.Remove(temporary_);
    temporary_.clear();
  }

 private:
  bool Failed(const std::string& why, std::string& error) {
    error = why;
    Abandon();
    return false;
  }

  bool Flush(std::string& error) {
    if (buffer_.empty()) return true;
    if (path_ == "-") {
      const bool ok = std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) == buffer_.size();
      buffer_.clear();
      return ok || Failed("cannot write standard output", error);
    }
    const int failed = channels_.Write(kOutputChannel, buffer_);
    // Cleared even when the write failed, so a later flush does not send the same block again.
    buffer_.clear();
    return failed == 0 || Failed(CannotWrite(path_, failed), error);
  }

  FormatOptions options_;
  std::string path_;
  std::string temporary_;
  // channels_ is built from files_, so files_ has to stay declared before it.
  PosixFileSystem files_;
  Channels channels_{files_};
  std::unique_ptr<TableFormat> format_;
  std::string buffer_;
};

// sqlite3_open_v2 leaves a null handle when it cannot allocate one, hence the fixed text.
std::string SqliteError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Runs one or more statements separated by semicolons, up to the first that fails; error changes
// only on failure. SQLite allocates message, so it is freed here once copied.
bool Exec(sqlite3* db, const std::string& sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : SqliteError(db);
  sqlite3_free(message);
  return false;
}

class SqliteSink : public RecordSink {
 public:
  SqliteSink(SqliteDatabase& database, bool utf8) : db_(database.handle()), utf8_(utf8) {}
  ~SqliteSink() override {
    Abandon();
    sqlite3_finalize(insert_);
  }

  bool Start(RecordSource& source, const SqlTable& table, std::string& error) override {
    table_ = table;
    const std::vector<ExportColumn>& columns = source.columns();
    // Only the address is kept, so the columns must live as long as records are being inserted.
    columns_ = &columns;
    if (!Exec(db_, "SAVEPOINT hv_table", error)) return false;
    // Set before the old table is dropped: if a later statement fails, Abandon rolls back and that
    // table returns.
    open_ = true;
    std::string sql = "DROP TABLE IF EXISTS " + QuoteIdentifier(table.name) + ";\n" +
                      CreateTableSql(table, columns, SqlDialect::kSqlite);
    if (!Exec(db_, sql, error)) return false;
    std::string insert = "INSERT INTO " + QuoteIdentifier(table.name) + " VALUES (";
    // Three columns give "VALUES (?, ?, ?)". Preparing has to follow the creation of the table,
    // because SQLite looks the table up while preparing.
    for (size_t k = 0; k < columns.size(); ++k) insert += k ? ", ?" : "?";
    insert += ")";
    if (sqlite3_prepare_v2(db_, insert.c_str(), -1, &insert_, nullptr) != SQLITE_OK) {
      error = SqliteError(db_);
      return false;
    }
    return true;
  }

  bool Record(RecordSource& source, std::string& error) override {
    const std::vector<Cell>& cells = source.Cells();
    for (size_t k = 0; k < cells.size(); ++k) {
      const Cell& cell = cells[k];
      const int index = static_cast<int>(k) + 1;
      if (cell.null) {
        // Bindings survive sqlite3_reset, so without this the previous record's value would be
        // inserted again.
        sqlite3_bind_null(insert_, index);
        continue;
      }
      // The column's affinity makes numbers of the numeric texts.
      const std::string_view text = TrimBlanks(cell.text);
      if (!(*columns_)[k].numeric && utf8_) {
        scratch_.clear();
        AppendCp437AsUtf8(text, scratch_);
        // SQLITE_TRANSIENT makes SQLite copy the bytes now; the next text cell refills scratch_
        // before the statement runs.
        sqlite3_bind_text(insert_, index, scratch_.data(), static_cast<int>(scratch_.size()),
                          SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_text(insert_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
      }
    }
    const int rc = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    if (rc != SQLITE_DONE) {
      error = "cannot insert into table " + table_.name + ": " + SqliteError(db_);
      return false;
    }
    return true;
  }

  bool Finish(std::string& error) override {
    // open_ stays true if either statement fails, so Abandon can still undo the table. The release
    // only merges it into the outer transaction; Commit makes it lasting.
    if (!Exec(db_, CreateIndexesSql(table_), error)) return false;
    if (!Exec(db_, "RELEASE hv_table", error)) return false;
    open_ = false;
    return true;
  }

  void Abandon() override {
    if (!open_) return;
    std::string ignored;
    // ROLLBACK TO undoes the changes but keeps the savepoint on SQLite's stack; RELEASE takes it
    // off.
    Exec(db_, "ROLLBACK TO hv_table; RELEASE hv_table", ignored);
    open_ = false;
  }

 private:
  sqlite3* db_;
  bool utf8_;
  sqlite3_stmt* insert_ = nullptr;
  SqlTable table_;
  const std::vector<ExportColumn>* columns_ = nullptr;
  bool open_ = false;
  std::string scratch_;
};

}  // namespace

std::unique_ptr<RecordSink> TextFileSink(const FormatOptions& options, const std::string& path) {
  return std::make_unique<TextSink>(options, path);
}

SqliteDatabase::~SqliteDatabase() {
  if (db_ == nullptr) return;
  if (inTransaction_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db_);
}

bool SqliteDatabase::Open(const std::string& path, std::string& error) {
  std::string file = path;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (!StatusOfHostFile(path).exists) {
    if (const int failed = fresh_.Create(path); failed != 0) {
      error = CannotWrite(path, failed);
      return false;
    }
    file = fresh_.path();
    // The file was just created under its temporary name, so a symbolic link found there makes the
    // open fail.
    flags |= SQLITE_OPEN_NOFOLLOW;
  }
  if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    error = "cannot open the database " + path + ": " + SqliteError(db_);
    return false;
  }
  // IMMEDIATE takes the write lock now, so a database locked by another writer fails here and not
  // at the first table.
  if (!Exec(db_, "BEGIN IMMEDIATE", error)) {
    error = "cannot begin a transaction in " + path + ": " + error;
    return false;
  }
  inTransaction_ = true;
  return true;
}

bool SqliteDatabase::Commit(std::string& error) {
  if (!Exec(db_, "COMMIT", error)) return false;
  inTransaction_ = false;
  if (fresh_.path().empty()) return true;
  // A new database is closed before it is put in place. Sinks must be gone by then, since
  // sqlite3_close refuses while a prepared statement remains.
  sqlite3_close(db_);
  db_ = nullptr;
  const int failed = fresh_.Commit();
  if (failed != 0) error = CannotWrite("the database", failed);
  return failed == 0;
}

std::unique_ptr<RecordSink> SqliteTableSink(SqliteDatabase& database, bool utf8) {
  return std::make_unique<SqliteSink>(database, utf8);
}

}  // namespace hv::tool
