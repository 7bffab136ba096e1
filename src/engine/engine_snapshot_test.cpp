// Snapshots and journal modes: a walk reads one state of its file, writes
// through the walk's own connection end its snapshot, files from before
// write-ahead-log mode are read without one and changed to that mode at their
// first write, SQLite's failures map to the record manager's statuses, and
// the engine's connections keep no memory statistics.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "engine/bulk_load.h"
#include "engine/sqlite_util.h"
#include "platform/little_endian.h"
#include "testing/engine_test_support.h"

namespace hv::engine::testing {
namespace {

void MakeFile(Harness& h, const std::string& name, int n) {
  ASSERT_EQ(h.Create(name, kNumberedStructure), 0);
  std::string block(128, ' ');
  ASSERT_EQ(h.Open(block, name), 0);
  for (int i = 0; i < n; ++i) ASSERT_EQ(h.Insert(block, NumberedRecord(2 * i)), 0);
  ASSERT_EQ(h.Close(block), 0);
}

bool Exists(const std::string& path) { return StatusOfHostFile(path).exists; }

// The journal mode kept in the file, as another program sees it.
std::string JournalMode(const std::string& path, const char* change = nullptr) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::string mode;
  const std::string sql =
      change == nullptr ? "PRAGMA journal_mode" : std::string("PRAGMA journal_mode = ") + change;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    mode = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return mode;
}

// The rest of a walk by key 0 from the current record; the status that ended it.
int16_t WalkOn(Harness& h, std::string& block, int& count) {
  std::string record;
  int16_t s = 0;
  while ((s = h.Get(6, block, 0, "", record, 40)) == 0) ++count;
  return s;
}

TEST(EngineSnapshot, NewFilesAreInWriteAheadLogMode) {
  Harness h;
  MakeFile(h, "NEW.DAT", 3);
  EXPECT_EQ(JournalMode(h.Path("NEW.DAT")), "wal");
  EXPECT_FALSE(Exists(h.Path("NEW.DAT-wal"))) << "the log goes with the last connection";
  EXPECT_FALSE(Exists(h.Path("NEW.DAT-shm")));
}

TEST(EngineSnapshot, AWriteThroughTheWalksOwnConnectionEndsItsSnapshot) {
  Harness h;
  MakeFile(h, "OWN.DAT", 100);
  std::string walk(128, ' ');
  std::string writer(128, ' ');
  ASSERT_EQ(h.Open(walk, "OWN.DAT"), 0);
  ASSERT_EQ(h.Open(writer, "OWN.DAT"), 0);
  std::string record;
  ASSERT_EQ(h.Get(12, walk, 0, "", record, 40), 0);
  ASSERT_EQ(InsertElsewhere(h.Path("OWN.DAT"), NumberedRecord(151)), 0);
  // The insert through this process's connection (inside an engine
  // transaction too) sees the file as it is now, the other program's record
  // with it, and so does the walk from then on.
  std::string none;
  std::string key(8, ' ');
  ASSERT_EQ(h.Call(19, writer, none, key, 0), 0);
  ASSERT_EQ(h.Insert(writer, NumberedRecord(153)), 0);
  EXPECT_EQ(h.Insert(writer, NumberedRecord(151)), 5) << "the other program's record is seen";
  ASSERT_EQ(h.Call(20, writer, none, key, 0), 0);
  int count = 1;
  EXPECT_EQ(WalkOn(h, walk, count), 9);
  EXPECT_EQ(count, 102);
}

TEST(EngineSnapshot, AFileInRollbackModeIsReadWithoutASnapshotAndChangedAtItsFirstWrite) {
  Harness h;
  MakeFile(h, "OLD.DAT", 1000);
  ASSERT_EQ(JournalMode(h.Path("OLD.DAT"), "DELETE"), "delete");
  std::string walk(128, ' ');
  ASSERT_EQ(h.Open(walk, "OLD.DAT", -2), 0);
  std::string record;
  ASSERT_EQ(h.Get(12, walk, 0, "", record, 40), 0);
  int count = 1;
  for (; count < 100; ++count) ASSERT_EQ(h.Get(6, walk, 0, "", record, 40), 0);
  EXPECT_EQ(JournalMode(h.Path("OLD.DAT")), "delete") << "reading changes nothing";
  // No lock is held between the walk's calls: the other program writes at
  // once (no busy time-out), and its write changes the file's mode.
  ASSERT_EQ(InsertElsewhere(h.Path("OLD.DAT"), NumberedRecord(1999)), 0);
  EXPECT_EQ(JournalMode(h.Path("OLD.DAT")), "wal");
  EXPECT_EQ(WalkOn(h, walk, count), 9);
  EXPECT_EQ(count, 1001) << "a walk without a snapshot sees the record inserted past it";
  ASSERT_EQ(h.Close(walk), 0);
  EXPECT_FALSE(Exists(h.Path("OLD.DAT-wal")));
}

TEST(EngineSnapshot, ABulkLoadEndsTheSnapshotOfItsConnectionAndChangesAnOldFile) {
  for (const char* mode : {"WAL", "DELETE"}) {
    Harness h;
    MakeFile(h, "BULK.DAT", 10);
    ASSERT_NE(JournalMode(h.Path("BULK.DAT"), mode), "") << mode;
    {
      BulkLoad load;
      ASSERT_EQ(load.Begin(h.Path("BULK.DAT")), 0) << mode;
      for (int i = 0; i < 10; ++i) ASSERT_EQ(load.Add(NumberedRecord(2 * i + 1).data(), 40, i), 0);
      ASSERT_EQ(load.Finish(), 0) << mode;
    }
    EXPECT_EQ(JournalMode(h.Path("BULK.DAT")), "wal") << mode;
    std::string walk(128, ' ');
    ASSERT_EQ(h.Open(walk, "BULK.DAT"), 0);
    std::string record;
    ASSERT_EQ(h.Get(12, walk, 0, "", record, 40), 0);
    int count = 1;
    EXPECT_EQ(WalkOn(h, walk, count), 9);
    EXPECT_EQ(count, 20) << mode;
  }
}

TEST(EngineSnapshot, SqliteFailuresGiveTheRecordManagersStatuses) {
  struct Case {
    int rc;
    int16_t status;
  };
  const Case cases[] = {
      {SQLITE_BUSY, 85},
      {SQLITE_LOCKED, 85},
      {SQLITE_FULL, 18},
      {SQLITE_READONLY, 46},
      {SQLITE_PERM, 46},
      {SQLITE_READONLY_ROLLBACK, 14},
      {SQLITE_READONLY_RECOVERY, 14},
      {SQLITE_READONLY_DBMOVED, 46},
      {SQLITE_IOERR_SHMSIZE, 2},
      {SQLITE_CORRUPT, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(StatusOf(c.rc), c.status) << c.rc;
}

TEST(EngineConnections, TheFirstOpenTurnsSqlitesMemoryStatisticsOff) {
  // Settings are taken only before SQLite's first use in the process, as
  // when this test runs alone (ctest runs each test in a process of its
  // own): statistics turned on here are turned off by the first open.
  if (sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 1) != SQLITE_OK)
    GTEST_SKIP() << "SQLite was used before in this process";
  sqlite3* db = nullptr;
  ASSERT_EQ(OpenConnection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES (randomblob(100000));",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(sqlite3_memory_used(), 0) << "SQLite counts its memory, under one lock for all";
  sqlite3_close(db);
}

}  // namespace
}  // namespace hv::engine::testing
