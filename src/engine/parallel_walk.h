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
// The keys after the walk's current record are cut into chunks at splits:
// the keys of records spread evenly over the file's addresses, ascending,
// those above the current key only. Chunk 0 runs from the record after the
// current one up to the first split, chunk i from split i-1 up to split i,
// the last to the end. Each reader opens its connection and looks up its
// share of the splits on its own thread (an address gives every connection
// to the unchanged file the same key); once all shares are in, reader r reads
// chunks r, r + n, r + 2n... in runs of at most runRecords records or
// runBytes bytes, and keeps at most two runs ready; Next hands the runs out
// in key order, so the records come exactly as one walk would give them. A
// reader that cannot open its connection fails its first chunk (and with it
// the walk); one whose look-ups fail leaves its splits out, so its
// neighbours' chunks are longer. A reader that raises (memory runs out)
// stops every reader, and the walk fails with status 2.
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
#include <vector>

#include "engine/record_run.h"
#include "engine/sqlite_util.h"
#include "platform/executor.h"

namespace hv::engine {

class ParallelWalk {
 public:
  struct Setup {
    std::string path;  // the file, as the store opened it
    // The splits: the keys of the records at or after `splits` addresses
    // spread evenly over 1..lastId (at least two).
    int64_t lastId = 0;
    size_t splits = 0;
    std::string fromKey;  // the walk goes on after this record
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

  // Null when the threads cannot be had.
  static std::unique_ptr<ParallelWalk> Start(Setup setup);
  ~ParallelWalk();
  ParallelWalk(const ParallelWalk&) = delete;
  ParallelWalk& operator=(const ParallelWalk&) = delete;

  // The next run, in key order: 0 with `run` holding it (the buffers run held
  // go back to the readers), 9 after the last one, or the status of a read
  // that failed (nothing is handed out after it).
  int16_t Next(RecordRun& run);
  // Whether Next would give a run (or the end, or a failure) without waiting
  // for a read.
  bool NextReady();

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
    std::vector<std::string> splits;  // its share, until all are in
    std::deque<Ready> ready;
    std::condition_variable room;
  };

  explicit ParallelWalk(Setup setup);
  void Read(size_t r);  // reader r's thread
  // Reader r raised: every reader stops and the walk fails.
  void Break();
  // Opens reader r's connection; SQLite's result code.
  int Open(size_t r);
  // Looks up reader r's share of the splits.
  void FindSplits(size_t r);
  // Adds reader r's share of the splits to all of them and waits until every
  // reader's is in; false when the walk stops first.
  bool AwaitSplits(size_t r);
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
  // The splits, known to all once split_ is true, and the readers still
  // looking their shares up.
  std::vector<std::string> splits_;
  bool split_ = false;
  size_t splitting_ = 0;
  std::condition_variable splitDone_;
  size_t chunks_ = 0;
  size_t chunk_ = 0;  // the chunk Next hands out from
  bool failed_ = false;
  bool broken_ = false;  // a reader raised
  std::mutex lock_;
  std::condition_variable ready_;
  std::atomic<bool> stopping_{false};
  std::vector<Reader> readers_;
  std::unique_ptr<platform::ThreadPool> pool_;  // a worker a reader
};

}  // namespace hv::engine
