// Small helpers over the SQLite C interface: a prepared statement that
// finalizes itself, and the mapping of SQLite's result codes to the record
// manager's statuses.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace hv::engine {

class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(Statement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Prepares sql on db; returns SQLite's result code.
  int Prepare(sqlite3* db, const std::string& sql);
  bool Ready() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }

  void Reset() { sqlite3_reset(stmt_); }
  int Step() { return sqlite3_step(stmt_); }
  // Binds without copying: the bytes must stay unchanged until the statement
  // is reset or bound again.
  void BindBlob(int index, const void* bytes, size_t length);
  void BindInt(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  // A blob column's bytes and size (valid until the next step or reset).
  const char* Blob(int column, size_t& size) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Opens a connection as sqlite3_open_v2 does (no VFS of its own). The first
// call in the process (or of ReadFileStart) turns SQLite's memory statistics
// off first: with them, every allocation of every connection takes one lock
// of the whole process, and connections opened and used at once on several
// threads (the readers of a walk side by side) spend most of their start
// waiting on each other.
int OpenConnection(const std::string& name, int flags, sqlite3** db);

// Runs one statement to its end; returns SQLite's result code.
int Exec(sqlite3* db, const char* sql);
// One integer from a single-row query, or the failing result code.
int QueryInt(sqlite3* db, const char* sql, int64_t& value);

// Reads the first n bytes of a file (true when there are n) through
// SQLite's own file layer. A descriptor opened and closed by hand would drop
// every lock this process holds on the file (record locks belong to the
// process and the file, not to a descriptor), those of an open connection's
// snapshot among them; SQLite keeps such a descriptor open until its
// connections' locks on the file are gone.
bool ReadFileStart(const std::string& path, void* bytes, int n);

// A path as a URI that opens the file read-only and immutable: SQLite then
// takes no locks and looks for no journal or log beside it.
std::string ImmutableUri(const std::string& path);

// How often a read of a file that may change under it looks at the file:
// SQLite calls the connection's progress handler every kProgressInstructions
// instructions, and every kProgressCallsPerLook calls (about every
// millisecond) the handler looks at the file's time and size.
inline constexpr int kProgressInstructions = 16384;
inline constexpr int kProgressCallsPerLook = 64;
// Counts a progress-handler call; true when it is time to look.
inline bool TimeToLook(int& calls) {
  if (++calls < kProgressCallsPerLook) return false;
  calls = 0;
  return true;
}

// A file that passes for one of ours still gets no say in what runs on the
// connection: no triggers, no views, nothing the schema could ask for.
void TrustNothingInFile(sqlite3* db);

// The record manager's status for a failed SQLite call: 85 file locked,
// 18 disk full, 14 needs recovery (an interrupted write that a read-only
// connection cannot undo), 46 access denied (read-only), 2 otherwise.
int16_t StatusOf(int rc);

}  // namespace hv::engine
