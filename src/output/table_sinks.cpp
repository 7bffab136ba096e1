/*
 * Takes the pieces made from records and puts them in a file, on standard output or in an SQLite
 * table. A sink is opened, written batch by batch, then committed, or discarded to give up. The
 * two text sinks pass their bytes through TextPieces, which closes SQLite's INSERT statements. A
 * table sink works in a savepoint inside the transaction SqliteDatabase holds, so one table can be
 * undone while those before it stay, and nothing is final until SqliteDatabase::Commit.
 */
#include "output/table_sinks.h"

#include <sqlite3.h>

#include <cstdio>

#include "output/text_sink.h"
#include "platform/channels.h"
#include "platform/errors.h"
#include "platform/file_system.h"

namespace hv::output {
namespace {

constexpr int kOutputChannel = 1;

OutputFault Fault(std::string line) { return OutputFault{1, std::move(line)}; }

// The bytes of a text output: the records' pieces as they are, or SQLite's
// INSERT rows put into their statements.
class TextPieces {
 public:
  explicit TextPieces(const TextOutput& output) : kind_(output.pieces), rows_(output.insertStart) {}
  // The bytes of `pieces`, made in a buffer of this object's or the pieces
  // themselves.
  std::string_view Of(std::string_view pieces) {
    // Only SQLite rows need the buffer, and its view lasts until the next Of or End. rows_ counts
    // on across batches: with 500 rows a statement and two batches of 300, the second closes the
    // first statement after 200 rows and opens another with 100, which End closes.
    if (kind_ != PieceKind::kSqlValues) return pieces;
    buffer_.clear();
    std::string_view values;
    while (NextFrame(pieces, values)) rows_.Append(values, buffer_);
    return buffer_;
  }
  // The end of the last statement and the trailer.
  std::string_view End(const std::string& trailer) {
    buffer_.clear();
    if (kind_ == PieceKind::kSqlValues) rows_.AppendEnd(buffer_);
    buffer_ += trailer;
    return buffer_;
  }

 private:
  PieceKind kind_;
  SqlRows rows_;
  std::string buffer_;
};

// A file, through the one temporary-file-and-rename of output/text_sink.h.
class FileSink : public RecordSink {
 public:
  explicit FileSink(TextOutput output)
      : output_(std::move(output)),
        pieces_(output_),
        file_(channels_, files_,
              TextSinkSetup{output_.path, output_.header, kOutputChannel, true}) {}

  OutputFault Open() override { return Said(file_.Open()); }
  OutputFault Write(std::string_view pieces, int64_t records) override {
    return Said(file_.Write(pieces_.Of(pieces), records));
  }
  OutputFault Commit() override {
    // The trailer is no record, hence the count 0. If writing it fails, the file is not committed.
    const OutputFault written = file_.Write(pieces_.End(output_.trailer), 0);
    if (!written.ok()) return Said(written);
    return Said(file_.Commit());
  }
  void Discard() noexcept override { file_.Discard(); }

 private:
  // The text sink's fault as hvtool says it: the file the user named, and
  // what stands in the way of making it.
  OutputFault Said(const OutputFault& fault) const {
    if (fault.ok()) return fault;
    // A context of "creating out.csv (a directory)" becomes "cannot write out.csv (it is a
    // directory)". Other faults are told by their error number.
    const std::string made = "creating " + output_.path + " (";
    if (fault.context.starts_with(made) && fault.context.ends_with(")"))
      return Fault("cannot write " + output_.path + " (it is " +
                   fault.context.substr(made.size(), fault.context.size() - made.size() - 1) + ")");
    return Fault(CannotWrite(output_.path, fault.error));
  }

  // The order of these members matters: pieces_ is built from output_, channels_ from files_, and
  // file_ from both of those, and they are destroyed in reverse.
  TextOutput output_;
  TextPieces pieces_;
  PosixFileSystem files_;
  Channels channels_{files_};
  TextSink file_;
};

// Standard output, written as it comes: nothing can be taken back.
class StandardOutputSink : public RecordSink {
 public:
  explicit StandardOutputSink(TextOutput output) : output_(std::move(output)), pieces_(output_) {}

  OutputFault Open() override { return Put(output_.header); }
  OutputFault Write(std::string_view pieces, int64_t) override { return Put(pieces_.Of(pieces)); }
  OutputFault Commit() override {
    OutputFault put = Put(pieces_.End(output_.trailer));
    if (!put.ok()) return put;
    // Bytes still in stdio's buffer may fail only here, so success is not reported before the
    // flush.
    if (std::fflush(stdout) != 0) return Fault("cannot write standard output");
    return {};
  }
  void Discard() noexcept override {}

 private:
  OutputFault Put(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
      return Fault("cannot write standard output");
    return {};
  }

  TextOutput output_;
  TextPieces pieces_;
};

std::string SqliteError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

bool Exec(sqlite3* db, const std::string& sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : SqliteError(db);
  sqlite3_free(message);
  return false;
}

class SqliteSink : public RecordSink {
 public:
  SqliteSink(SqliteDatabase& database, const SqlTable& table,
             const std::vector<ExportColumn>& columns)
      : db_(database.handle()), table_(table), columns_(columns) {}
  // The sink must be destroyed before the database is closed: sqlite3_close refuses while insert_
  // is not finalized. Discard does nothing after a Commit that succeeded.
  ~SqliteSink() override {
    Discard();
    sqlite3_finalize(insert_);
  }

