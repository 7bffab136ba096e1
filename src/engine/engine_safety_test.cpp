// Damaged and foreign files, position blocks that are not the engine's, two
// opens of one file, locks held by another program, and the opener of other
// storages.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <random>

#include "platform/little_endian.h"
#include "testing/engine_test_support.h"

namespace hv::engine::testing {
namespace {

// A file of n records, closed again.
void MakeFile(Harness& h, const std::string& name, int n) {
  ASSERT_EQ(h.Create(name, kNumberedStructure), 0);
  std::string block(128, ' ');
  ASSERT_EQ(h.Open(block, name), 0);
  std::string none;
  std::string key(8, ' ');
  // All the inserts go into one transaction and are committed together by code 20 below.
  ASSERT_EQ(h.Call(19, block, none, key, 0), 0);
  // Stores the numbers 0 to n - 1 once each but out of order, since 7919 is prime and n is not a
  // multiple of it. For n = 5 the order is 0, 4, 3, 2, 1. The product stays within int for the
  // sizes used here, up to 10000.
  for (int i = 0; i < n; ++i) ASSERT_EQ(h.Insert(block, NumberedRecord((i * 7919) % n)), 0);
  ASSERT_EQ(h.Call(20, block, none, key, 0), 0);
  ASSERT_EQ(h.Close(block), 0);
}

// Walks key 0 to its end; returns the status that ended it.
int16_t WalkAll(Harness& h, std::string& block, int& count) {
  std::string record;
  // Reset here, so a caller may reuse its counter. The count covers the records read before the
  // status that ended the walk, which lets a test tell a complete walk from one cut short.
  count = 0;
  int16_t s = h.Get(12, block, 0, "", record, 40);
  while (s == 0) {
    ++count;
    s = h.Get(6, block, 0, "", record, 40);
  }
  return s;
}

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d)) {
    // Skips "." and ".." and with them any other name that starts with a dot.
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  }
  closedir(d);
  // readdir promises no order, so the names are sorted to be comparable with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(EngineSafety, DamagedAndForeignFilesOpenWithAStatus) {
  Harness h;
  MakeFile(h, "GOOD.DAT", 3000);
  const std::string good = h.dir.Read("GOOD.DAT");
  // Makes sure the file is large enough for the cuts below to fall inside real content.
  ASSERT_GT(good.size(), 40000u);
  // A fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string noise(8192, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  h.dir.Write("NOISE.DAT", noise);
  // An SQLite database header is 100 bytes long, so this file begins with a genuine one and only
  // what follows is noise. SHORT.DAT, at 60 bytes, ends within the header.
  h.dir.Write("HEADNOISE.DAT", good.substr(0, 100) + noise);
  h.dir.Write("HALF.DAT", good.substr(0, good.size() / 2));
  h.dir.Write("SHORT.DAT", good.substr(0, 60));
  h.dir.Write("EMPTY.DAT", "");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(h.Path("OTHER.DAT").c_str(), &db), SQLITE_OK);
  // A sound SQLite database that even has a table named k0, but with another application id and
  // other contents. It must be refused like the damaged files, so being readable by SQLite is not
  // enough.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE k0(key, id, data); PRAGMA application_id = 7;", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  for (const char* name :
       {"NOISE.DAT", "HEADNOISE.DAT", "HALF.DAT", "SHORT.DAT", "EMPTY.DAT", "OTHER.DAT"}) {
    std::string block(128, ' ');
    EXPECT_EQ(h.Open(block, name), 30) << name;
  }
}

TEST(EngineSafety, DamageInsideAFileEndsAWalkWithAStatus) {
  Harness h;
  MakeFile(h, "HURT.DAT", 3000);
  std::string bytes = h.dir.Read("HURT.DAT");
  std::mt19937 random(11);
  // Overwrites 4096 bytes from a third of the way in and keeps the file's length, so the size
  // gives no hint of the damage.
  for (size_t at = bytes.size() / 3; at < bytes.size() / 3 + 4096; ++at) {
    bytes[at] = static_cast<char>(random());
  }
  h.dir.Write("HURT.DAT", bytes);
  std::string block(128, ' ');
  const int16_t open = h.Open(block, "HURT.DAT");
  // The damage may already be noticed by the open, and then 30 is the only status accepted and
  // there is nothing to walk.
  if (open != 0) {
    EXPECT_EQ(open, 30);
    return;
  }
  int count = 0;
  const int16_t end = WalkAll(h, block, count);
  // Either the walk reports status 2, or it reaches an end with records missing. Status 9 after
  // all 3000 would mean that the damage had no effect on the walk, and the test fails then.
  EXPECT_TRUE(end == 2 || (end == 9 && count < 3000)) << end << " after " << count;
}

