// Long walks, whose next runs are read ahead on a thread of the open's own
// (one read thread) or by several threads side by side (more): the records
// and statuses must be those of a walk that reads every run when it needs it
// (no read thread), whatever else happens on the connection between two gets
// (a read by address, another open's walk, a write through another open),
// whatever other programs write, and on a damaged file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/bulk_load.h"
#include "testing/engine_test_support.h"

namespace hv::engine::testing {
namespace {

constexpr int kRecords = 60000;  // more runs than the read threads keep ready

int NumberOf(const std::string& record) { return std::stoi(record.substr(0, 8)); }

// A file of the records 0, 2, 4... (kRecords of them), loaded in reverse
// order so that key order and address order differ.
void MakeFile(Harness& h, const std::string& name) {
  ASSERT_EQ(h.Create(name, kNumberedStructure), 0);
  BulkLoad load;
  ASSERT_EQ(load.Begin(h.Path(name)), 0);
  for (int i = kRecords - 1; i >= 0; --i)
    ASSERT_EQ(load.Add(NumberedRecord(2 * i).data(), 40, i), 0);
  ASSERT_EQ(load.Finish(), 0);
}

// A walk by key 0 from the first record through a file, by an engine of
// its own: the records' numbers and the status that ended it.
EngineOptions WithReadThreads(int readThreads) {
  EngineOptions options;
  options.readThreads = readThreads;
  return options;
}

std::pair<std::vector<int>, int16_t> WalkAlone(const std::string& path, int readThreads) {
  RecordEngine engine(WithReadThreads(readThreads));
  std::string block(128, ' ');
  std::string name = NameKey(path);
  std::string record(40, ' ');
  uint16_t length = 40;
  std::vector<int> numbers;
  int16_t s = engine.Call(op::kOpen, block, record.data(), length, name, 0);
  std::string key(8, ' ');
  for (int16_t operation = op::kGetFirst; s == 0; operation = op::kGetNext) {
    length = 40;
    s = engine.Call(operation, block, record.data(), length, key, 0);
    if (s == 0) numbers.push_back(NumberOf(record));
  }
  return {numbers, s};
}

// Cuts the record numbered `number` of the file to 20 bytes, as another
// program's write could; the number of records changed.
int CutRecord(const std::string& path, int number) {
  sqlite3* db = nullptr;
  int changed = -1;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    char sql[128];
    std::snprintf(sql, sizeof sql,
                  "UPDATE k0 SET data = substr(data, 1, 20) WHERE CAST(substr(data, 1, 8) AS "
                  "TEXT) = '%08d'",
                  number);
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
      changed = sqlite3_changes(db);
  }
  sqlite3_close(db);
  return changed;
}

class EngineLongWalk : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { MakeFile(h, "LONG.DAT"); }

  // Opens a position block on the file and gets its first (or last) record.
  std::string OpenAt(int16_t operation) {
    std::string block(128, ' ');
    EXPECT_EQ(h.Open(block, "LONG.DAT"), 0);
    std::string record;
    EXPECT_EQ(h.Get(operation, block, 0, "", record, 40), 0);
    return block;
  }
  // One step of a walk on block; the record's number is appended to numbers.
  int16_t Step(std::string& block, int16_t operation, std::vector<int>& numbers) {
    std::string record;
    const int16_t s = h.Get(operation, block, 0, "", record, 40);
    if (s == 0) numbers.push_back(NumberOf(record));
    return s;
  }

  Harness h{WithReadThreads(GetParam())};
};

std::vector<int> Evens(int from, int to, int step) {
  std::vector<int> v;
  for (int n = from; step > 0 ? n <= to : n >= to; n += step) v.push_back(n);
  return v;
}

TEST_P(EngineLongWalk, ForwardAndBackwardWalksGiveEveryRecordInKeyOrder) {
  struct Case {
    int16_t first, next;
    std::vector<int> expected;
  };
  const Case cases[] = {{12, 6, Evens(2, 2 * kRecords - 2, 2)},
                        {13, 7, Evens(2 * kRecords - 4, 0, -2)}};
  for (const Case& c : cases) {
    std::string block = OpenAt(c.first);
    std::vector<int> numbers;
    int16_t s = 0;
    while ((s = Step(block, c.next, numbers)) == 0) {
    }
    EXPECT_EQ(s, 9);
    EXPECT_EQ(numbers, c.expected) << "walk with operation " << c.next;
    EXPECT_EQ(Step(block, c.next, numbers), 9) << "the end stays the end";
    ASSERT_EQ(h.Close(block), 0);
  }
}

