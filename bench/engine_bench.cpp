// The record engine on files of a million records of 160 bytes, inserted in
// random key order:
// - EngineWalkKey0: Get First, then Get Next and Get Position per record to
//   the end of key 0, as the export reads a file;
// - PlainTableWalkByIndex: the same records in a plain rowid table with an
//   index on the key, stepped through the index by one prepared statement
//   (every row a lookup in the table): the baseline the walk is measured
//   against; PlainTableWalkInStorageOrder steps the table itself;
// - EngineGetGreaterOrEqualRandom and EngineGetDirectRandom: single seeks;
// - EngineBulkInsert: a million inserts between begin (19) and end (20)
//   transaction; EngineBulkLoad the same records through the engine's bulk
//   load (what hvtool load, convert and demo use); PlainTableBulkInsert the
//   same into the plain table.
// "per_record" is the time per record (the walks' on the wall clock, as the
// read threads' work is not on the walking thread's processor time); "allocs" heap allocations per
// record; "rss_mb" the resident memory after the walk, "peak_rss_mb" the process's peak so far. The
// files are built once under $TMPDIR/hvbench-engine and kept for later runs (delete the folder to
// build them again).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/bulk_load.h"
#include "engine/record_engine.h"
#include "platform/little_endian.h"
#include "testing/allocation_count.h"