TEST(EngineSafety, ReadingNeverChangesTheFileAndLeavesNoSideFiles) {
  Harness h;
  MakeFile(h, "SAME.DAT", 500);
  // Taken once before the reads as well, so that a side file found at the end could only come from
  // them.
  EXPECT_EQ(Listing(h.dir.path()), std::vector<std::string>{"SAME.DAT"});
  const std::string before = h.dir.Read("SAME.DAT");
  std::string block(128, ' ');
  ASSERT_EQ(h.Open(block, "SAME.DAT"), 0);
  int count = 0;
  EXPECT_EQ(WalkAll(h, block, count), 9);
  EXPECT_EQ(count, 500);
  std::string record;
  ASSERT_EQ(h.Get(9, block, 0, "00000250", record, 40), 0);
  std::string data(64, ' ');
  std::string key(8, ' ');
  ASSERT_EQ(h.Call(15, block, data, key, 0), 0);
  ASSERT_EQ(h.Close(block), 0);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both files in full on a mismatch.
  EXPECT_TRUE(h.dir.Read("SAME.DAT") == before);
  EXPECT_EQ(Listing(h.dir.path()), std::vector<std::string>{"SAME.DAT"});
}

TEST(EngineSafety, BlocksThatAreNotOpenFilesGiveAStatus) {
  Harness h;
  MakeFile(h, "B.DAT", 3);
  std::string block(128, ' ');
  std::string record;
  EXPECT_EQ(h.Get(12, block, 0, "", record, 40), 3) << "blank block";
  // One byte short of the 128 that a position block needs; its length is refused with 23, whatever
  // it contains.
  std::string shortBlock(127, ' ');
  EXPECT_EQ(h.Get(12, shortBlock, 0, "", record, 40), 23);
  EXPECT_EQ(h.Open(shortBlock, "B.DAT"), 23);
  ASSERT_EQ(h.Open(block, "B.DAT"), 0);
  // Keeps the bytes of the block while it is open, to be presented again after the close as a
  // caller's old copy would be.
  const std::string copy = block;
  Harness other;
  std::string foreign = block;
  EXPECT_EQ(other.Get(12, foreign, 0, "", record, 40), 3) << "another engine's block";
  ASSERT_EQ(h.Close(block), 0);
  std::string stale = copy;
  EXPECT_EQ(h.Get(12, stale, 0, "", record, 40), 3) << "closed";
  EXPECT_EQ(h.Close(stale), 3);
  // The slot is taken again by the next open: the old block stays stale.
  std::string next(128, ' ');
  ASSERT_EQ(h.Open(next, "B.DAT"), 0);
  EXPECT_EQ(h.Get(12, stale, 0, "", record, 40), 3);
  std::mt19937 random(3);
  for (int round = 0; round < 50; ++round) {
    std::string garbage = next;
    // Changes one of the first 16 bytes of a live block, so the garbage differs from a valid block
    // in a single byte.
    garbage[random() % 16] = static_cast<char>(random());
    // The random byte can equal the one it replaces; the block is then still the valid one and
    // would not give 3.
    if (garbage == next) continue;
    EXPECT_EQ(h.Get(12, garbage, 0, "", record, 40), 3);
  }
  // The true block still reads, so the 50 refused calls did not disturb the open file.
  EXPECT_EQ(h.Get(12, next, 0, "", record, 40), 0);
}