TEST_P(EngineLongWalk, OtherUsesOfTheConnectionBetweenTwoGetsLeaveTheWalkWhole) {
  // Two walks on two opens of the file (one connection), taking turns in
  // long stretches and record by record, with reads by address and a
  // statistics call in between: each gives every record once, in order.
  std::string a = OpenAt(12);
  std::string b = OpenAt(12);
  std::vector<int> na{0}, nb{0};
  for (int i = 0; i < 6000; ++i) ASSERT_EQ(Step(a, 6, na), 0);
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(Step(b, 6, nb), 0);
    ASSERT_EQ(Step(a, 6, na), 0);
  }
  std::string stat(400, ' ');
  std::string key(255, ' ');
  ASSERT_EQ(h.Call(op::kStat, a, stat, key, 0), 0);
  // b reads a record by its address (its position is then that record) and
  // walks on from there.
  std::string position(40, ' ');
  ASSERT_EQ(h.Call(op::kGetPosition, a, position, key, 0), 0);
  std::string direct = position;
  ASSERT_EQ(h.Call(op::kGetDirect, b, direct, key, 0), 0);
  nb.push_back(NumberOf(direct));
  int16_t s = 0;
  while ((s = Step(a, 6, na)) == 0) ASSERT_EQ(Step(b, 6, nb), 0);
  EXPECT_EQ(s, 9);
  EXPECT_EQ(Step(b, 6, nb), 9);
  EXPECT_EQ(na, Evens(0, 2 * kRecords - 2, 2));
  std::vector<int> expected = Evens(0, 2 * 3000, 2);
  const std::vector<int> rest = Evens(2 * 9000, 2 * kRecords - 2, 2);
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(nb, expected) << "b goes on from the record it read by address (a's 9001st)";
}

TEST_P(EngineLongWalk, AnotherProgramsWriteIsNotInTheWalkAndAWriteOfItsOwnEndsTheSnapshot) {
  std::string walk = OpenAt(12);
  std::vector<int> numbers{0};
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(Step(walk, 6, numbers), 0);
  // Another program inserts near the end of the file, beyond what has been
  // read ahead, and copies its log into the file as far as it may: neither
  // the walk's snapshot nor the parts read side by side from the file's
  // bytes show the record.
  const int late = 2 * kRecords - 3;
  ASSERT_EQ(InsertElsewhere(h.Path("LONG.DAT"), NumberedRecord(late)), 0);
  {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(h.Path("LONG.DAT").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "SELECT count(*) FROM k0", nullptr, nullptr, nullptr), SQLITE_OK);
    int logFrames = -1, copied = -1;
    EXPECT_EQ(
        sqlite3_wal_checkpoint_v2(other, "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied),
        SQLITE_OK);
    EXPECT_GT(logFrames, 0) << "the insert is in the log";
    EXPECT_LT(copied, logFrames) << "the walk's reader keeps its frames out of the file";
    sqlite3_close(other);
  }
  int16_t s = 0;
  while ((s = Step(walk, 6, numbers)) == 0) {
  }
  EXPECT_EQ(s, 9);
  std::vector<int> expected = Evens(0, 2 * kRecords - 2, 2);
  EXPECT_EQ(numbers, expected) << "the other program's record is not in the snapshot";
  // A write through this process's connection ends the snapshot: a walk
  // from then on sees the file as it is now, both new records in it.
  std::string writer(128, ' ');
  ASSERT_EQ(h.Open(writer, "LONG.DAT"), 0);
  ASSERT_EQ(h.Insert(writer, NumberedRecord(30003)), 0);
  std::string again = OpenAt(12);
  numbers.assign(1, 0);
  while ((s = Step(again, 6, numbers)) == 0) {
  }
  EXPECT_EQ(s, 9);
  for (int added : {30003, late})
    expected.insert(std::upper_bound(expected.begin(), expected.end(), added), added);
  EXPECT_EQ(numbers, expected);
}

