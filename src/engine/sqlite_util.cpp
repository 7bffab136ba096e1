/*
 * Wraps the SQLite C interface for code that holds prepared statements and connections. A
 * Statement owns one handle and passes it on by move, and QueryInt builds on it for single values.
 * OpenConnection and ReadFileStart both settle the process-wide SQLite configuration before they
 * touch the library. Failures travel as SQLite result codes until StatusOf turns them into the
 * record manager's statuses.
 */
#include "engine/sqlite_util.h"

#include <cstddef>
#include <memory>

#include "platform/record_codes.h"

namespace hv::engine {

// The old statement is finalized before the other's handle is taken over; without the self check,
// a self-move would finalize the handle and lose it.
Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = other.stmt_;
    other.stmt_ = nullptr;
  }
  return *this;
}

// Any earlier statement is finalized first, so a failed prepare leaves Ready() false.
int Statement::Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  return sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()),
                            SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
}

void Statement::BindBlob(int index, const void* bytes, size_t length) {
  // A zero-length blob needs a non-null pointer, or SQLite binds NULL.
  static constexpr char kEmpty = 0;
  sqlite3_bind_blob(stmt_, index, length == 0 ? &kEmpty : bytes, static_cast<int>(length),
                    SQLITE_STATIC);
}

// The pointer is fetched before the size, the order SQLite advises, so that any conversion is done
// by then. A zero-length blob gives null with size 0.
const char* Statement::Blob(int column, size_t& size) const {
  const void* p = sqlite3_column_blob(stmt_, column);
  size = static_cast<size_t>(sqlite3_column_bytes(stmt_, column));
  return static_cast<const char*>(p);
}

namespace {

// Called before every first use of SQLite here (see OpenConnection).
void TurnStatisticsOff() {
  // Only taken before SQLite's first use; refused, changing nothing, after.
  static const int statisticsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)statisticsOff;
}

}  // namespace

int OpenConnection(const std::string& name, int flags, sqlite3** db) {
  TurnStatisticsOff();
  return sqlite3_open_v2(name.c_str(), db, flags, nullptr);
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

int QueryInt(sqlite3* db, const char* sql, int64_t& value) {
  Statement s;
  int rc = s.Prepare(db, sql);
  if (rc != SQLITE_OK) return rc;
  rc = s.Step();
  // A query without a row ends in SQLITE_DONE, which is reported as corruption; value is then left
  // as it was.
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
  value = s.Int(0);
  return SQLITE_OK;
}

bool ReadFileStart(const std::string& path, void* bytes, int n) {
  // Must come before sqlite3_vfs_find, which initializes the library.
  TurnStatisticsOff();
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  if (vfs == nullptr) return false;
  // The name as SQLite hands file names to its file layer.
  const sqlite3_filename name = sqlite3_create_filename(path.c_str(), "", "", 0, nullptr);
  if (name == nullptr) return false;
  // Rounds up to whole aligned units: with 16-byte units, 120 bytes give 120 / 16 + 1 = 8 units,
  // or 128 bytes.
  std::unique_ptr<std::max_align_t[]> space(
      new std::max_align_t[vfs->szOsFile / sizeof(std::max_align_t) + 1]);
  auto* file = reinterpret_cast<sqlite3_file*>(space.get());
  // Lets the close below tell whether xOpen set the methods; if it did, xClose is due even after a
  // failed open.
  file->pMethods = nullptr;
  int flags = 0;
  const int opened =
      vfs->xOpen(vfs, name, file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &flags);
  // A file shorter than n gives a short-read error, hence false.
  const bool read = opened == SQLITE_OK && file->pMethods->xRead(file, bytes, n, 0) == SQLITE_OK;
  if (file->pMethods != nullptr) file->pMethods->xClose(file);
  sqlite3_free_filename(name);
  return read;
}

std::string ImmutableUri(const std::string& path) {
  std::string uri = "file:";
  for (const char c : path) {
    // These would otherwise start an escape, the query or the fragment; '?' (0x3F) becomes %3F.
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xF];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

void TrustNothingInFile(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
}

int16_t StatusOf(int rc) {
  // A hot journal, or a write-ahead log without its index, that a read-only
  // connection may not replay.
  if (rc == SQLITE_READONLY_ROLLBACK || rc == SQLITE_READONLY_RECOVERY)
    return status::kNeedsRecovery;
  // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT (517) gives 5, SQLITE_BUSY. The
  // recovery codes are tested earlier because they would reduce to SQLITE_READONLY here.
  switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return status::kFileLocked;
    case SQLITE_FULL:
      return status::kDiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return status::kAccessDenied;
    default:
      return status::kIoError;
  }
}

}  // namespace hv::engine