  OutputFault Open() override {
    std::string error;
    // The savepoint comes before the DROP, so that undoing it brings back an earlier table of the
    // same name.
    if (!Exec(db_, "SAVEPOINT hv_table", error)) return Fault(error);
    // Set at once, so that a failure in a later step is still rolled back by Discard.
    open_ = true;
    const std::string sql = "DROP TABLE IF EXISTS " + QuoteIdentifier(table_.name) + ";\n" +
                            CreateTableSql(table_, columns_, SqlDialect::kSqlite);
    if (!Exec(db_, sql, error)) return Fault(error);
    std::string insert = "INSERT INTO " + QuoteIdentifier(table_.name) + " VALUES (";
    for (size_t k = 0; k < columns_.size(); ++k) insert += k ? ", ?" : "?";
    insert += ")";
    if (sqlite3_prepare_v2(db_, insert.c_str(), -1, &insert_, nullptr) != SQLITE_OK)
      return Fault(SqliteError(db_));
    return {};
  }

  // Each record's columns bound as text: the column's affinity makes
  // numbers of the numeric texts.
  OutputFault Write(std::string_view pieces, int64_t records) override {
    for (int64_t r = 0; r < records; ++r) {
      for (size_t k = 0; k < columns_.size(); ++k) {
        const bool null = !pieces.empty() && pieces.front() != '\0';
        if (!pieces.empty()) pieces.remove_prefix(1);
        std::string_view text;
        NextFrame(pieces, text);
        const int index = static_cast<int>(k) + 1;
        if (null) {
          sqlite3_bind_null(insert_, index);
        } else {
          // SQLITE_TRANSIENT makes SQLite copy the text. Bindings outlive sqlite3_reset, so
          // without a copy they would point into the caller's buffer after Write returns.
          sqlite3_bind_text(insert_, index, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT);
        }
      }
      const int rc = sqlite3_step(insert_);
      // Reset after success and failure alike, so that insert_ can run again and is not left
      // active during a rollback.
      sqlite3_reset(insert_);
      if (rc != SQLITE_DONE)
        return Fault("cannot insert into table " + table_.name + ": " + SqliteError(db_));
    }
    return {};
  }

  OutputFault Commit() override {
    std::string error;
    // Built after the rows, which spares updating the indexes at each insert. A failure leaves
    // open_ set, so the table can still be undone.
    if (!Exec(db_, CreateIndexesSql(table_), error)) return Fault(error);
    if (!Exec(db_, "RELEASE hv_table", error)) return Fault(error);
    open_ = false;
    return {};
  }

  void Discard() noexcept override {
    if (!open_) return;
    std::string ignored;
    // ROLLBACK TO undoes the changes but keeps the savepoint; the RELEASE takes it away, so the
    // next sink can start its own.
    Exec(db_, "ROLLBACK TO hv_table; RELEASE hv_table", ignored);
    open_ = false;
  }

 private:
  sqlite3* db_;
  const SqlTable& table_;
  const std::vector<ExportColumn>& columns_;
  sqlite3_stmt* insert_ = nullptr;
  bool open_ = false;
};

}  // namespace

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

std::unique_ptr<RecordSink> TextFileSink(TextOutput output) {
  if (output.path == "-") return std::make_unique<StandardOutputSink>(std::move(output));
  return std::make_unique<FileSink>(std::move(output));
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
    // A database that does not exist yet is built in the file fresh_ provides; an existing one is
    // opened in place and relies on the transaction alone.
    if (const int failed = fresh_.Create(path); failed != 0) {
      error = CannotWrite(path, failed);
      return false;
    }
    file = fresh_.path();
    flags |= SQLITE_OPEN_NOFOLLOW;
  }
  // SQLite may set db_ even when opening fails; the message is read from it, and the destructor
  // closes it.
  if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    error = "cannot open the database " + path + ": " + SqliteError(db_);
    return false;
  }
  // IMMEDIATE takes the write lock now, so a database another connection is writing to fails here
  // and not halfway through a table.
  if (!Exec(db_, "BEGIN IMMEDIATE", error)) {
    error = "cannot begin a transaction in " + path + ": " + error;
    return false;
  }
  inTransaction_ = true;
  return true;
}

bool SqliteDatabase::Commit(std::string& error) {
  // On failure inTransaction_ stays set, and the destructor rolls back.
  if (!Exec(db_, "COMMIT", error)) return false;
  inTransaction_ = false;
  if (fresh_.path().empty()) return true;
  // The connection is closed before fresh_ commits the file, and db_ is cleared so that the
  // destructor does not close it twice.
  sqlite3_close(db_);
  db_ = nullptr;
  const int failed = fresh_.Commit();
  if (failed != 0) error = CannotWrite("the database", failed);
  return failed == 0;
}

std::unique_ptr<RecordSink> SqliteTableSink(SqliteDatabase& database, const SqlTable& table,
                                            const std::vector<ExportColumn>& columns) {
  return std::make_unique<SqliteSink>(database, table, columns);
}

}  // namespace hv::output