TEST(EngineSafety, TwoOpensOfOneFileWalkIndependently) {
  Harness h;
  ASSERT_EQ(h.Create("TWO.DAT", kNumberedStructure), 0);
  std::string a(128, ' ');
  std::string b(128, ' ');
  ASSERT_EQ(h.Open(a, "TWO.DAT"), 0);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(h.Insert(a, NumberedRecord(2 * i)), 0);  // 0, 2 ... 38
  ASSERT_EQ(h.Open(b, "TWO.DAT", -2), 0);
  std::string ra;
  std::string rb;
  ASSERT_EQ(h.Get(12, a, 0, "", ra, 40), 0);
  ASSERT_EQ(h.Get(13, b, 0, "", rb, 40), 0);
  // Four steps from either end: a goes from 0 to 8, and b from 38 down to 30.
  for (int i = 1; i < 5; ++i) {
    ASSERT_EQ(h.Get(6, a, 0, "", ra, 40), 0);
    ASSERT_EQ(h.Get(7, b, 0, "", rb, 40), 0);
  }
  EXPECT_EQ(ra.substr(0, 8), "00000008");
  EXPECT_EQ(rb.substr(0, 8), "00000030");
  // Inserts through a third open show in both walks, in key order.
  std::string c(128, ' ');
  ASSERT_EQ(h.Open(c, "TWO.DAT"), 0);
  // 9 falls between a's current 8 and the 10 that came next, and 29 between b's 30 and the 28
  // before it, so both walks must meet a new record on their very next step.
  ASSERT_EQ(h.Insert(c, NumberedRecord(9)), 0);
  ASSERT_EQ(h.Insert(c, NumberedRecord(29)), 0);
  ASSERT_EQ(h.Get(6, a, 0, "", ra, 40), 0);
  EXPECT_EQ(ra.substr(0, 8), "00000009");
  ASSERT_EQ(h.Get(7, b, 0, "", rb, 40), 0);
  EXPECT_EQ(rb.substr(0, 8), "00000029");
  ASSERT_EQ(h.Close(a), 0);
  // b goes on from 29 to 28, so closing a took neither the file nor the position away from it.
  ASSERT_EQ(h.Get(7, b, 0, "", rb, 40), 0);
  EXPECT_EQ(rb.substr(0, 8), "00000028");
  ASSERT_EQ(h.Get(6, c, 0, "", ra, 40), 0);
  EXPECT_EQ(ra.substr(0, 8), "00000030") << "c goes on after the record it inserted";
}

TEST(EngineSafety, LongWalksStayInOrderWhileTheCursorIsRenewed) {
  // Walks of many thousand records: the cursor is renewed on the way (to let
  // other programs write) and must neither skip nor repeat a record.
  Harness h;
  MakeFile(h, "LONG.DAT", 10000);
  std::string block(128, ' ');
  ASSERT_EQ(h.Open(block, "LONG.DAT", -2), 0);
  for (const int16_t first : std::vector<int16_t>{12, 13}) {
    // First (12) pairs with next (6) and counts up from 0; last (13) pairs with previous (7) and
    // counts down from 9999.
    const int16_t step = first == 12 ? 6 : 7;
    std::string record;
    int expected = first == 12 ? 0 : 9999;
    int16_t s = h.Get(first, block, 0, "", record, 40);
    int count = 0;
    while (s == 0) {
      ASSERT_EQ(record, NumberedRecord(expected)) << count;
      ++count;
      expected += step == 6 ? 1 : -1;
      s = h.Get(step, block, 0, "", record, 40);
    }
    EXPECT_EQ(s, 9);
    // The comparison in the loop catches a record skipped or repeated on the way; the count
    // catches a walk that ends too early.
    EXPECT_EQ(count, 10000);
  }
}

// Takes the lock of another program that writes: a write transaction with
// one change, on its own connection (in exclusive locking mode, the file is
// held whole, readers too).
sqlite3* HoldWriteLock(const std::string& path, bool wholeFile) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // Setting n to itself writes without changing a value. The transaction is left open on purpose:
  // the lock lasts until the caller passes the connection to Release, which it must do.
  const char* sql = wholeFile ? "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"
                                " UPDATE counts SET n = n WHERE k = -1;"
                              : "BEGIN IMMEDIATE; UPDATE counts SET n = n WHERE k = -1;";
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  return db;
}