// SQL run by the sqlite3 shell, a program of its own: its output.
std::string OtherProgram(const std::string& path, const std::string& sql) {
  const std::string command = "sqlite3 -batch '" + path + "' \"" + sql + "\" 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "cannot run sqlite3";
  std::string out;
  char buffer[256];
  for (size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

TEST_P(EngineLongWalk, OtherProgramsCheckpointsLeaveTheSnapshotAndTheLogsIndexAlone) {
  // A walk well under way (its read threads started), and a second open of
  // the file. The locks that keep the walk's snapshot are the process's, on
  // the file and the log's index: another program may neither copy its
  // changes into the file, start the log over, nor (once no other program
  // has the file open) make the index anew, shorter than this process's
  // mapping of it; after all that the walk goes on with every record as it
  // was.
  const std::string path = h.Path("LONG.DAT");
  std::string walk = OpenAt(12);
  std::string record;
  std::vector<std::string> records{NumberedRecord(0)};  // the first, read by OpenAt
  for (int i = 0; i < 8000; ++i) ASSERT_EQ(h.Get(6, walk, 0, "", records.emplace_back(), 40), 0);
  std::string second = OpenAt(12);
  const std::string changed(32, '#');
  EXPECT_EQ(OtherProgram(path, "UPDATE k0 SET data = CAST(substr(data, 1, 8) || '" + changed +
                                   "' AS BLOB); PRAGMA wal_checkpoint(TRUNCATE);")
                .substr(0, 2),
            "1|")
      << "the checkpoint finds the walk's reader in its way";
  EXPECT_EQ(OtherProgram(path, "SELECT count(*) FROM k0;"), std::to_string(kRecords) + "\n");
  int16_t s = 0;
  while ((s = h.Get(6, walk, 0, "", records.emplace_back(), 40)) == 0) {
  }
  EXPECT_EQ(s, 9);
  records.pop_back();
  ASSERT_EQ(records.size(), static_cast<size_t>(kRecords));
  size_t unlike = 0;
  for (size_t i = 0; i < records.size(); ++i)
    unlike += records[i] != NumberedRecord(static_cast<int>(2 * i)) ? 1 : 0;
  EXPECT_EQ(unlike, 0u) << "records not as they were when the walk began";
  ASSERT_EQ(h.Close(second), 0);
  ASSERT_EQ(h.Close(walk), 0);
  std::string again = OpenAt(12);
  ASSERT_EQ(h.Get(6, again, 0, "", record, 40), 0);
  EXPECT_EQ(record.substr(8), changed) << "a walk begun afterwards sees the change";
}

TEST_P(EngineLongWalk, ADamagedPageEndsTheWalkWhereAWalkWithoutReadThreadsEndsIt) {
  // A page in the middle of the file's records made garbage, all of it (a
  // part would leave SQLite cells pointing anywhere, read differently from
  // walk to walk).
  const std::string path = h.Path("LONG.DAT");
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(0, std::ios::end);
    const auto size = static_cast<long>(file.tellg());
    file.seekp((size / 16384 / 2) * 16384);
    const std::string garbage(16384, '\xFF');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  const auto plain = WalkAlone(path, 0);

  ASSERT_NE(plain.second, 9) << "the damage is met";
  ASSERT_GT(plain.first.size(), 4000u) << "after several runs";
  const auto walked = WalkAlone(path, GetParam());

  EXPECT_EQ(walked.second, plain.second);
  EXPECT_EQ(walked.first, plain.first);
}

TEST_P(EngineLongWalk, ARecordCutShortEndsTheWalkRightBeforeIt) {
  // One record's bytes cut short, at places that fall in the first runs, in
  // the middle of a long run and in the part read side by side: the walk
  // hands out every record before it and then gives status 2, whatever its
  // runs and read threads.
  const std::string path = h.Path("LONG.DAT");
  for (const int number : {20, 2 * 1500 + 2, 2 * 33333}) {
    SCOPED_TRACE("record " + std::to_string(number));
    ASSERT_EQ(CutRecord(path, number), 1);
    const auto walked = WalkAlone(path, GetParam());
    EXPECT_EQ(walked.second, 2);
    EXPECT_EQ(walked.first, number == 0 ? std::vector<int>{} : Evens(0, number - 2, 2));
    MakeFile(h, "LONG.DAT");  // whole again for the next place
  }
}

TEST_P(EngineLongWalk, AFileMovedAwayDuringTheWalkIsWalkedToItsEnd) {
  // The walk's connection keeps the file open; readers side by side,
  // opening it by its name once the walk is long, cannot, and the walk goes
  // on by itself.
  std::string walk = OpenAt(12);
  std::vector<int> numbers{0};
  for (int i = 0; i < 100; ++i) ASSERT_EQ(Step(walk, 6, numbers), 0);
  ASSERT_EQ(std::rename(h.Path("LONG.DAT").c_str(), h.Path("MOVED.DAT").c_str()), 0);
  int16_t s = 0;
  while ((s = Step(walk, 6, numbers)) == 0) {
  }
  EXPECT_EQ(s, 9);
  EXPECT_EQ(numbers, Evens(0, 2 * kRecords - 2, 2));
}

TEST_P(EngineLongWalk, RunsOfGetsGiveWhatTheGetsOneByOneGive) {
  // The whole file in runs (GetRun) and get by get (Get Next, then Get
  // Position), on a data buffer longer than the records and a key buffer
  // longer than the key: each record's whole buffers and address, where a
  // run stops (its size, or the record at stopAfter), and the buffers and
  // the walk after the last run.
  struct Gets {
    std::vector<std::string> records, keys;
    std::vector<uint32_t> positions;
    std::vector<size_t> runEnds;
    int16_t status = 0;
  };
  for (const size_t spare : {size_t{0}, size_t{6}}) {
    Gets expected;                // the walk get by get, made first
    std::vector<uint32_t> stops;  // addresses runs are asked to stop after
    const auto walk = [&](bool inRuns) {
      Gets g;
      std::string block = OpenAt(12);
      std::string record(40 + spare, '#'), key(12, '+');
      if (!inRuns) {
        for (;;) {
          uint16_t length = static_cast<uint16_t>(record.size());
          g.status = h.engine.Call(op::kGetNext, block, record.data(), length, key, 0);
          if (g.status != 0) break;
          std::string address(40 + spare, '#');
          uint16_t four = 4;
          EXPECT_EQ(h.engine.Call(op::kGetPosition, block, address.data(), four, key, 0), 0);
          g.records.push_back(record);
          g.keys.push_back(key);
          g.positions.push_back(static_cast<uint32_t>(Address(address)));
        }
        return g;
      }
      RecordRunOut run;
      for (int n = 0;; ++n) {
        // Runs of 1 to 5,000 records; every seventh stops early at the
        // address of the record 999 records on in the one-by-one walk.
        run.most = 1 + (n * 997) % 5000;
        run.stopAfter = 0;
        if (n % 7 == 3 && !stops.empty()) run.stopAfter = static_cast<int32_t>(stops.back());
        h.engine.GetRun(op::kGetNext, block, record, static_cast<uint16_t>(record.size()), key, 0,
                        run);
        const size_t r = record.size(), k = key.size();
        for (int i = 0; i < run.count; ++i) {
          g.records.push_back(run.records.substr(static_cast<size_t>(i) * r, r));
          g.keys.push_back(run.keys.substr(static_cast<size_t>(i) * k, k));
          g.positions.push_back(run.positions[static_cast<size_t>(i)]);
        }
        g.runEnds.push_back(g.records.size());
        if (run.count > 0) {
          EXPECT_EQ(record, g.records.back()) << "the data buffer as the last get left it";
          EXPECT_EQ(key, g.keys.back()) << "the key buffer as the last get left it";
        }
        if (run.status != 0) {
          g.status = run.status;
          return g;
        }
        EXPECT_TRUE(run.count == run.most ||
                    static_cast<int32_t>(g.positions.back()) == run.stopAfter)
            << "a run ends at its size or at stopAfter";
        if (g.positions.size() + 999 < expected.positions.size())
          stops.push_back(expected.positions[g.positions.size() + 999]);
      }
    };
    expected = walk(false);
    const Gets inRuns = walk(true);
    EXPECT_EQ(expected.records.size(), static_cast<size_t>(kRecords - 1));
    EXPECT_EQ(inRuns.status, expected.status);
    EXPECT_EQ(inRuns.positions, expected.positions) << "spare " << spare;
    EXPECT_TRUE(inRuns.records == expected.records) << "spare " << spare;
    EXPECT_TRUE(inRuns.keys == expected.keys) << "spare " << spare;
    EXPECT_GT(inRuns.runEnds.size(), 20u);
  }
}

INSTANTIATE_TEST_SUITE_P(ReadThreads, EngineLongWalk, ::testing::Values(0, 1, 4),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return "threads" + std::to_string(p.param);
                         });

}  // namespace
}  // namespace hv::engine::testing
