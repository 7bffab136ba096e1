// The rest of a walk by key 0, read side by side by several threads, each on
// a connection of its own that reads the file's bytes as they are (immutable:
// no locks, no log).
//
// That is sound only while the file alone holds the state the walk reads and
// nothing changes its bytes: a snapshot whose log has been copied into the
// file and whose read transaction stays open for as long as this walk runs
// (Store::FileHoldsSnapshot), or a file read as immutable anyway. For the
// latter, `unchanged` tells whether the bytes are still as they were: a
// reader stops (and the walk fails) once they are not, before each chunk and
// every so often inside a read, so that no read of a changing file can run
// on and on; the destructor stops every read the same way.
//
// The keys after the walk's current record are cut into chunks at `splits`
// (key-0 bytes taken from the file's records, ascending): chunk 0 runs from
// the record after the current one up to the first split, chunk i from split
// i-1 up to split i, the last to the end. Reader r reads chunks r, r + n,
// r + 2n... in runs of at most runRecords records or runBytes bytes, and
// keeps at most two runs ready; Next hands the runs out in key order, so the
// records come exactly as one walk would give them.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/record_run.h"
#include "engine/sqlite_util.h"

namespace hv::engine {

class ParallelWalk {
 public:
  struct Setup {
    std::string path;                 // the file, as the store opened it
    std::vector<std::string> splits;  // ascending, above fromKey; at least one
    std::string fromKey;              // the walk goes on after this record
    int64_t fromId = 0;
    size_t keyLength = 0;  // key 0's length
    uint16_t recordLength = 0;
    bool variable = false;  // records may be longer than recordLength
    size_t runRecords = 1;
    size_t runBytes = 1;
    int readers = 2;
    // 0 while the file's bytes are as the walk began, else the status to
    // give (called on the readers' threads); none: they cannot change.
    std::function<int16_t()> unchanged;
  };

  // Null when the connections or the threads cannot be had.
  static std::unique_ptr<ParallelWalk> Start(Setup setup);
  ~ParallelWalk();
  ParallelWalk(const ParallelWalk&) = delete;
  ParallelWalk& operator=(const ParallelWalk&) = delete;

  // The next run, in key order: 0 with `run` holding it (the buffers run held
  // go back to the readers), 9 after the last one, or the status of a read
  // that failed (nothing is handed out after it).
  int16_t Next(RecordRun& run);

 private:
  struct Ready {
    RecordRun* run = nullptr;
    int16_t status = 0;
    bool chunkEnd = false;
  };
  struct Reader {
    ParallelWalk* walk = nullptr;
    sqlite3* db = nullptr;
    int looks = 0;  // progress-handler calls since the last look at the file
    std::vector<std::unique_ptr<RecordRun>> runs;  // its buffers
    std::vector<RecordRun*> free;
    std::deque<Ready> ready;
    std::condition_variable room;
  };

  explicit ParallelWalk(Setup setup);
  void Read(size_t r);  // reader r's thread
  // Reads one stretch of a chunk (see ChunkSql) into runs, publishing each
  // run that fills up; false when the walk stops (a failure is published).
  bool ReadPart(size_t r, Statement& statement, bool sameKey, bool after, const std::string& low,
                const std::string* high, RecordRun*& run);
  bool ReadRows(size_t r, sqlite3_stmt* statement, RecordRun*& run);
  RecordRun* TakeFree(size_t r);
  // SQLite's progress handler of reader r's connection: nonzero ends the
  // statement under way.
  static int Progress(void* reader);
  void Publish(size_t r, RecordRun* run, int16_t status, bool chunkEnd);

  Setup setup_;
  size_t chunks_ = 0;
  size_t chunk_ = 0;  // the chunk Next hands out from
  bool failed_ = false;
  std::mutex lock_;
  std::condition_variable ready_;
  std::atomic<bool> stopping_{false};
  std::vector<Reader> readers_;
  std::vector<std::thread> threads_;
};

}  // namespace hv::engine
