// Salvage of one of the engine's own files through SQLite's own reads, for
// when the sqlite3 program's .recover cannot run (a library built without
// the page table it needs, as Debian's is): key 0's table is walked in key
// order on the copy, and where a read fails on a damaged page the walk
// starts again at the next record that the address index names, so that
// only the records of the damaged stretch are lost.
#include <sqlite3.h>

#include "apps/hvtool/data/salvage_engine.h"
#include "apps/hvtool/data/salvage_output.h"
#include "engine/sqlite_util.h"

namespace hv::tool {
namespace {

// Failed seeks in a row after which the address index is taken for read.
constexpr int64_t kMaxMisses = int64_t{1} << 20;

// Every (key, id) the address index of key 0's table still gives, into the
// table points(key, id) of the work database: a damaged stretch of the
// index is passed over id by id. The work database has a connection of its
// own, so that no error of a read of the copy ends its transaction.
void CollectRestartPoints(sqlite3* db, sqlite3* work) {
  engine::Statement read, put;
  if (read.Prepare(db, "SELECT id, key FROM k0 INDEXED BY k0_id WHERE id > ?1 ORDER BY id") !=
          SQLITE_OK ||
      put.Prepare(work, "INSERT OR IGNORE INTO points VALUES(?1, ?2)") != SQLITE_OK)
    return;
  // One transaction for the work table, which nobody needs to survive a crash.
  engine::Exec(work, "BEGIN");
  int64_t from = 0, misses = 0;
  read.BindInt(1, from);
  for (;;) {
    const int rc = read.Step();
    if (rc == SQLITE_DONE) break;
    if (rc == SQLITE_ROW) {
      size_t size = 0;
      const char* key = read.Blob(1, size);
      from = read.Int(0);
      misses = 0;
      put.BindBlob(1, key != nullptr ? key : "", size);
      put.BindInt(2, from);
      put.Step();
      put.Reset();
      continue;
    }
    read.Reset();
    if (++misses > kMaxMisses) break;
    read.BindInt(1, ++from);
  }
  read = engine::Statement();
  put = engine::Statement();
  engine::Exec(work, "COMMIT");
}

// The first restart point after (key, id); false when there is none.
bool NextPoint(engine::Statement& next, std::string& key, int64_t& id) {
  next.Reset();
  next.BindBlob(1, key.data(), key.size());
  next.BindInt(2, id);
  if (next.Step() != SQLITE_ROW) return false;
  size_t size = 0;
  const char* bytes = next.Blob(0, size);
  key.assign(bytes != nullptr ? bytes : "", size);
  id = next.Int(1);
  return true;
}

struct Walk {
  sqlite3* db;
  sqlite3* work;
  const engine::FileLayout& layout;
  bool keepDoubtful;
  SalvageOutput& output;
  SalvageTally& tally;
  uint64_t stretches = 0;

  void Run();
  // After a failed read: the next restart point whose record can be read
  // (taken), into key and id; false when none is left.
  bool Resume(engine::Statement& next, engine::Statement& exact, std::string& key, int64_t& id,
              std::string& data, std::string& scratch);
  void Take(engine::Statement& row, std::string& data, std::string& scratch);
};

void Walk::Take(engine::Statement& row, std::string& data, std::string& scratch) {
  size_t keySize = 0, dataSize = 0;
  const char* key = row.Blob(0, keySize);
  const char* bytes = row.Blob(2, dataSize);
  data.assign(bytes != nullptr ? bytes : "", dataSize);
  if (!IsRecordRow(layout, key, keySize, data, scratch)) {
    tally.doubtful.push_back(
        {static_cast<uint64_t>(row.Int(1)), "its key does not match its bytes"});
    if (!keepDoubtful) return;
  }
  output.Add(static_cast<uint64_t>(row.Int(1)), data);
}

bool Walk::Resume(engine::Statement& next, engine::Statement& exact, std::string& key, int64_t& id,
                  std::string& data, std::string& scratch) {
  while (NextPoint(next, key, id)) {
    // Looked up by itself: a record an interior page holds is read even
    // when the leaf beside it is damaged.
    exact.Reset();
    exact.BindBlob(1, key.data(), key.size());
    exact.BindInt(2, id);
    if (exact.Step() == SQLITE_ROW) {
      Take(exact, data, scratch);
      return true;
    }
  }
  return false;
}

void Walk::Run() {
  engine::Statement rows, next, exact;
  if (rows.Prepare(db,
                   "SELECT key, id, data FROM k0 WHERE (key, id) >= (?1, ?2) ORDER BY key, id") !=
          SQLITE_OK ||
      next.Prepare(work,
                   "SELECT key, id FROM points WHERE (key, id) > (?1, ?2) "
                   "ORDER BY key, id LIMIT 1") != SQLITE_OK ||
      exact.Prepare(db, "SELECT key, id, data FROM k0 WHERE key = ?1 AND id = ?2") != SQLITE_OK) {
    tally.fatal = "its record table cannot be read";
    return;
  }
  std::string key, data, scratch;
  int64_t id = 0;
  bool failed = false;  // the last start failed at once
  rows.BindBlob(1, key.data(), 0);
  rows.BindInt(2, 1);
  for (;;) {
    const int rc = rows.Step();
    if (rc == SQLITE_DONE) break;
    if (rc == SQLITE_ROW) {
      size_t size = 0;
      const char* k = rows.Blob(0, size);
      key.assign(k != nullptr ? k : "", size);
      id = rows.Int(1);
      Take(rows, data, scratch);
      failed = false;
      continue;
    }
    // A damaged page: start again at the next record the index names.
    if (!failed) ++stretches;
    failed = true;
    if (!Resume(next, exact, key, id, data, scratch)) break;
    rows.Reset();
    rows.BindBlob(1, key.data(), key.size());
    rows.BindInt(2, id + 1);
  }
}

// The work database of the restart points, on a connection of its own.
sqlite3* OpenPoints(const std::string& work) {
  sqlite3* db = nullptr;
  if (engine::OpenConnection(work + "/points.db", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             &db) == SQLITE_OK &&
      engine::Exec(db,
                   "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; CREATE TABLE "
                   "points(key BLOB, id INTEGER, PRIMARY KEY(key, id)) WITHOUT ROWID") == SQLITE_OK)
    return db;
  sqlite3_close(db);
  return nullptr;
}

}  // namespace

void WalkEngineCopy(const std::string& copy, const std::string& work,
                    const engine::FileLayout* definition, bool keepDoubtful, SalvageTally& tally) {
  sqlite3* db = nullptr;
  if (engine::OpenConnection(copy, SQLITE_OPEN_READWRITE, &db) != SQLITE_OK) {
    sqlite3_close(db);
    tally.fatal = "SQLite cannot open it";
    return;
  }
  sqlite3* points = OpenPoints(work);
  engine::FileLayout layout;
  if (points == nullptr) {
    tally.fatal = "cannot make its work table beside the new file";
  } else if (RecoveredLayout(db, definition, layout, tally)) {
    ReadClaim(db, tally);
    SalvageOutput output(tally.destination, tally);
    if (output.Begin(layout)) {
      CollectRestartPoints(db, points);
      Walk walk{db, points, layout, keepDoubtful, output, tally};
      walk.Run();
      if (walk.stretches > 0)
        tally.notes.push_back(std::to_string(walk.stretches) +
                              " damaged stretches of its records passed over");
      if (tally.fatal.empty()) output.Finish();
    }
  }
  sqlite3_close(points);
  sqlite3_close(db);
}

}  // namespace hv::tool