namespace hv {
namespace {

constexpr int kRecords = 1'000'000;
constexpr uint16_t kRecordLength = 160;

std::string BenchDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/hvbench-engine/";
  ::mkdir(dir.c_str(), 0755);
  return dir;
}

void PutWord(std::string& s, size_t at, uint16_t v) { WriteLE16(s.data() + at, v); }

// Key 0: a 10-digit account number (unique); key 1: a 4-byte signed amount
// (duplicates).
std::string Structure() {
  std::string s(48, '\0');
  PutWord(s, 0, kRecordLength);
  PutWord(s, 2, 4096);
  PutWord(s, 4, 2);
  PutWord(s, 16, 1);
  PutWord(s, 18, 10);
  PutWord(s, 32, 11);
  PutWord(s, 34, 4);
  PutWord(s, 36, 0x0101);
  s[42] = 1;
  return s;
}

// Record i of the file: account 7919 * i spread over the key space.
void MakeRecord(int i, std::string& record) {
  char account[16];
  std::snprintf(account, sizeof account, "%010lld", (7919LL * i) % 10'000'000'019LL);
  record.assign(kRecordLength, ' ');
  std::memcpy(record.data(), account, 10);
  const int32_t amount = (i * 37) % 20011 - 10000;
  std::memcpy(record.data() + 10, &amount, 4);
  for (int j = 14; j < kRecordLength; ++j) record[j] = static_cast<char>('A' + (i + j) % 26);
}

// The order of insertion: a fixed shuffle, so keys arrive at random.
std::vector<int> InsertionOrder() {
  std::vector<int> order(kRecords);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(2026));
  return order;
}

std::string NameKey(const std::string& path) { return path + " " + std::string(1, '\0'); }

// Builds the engine's file with Call; returns 0 or the failing status.
int16_t BuildEngineFile(const std::string& path) {
  engine::RecordEngine engine;
  std::string block(128, ' ');
  std::string key = NameKey(path);
  std::string data = Structure();
  uint16_t length = static_cast<uint16_t>(data.size());
  int16_t s = engine.Call(14, block, data.data(), length, key, 0);
  if (s == 0) s = engine.Call(0, block, data.data(), length, key, 0);
  if (s != 0) return s;
  std::string none;
  std::string keyBuffer(10, ' ');
  s = engine.Call(19, block, none.data(), length, keyBuffer, 0);
  std::string record;
  for (int i : InsertionOrder()) {
    if (s != 0) break;
    MakeRecord(i, record);
    length = kRecordLength;
    s = engine.Call(2, block, record.data(), length, keyBuffer, 0);
  }
  const int16_t end = engine.Call(20, block, none.data(), length, keyBuffer, 0);
  engine.Call(1, block, none.data(), length, keyBuffer, 0);
  return s != 0 ? s : end;
}

void BuildPlainTable(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE t(id INTEGER PRIMARY KEY, key BLOB NOT NULL, data BLOB NOT NULL);"
               "CREATE INDEX t_key ON t(key); BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* put = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t(key, data) VALUES(?1, ?2)", -1, &put, nullptr);
  std::string record;
  for (int i : InsertionOrder()) {
    MakeRecord(i, record);
    sqlite3_bind_blob(put, 1, record.data(), 10, SQLITE_STATIC);
    sqlite3_bind_blob(put, 2, record.data(), kRecordLength, SQLITE_STATIC);
    sqlite3_step(put);
    sqlite3_reset(put);
  }
  sqlite3_finalize(put);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// The two files of the walks, built when missing (a marker says complete).
struct WalkFiles {
  std::string engineFile, plainFile;
  bool ready = false;
};

WalkFiles EnsureFiles() {
  WalkFiles f;
  const std::string dir = BenchDir();
  f.engineFile = dir + "WALK.DAT";
  f.plainFile = dir + "plain.db";
  const std::string done = dir + "complete-2";
  if (!Exists(done)) {
    std::remove(f.engineFile.c_str());
    std::remove(f.plainFile.c_str());
    if (BuildEngineFile(f.engineFile) != 0) return f;
    BuildPlainTable(f.plainFile);
    std::ofstream(done) << "built\n";
  }
  f.ready = true;
  return f;
}

double ResidentMb() {
  long pages = 0;
  long resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double PeakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Report(benchmark::State& state, int64_t records, uint64_t allocations) {
  state.SetItemsProcessed(records);
  state.counters["per_record"] = benchmark::Counter(
      static_cast<double>(records), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(records);
  state.counters["rss_mb"] = ResidentMb();
  state.counters["peak_rss_mb"] = PeakMb();
}

void EngineWalkKey0(benchmark::State& state) {
  const WalkFiles files = EnsureFiles();
  if (!files.ready) return state.SkipWithError("the engine file could not be built");
  // The engine's read threads: none, one a run ahead, or that many side by side.
  engine::EngineOptions options;
  options.readThreads = static_cast<int>(state.range(0));
  engine::RecordEngine engine(options);
  std::string block(128, ' ');
  std::string key = NameKey(files.engineFile);
  std::string record(kRecordLength, ' ');
  uint16_t length = kRecordLength;
  if (engine.Call(0, block, record.data(), length, key, 0) != 0) {
    return state.SkipWithError("open failed");
  }
  key.assign(10, ' ');
  int64_t total = 0;
  uint64_t allocations = 0;
  for (auto _ : state) {
    const uint64_t before = testing::AllocationCount();
    int64_t n = 0;
    length = kRecordLength;
    int16_t s = engine.Call(12, block, record.data(), length, key, 0);
    while (s == 0) {
      ++n;
      uint16_t positionLength = kRecordLength;
      char position[kRecordLength];
      engine.Call(22, block, position, positionLength, key, 0);
      length = kRecordLength;
      s = engine.Call(6, block, record.data(), length, key, 0);
    }
    allocations += testing::AllocationCount() - before;
    if (s != 9 || n != kRecords) state.SkipWithError("the walk did not reach every record");
    total += n;
    benchmark::DoNotOptimize(record.data());
  }
  Report(state, total, allocations);
}
BENCHMARK(EngineWalkKey0)
    ->ArgName("readThreads")
    ->Arg(0)
    ->Arg(1)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void PlainTableWalk(benchmark::State& state, const char* sql) {
  const WalkFiles files = EnsureFiles();
  if (!files.ready) return state.SkipWithError("the engine file could not be built");
  sqlite3* db = nullptr;
  sqlite3_open_v2(files.plainFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* walk = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &walk, nullptr);
  char record[kRecordLength];
  int64_t total = 0;
  uint64_t allocations = 0;
  for (auto _ : state) {
    const uint64_t before = testing::AllocationCount();
    int64_t n = 0;
    while (sqlite3_step(walk) == SQLITE_ROW) {
      std::memcpy(record, sqlite3_column_blob(walk, 1), kRecordLength);
      ++n;
    }
    sqlite3_reset(walk);
    allocations += testing::AllocationCount() - before;
    total += n;
    benchmark::DoNotOptimize(record);
  }
  sqlite3_finalize(walk);
  sqlite3_close(db);
  Report(state, total, allocations);
}

void PlainTableWalkByIndex(benchmark::State& state) {
  PlainTableWalk(state, "SELECT key, data FROM t ORDER BY key");
}
BENCHMARK(PlainTableWalkByIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

void PlainTableWalkInStorageOrder(benchmark::State& state) {
  PlainTableWalk(state, "SELECT key, data FROM t ORDER BY id");
}
BENCHMARK(PlainTableWalkInStorageOrder)->Unit(benchmark::kMillisecond)->Iterations(3);

// Single seeks on the walk file; the engine stays open across iterations.
void EngineSeek(benchmark::State& state, bool direct) {
  const WalkFiles files = EnsureFiles();
  if (!files.ready) return state.SkipWithError("the engine file could not be built");
  engine::RecordEngine engine;
  std::string block(128, ' ');
  std::string key = NameKey(files.engineFile);
  std::string record(kRecordLength, ' ');
  uint16_t length = kRecordLength;
  if (engine.Call(0, block, record.data(), length, key, 0) != 0) {
    return state.SkipWithError("open failed");
  }
  key.assign(10, ' ');
  std::mt19937 random(99);
  int64_t found = 0;
  for (auto _ : state) {
    length = kRecordLength;
    int16_t s = 0;
    if (direct) {
      const int32_t address = static_cast<int32_t>(random() % kRecords) + 1;
      std::memcpy(record.data(), &address, 4);
      s = engine.Call(23, block, record.data(), length, key, 0);
    } else {
      std::snprintf(key.data(), 11, "%010llu",
                    static_cast<unsigned long long>(random()) * 7 % 10'000'000'000ULL);
      s = engine.Call(9, block, record.data(), length, key, 0);
    }
    found += s == 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void EngineGetGreaterOrEqualRandom(benchmark::State& state) { EngineSeek(state, false); }
BENCHMARK(EngineGetGreaterOrEqualRandom)->Unit(benchmark::kMicrosecond);

void EngineGetDirectRandom(benchmark::State& state) { EngineSeek(state, true); }
BENCHMARK(EngineGetDirectRandom)->Unit(benchmark::kMicrosecond);

// Each iteration handled all kRecords records: items a second and the time
// a record.
void CountRecordsOfEveryIteration(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["per_record"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kRecords),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void EngineBulkInsert(benchmark::State& state) {
  const std::string path = BenchDir() + "BULK.DAT";
  for (auto _ : state) {
    std::remove(path.c_str());
    if (BuildEngineFile(path) != 0) state.SkipWithError("an insert failed");
  }
  std::remove(path.c_str());
  CountRecordsOfEveryIteration(state);
  state.counters["peak_rss_mb"] = PeakMb();
}
BENCHMARK(EngineBulkInsert)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same records through the bulk load into a new file.
void EngineBulkLoad(benchmark::State& state) {
  const std::string path = BenchDir() + "BULKLOAD.DAT";
  for (auto _ : state) {
    std::remove(path.c_str());
    engine::RecordEngine engine;
    std::string block(128, ' ');
    std::string key = NameKey(path);
    std::string data = Structure();
    uint16_t length = static_cast<uint16_t>(data.size());
    if (engine.Call(14, block, data.data(), length, key, 0) != 0)
      return state.SkipWithError("create failed");
    engine::BulkLoad load;
    int16_t s = load.Begin(path);
    std::string record;
    for (int i : InsertionOrder()) {
      if (s != 0) break;
      MakeRecord(i, record);
      s = load.Add(record.data(), record.size(), i);
    }
    if (s == 0) s = load.Finish();
    if (s != 0) state.SkipWithError("the load failed");
  }
  std::remove(path.c_str());
  CountRecordsOfEveryIteration(state);
  state.counters["peak_rss_mb"] = PeakMb();
}
BENCHMARK(EngineBulkLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

// For comparison: the same records appended to the plain table in one
// transaction.
void PlainTableBulkInsert(benchmark::State& state) {
  const std::string path = BenchDir() + "bulk-plain.db";
  for (auto _ : state) {
    std::remove(path.c_str());
    BuildPlainTable(path);
  }
  std::remove(path.c_str());
  CountRecordsOfEveryIteration(state);
}
BENCHMARK(PlainTableBulkInsert)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace hv