void Release(sqlite3* db) {
  // Undoes the open transaction and then closes the connection, after which nothing of the lock
  // remains.
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

TEST(EngineSafety, AFileLockedByAnotherProgramGivesStatus85) {
  EngineOptions options;
  // Without a time-out a locked file answers at once, so the test does not wait for a lock that it
  // holds itself.
  options.busyTimeoutMs = 0;
  Harness h(std::move(options));
  MakeFile(h, "LOCK.DAT", 5);
  std::string open(128, ' ');
  ASSERT_EQ(h.Open(open, "LOCK.DAT"), 0);
  std::string record;
  // A second engine within the same process stands for the other program. It is called without the
  // harness, so it needs the full path as its key and a length variable of its own.
  RecordEngine another({.busyTimeoutMs = 0, .opener = {}});
  std::string anotherBlock(128, ' ');
  std::string data(40, ' ');
  std::string name = NameKey(h.Path("LOCK.DAT"));
  uint16_t length = 40;
  {
    // Another program in the middle of a write: writes wait for it, reads
    // do not (they come from the snapshot of the open).
    sqlite3* db = HoldWriteLock(h.Path("LOCK.DAT"), false);
    std::string block(128, ' ');
    EXPECT_EQ(h.Open(block, "LOCK.DAT"), 0) << "a second open shares the first one's connection";
    EXPECT_EQ(h.Get(12, open, 0, "", record, 40), 0);
    // The same insert succeeds at the end of the test, so 85 here comes from the lock and not from
    // the record.
    EXPECT_EQ(h.Insert(open, NumberedRecord(77)), 85);
    EXPECT_EQ(another.Call(0, anotherBlock, data.data(), length, name, 0), 0);
    EXPECT_EQ(another.Call(1, anotherBlock, data.data(), length, name, 0), 0);
    EXPECT_EQ(h.Close(block), 0);
    Release(db);
  }
  // By now both engines have closed their opens, so the exclusive hold below meets no other
  // connection of theirs.
  ASSERT_EQ(h.Close(open), 0);
  {
    // Another program holding the whole file: an open waits for it too.
    sqlite3* db = HoldWriteLock(h.Path("LOCK.DAT"), true);
    EXPECT_EQ(h.Open(open, "LOCK.DAT"), 85);
    EXPECT_EQ(another.Call(0, anotherBlock, data.data(), length, name, 0), 85);
    Release(db);
  }
  ASSERT_EQ(h.Open(open, "LOCK.DAT"), 0);
  EXPECT_EQ(h.Get(12, open, 0, "", record, 40), 0);
  EXPECT_EQ(h.Insert(open, NumberedRecord(77)), 0);
}

TEST(EngineSafety, AWalkSeesItsSnapshotWhileOtherProgramsWrite) {
  EngineOptions options;
  options.busyTimeoutMs = 0;
  Harness h(std::move(options));
  MakeFile(h, "PAUSE.DAT", 1000);
  std::string block(128, ' ');
  ASSERT_EQ(h.Open(block, "PAUSE.DAT", -2), 0);
  std::string record;
  ASSERT_EQ(h.Get(12, block, 0, "", record, 40), 0);
  // With the get first this makes 101 records read, numbers 0 to 100, which is where count starts
  // below.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(h.Get(6, block, 0, "", record, 40), 0);
  // Another program (its own engine, its own connection) writes meanwhile,
  // without waiting (no busy time-out): a record past the walk's runs, and
  // one before its position.
  RecordEngine another({.busyTimeoutMs = 0, .opener = {}});
  std::string other(128, ' ');
  std::string name = NameKey(h.Path("PAUSE.DAT"));
  std::string data(40, ' ');
  uint16_t length = 40;
  ASSERT_EQ(another.Call(0, other, data.data(), length, name, 0), 0);
  std::string key(8, ' ');
  // 5000 lies beyond the last number, 999, and 50 behind the walk's position at 100.
  for (int i : {5000, 50}) {
    data = NumberedRecord(i);
    // Turns the last digit of the 8-character key into a letter: 50 becomes "0000005x", which
    // differs from the "00000050" already in the file.
    data[7] = 'x';  // a key of its own
    EXPECT_EQ(another.Call(2, other, data.data(), length, key, 0), 0) << i;
  }
  int count = 101;
  int16_t s = h.Get(6, block, 0, "", record, 40);
  for (; s == 0; s = h.Get(6, block, 0, "", record, 40)) ++count;
  EXPECT_EQ(s, 9);
  EXPECT_EQ(count, 1000) << "the records inserted during the walk do not show in it";
  std::string stat(400, ' ');
  ASSERT_EQ(h.Call(15, block, stat, key, 0), 0);
  EXPECT_EQ(ReadLE32(stat.data() + 6), 1000u) << "the statistics are the snapshot's";
  ASSERT_EQ(h.Close(block), 0);
  // The next open sees them.
  ASSERT_EQ(h.Open(block, "PAUSE.DAT", -2), 0);
  EXPECT_EQ(WalkAll(h, block, count), 9);
  // The 1000 records of the start and the two that the other engine inserted.
  EXPECT_EQ(count, 1002);
}

}  // namespace
}  // namespace hv::engine::testing
