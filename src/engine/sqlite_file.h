// An open of one of the engine's own files: the current position and the
// read-ahead of one position block.
//
// The current position is a key path, a record address and the record's
// order-preserving key bytes on that path. A seek reads the one record it
// finds. Get next and get previous read ahead: statements step through the
// following records (16, then up to 1024 records or 256 KiB at a time; the
// rest of the current key's records, then the keys beyond) into a buffer and
// are reset at once, and the gets after it are served from the buffer
// without a query. So a walk reads the file in runs. The runs come from the
// store's snapshot (see sqlite_store.h), which other programs' writes leave
// alone; a file read without one holds no read lock between calls. A write
// through this connection empties the buffers.
//
// Once a walk has gone on for a few runs of the largest size, and reads take
// no locks (a snapshot or an immutable file), each next run (up to 4096
// records or 1 MiB) is read on a thread of the open's own while the run
// before it is handed out: the same statements and the same records as
// without it, a run ahead. Every other use of the connection waits for that
// read first (Store::FinishReads), and a run read ahead is dropped when the
// walk turns elsewhere. With more read threads allowed, a forward walk by
// key 0 of a file whose bytes alone hold the snapshot reads the rest of the
// walk with that many threads instead (ParallelWalk); until their first run
// is there, the walk reads its next runs itself (theirs then leave out what
// it has read), so it never waits for them to start. Should one of them
// fail, the walk goes on from its last record as without them, so a damaged
// file gives the status and the records a plain walk gives.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/background_read.h"
#include "engine/engine_file.h"
#include "engine/parallel_walk.h"
#include "engine/record_run.h"
#include "engine/sqlite_store.h"

namespace hv::engine {

class SqliteFile : public EngineFile, private CursorHolder {
 public:
  // readThreads: see EngineOptions.
  SqliteFile(std::shared_ptr<Store> store, bool readOnly, int readThreads = 1);
  ~SqliteFile() override;

  int16_t Get(GetOp op, char* data, uint16_t& dataLength, std::string& key,
              int16_t keyNumber) override;
  int16_t GetPosition(char* data, uint16_t& dataLength) override;
  int16_t GetDirect(char* data, uint16_t& dataLength, std::string& key, int16_t keyNumber) override;
  // The records of the run read ahead that are left, without a query each.
  bool TakeNextAtHand(std::string& data, uint16_t dataLength, std::string& key, int16_t keyNumber,
                      RecordRunOut& run) override;
  int16_t Insert(const char* data, uint16_t dataLength, std::string& key,
                 int16_t keyNumber) override;
  int16_t Stat(char* data, uint16_t& dataLength, std::string& key) override;
  int16_t Close() override;

 private:
  using ReadAhead = RecordRun;
  // Forward same key, forward beyond, backward same key, backward beyond.
  struct PathCursors {
    Statement parts[4];
  };
  // The run after ahead_, read by background_: none, being read, read.
  enum class NextRun { kNone, kReading, kRead };

  void ResetCursors() override;
  void FinishReads() override;
  int16_t CheckBuffers(uint16_t dataLength, const std::string& key, int16_t keyNumber) const;
  // Reads up to batch records (and about `bytes`) on path from (seek, id) in
  // a direction into `into`; 9 (or 4 with mustEqual) when there is none.
  int16_t Fill(ReadAhead& into, const std::string& seek, int16_t path, Direction direction,
               int64_t id, size_t batch, size_t bytes, bool mustEqual);
  // Fills ahead_ on the connection, after every read in the background.
  int16_t FillNow(int16_t path, Direction direction, int64_t id, size_t batch, bool mustEqual);
  // Starts the read of the run after ahead_ in the background, where that
  // is worth it and allowed.
  void ReadNextRunAhead();
  // Whether a run read ahead was taken, and the status of its read.
  struct TakenRun {
    bool taken = false;
    int16_t status = 0;
  };
  // Makes the run read in the background ahead_; not taken when there is none.
  TakenRun TakeNextRun();
  // The same for the walk side by side: the readers' next run, or until
  // their first one is there the next run read by the walk itself; not
  // taken once that walk has ended or failed (it is dropped).
  TakenRun TakeParallelRun();
  // Starts reading the rest of the walk side by side; false when it cannot.
  bool StartParallelWalk();
  // Drops what was read ahead in the background (waiting for it).
  void DropReadAhead();
  void ReadNextRun();  // on background_'s thread
  // Hands out the next record read ahead and makes it current.
  void TakeNext(char* data, std::string& key);
  int16_t Step(int16_t path, Direction direction, char* data, std::string& key);
  // Puts the current record on another key path (8 when it has no place there).
  int16_t MoveToPath(int16_t path);
  // Appends the records of one part of a run (see CursorSql) to `into`
  // until n reaches batch or its bytes reach `bytes`; rc is the last step's
  // result (SQLITE_CORRUPT for a row that is not a whole record).
  int16_t ReadRows(ReadAhead& into, const std::string& seek, int16_t path, Direction direction,
                   bool sameKey, int64_t id, size_t batch, size_t bytes, size_t& n, int& rc);
  Statement& CursorFor(int16_t path, Direction direction, bool sameKey, int& rc);
  int16_t ReadById(int64_t id, std::string& record);

  std::shared_ptr<Store> store_;  // first member: outlives the statements below
  bool readOnly_;
  uint16_t recordLength_;
  size_t maxBatch_;
  bool variable_;          // records longer than recordLength_ are kept whole
  uint16_t capacity_ = 0;  // the data buffer of the get under way
  uint16_t returned_ = 0;  // the bytes it received
  std::vector<PathCursors> cursors_;
  Statement byId_;
  ReadAhead ahead_;

  int16_t path_ = -1;       // key path of the current position
  int64_t currentId_ = 0;   // address of the current record; 0 none
  bool onPath_ = false;     // the current record has a place on path_
  std::string currentKey_;  // its key bytes on path_
  std::string seekKey_;     // bound to the statement that seeks
  std::string record_;      // scratch record

  // The run after ahead_, read in the background, and what its read gave.
  size_t longRuns_ = 0;  // runs of maxBatch_ in a row on one path
  size_t backgroundBatch_;
  NextRun nextRun_ = NextRun::kNone;
  ReadAhead next_;
  std::string nextSeek_;
  int64_t nextId_ = 0;
  int16_t nextStatus_ = 0;
  std::exception_ptr nextFailure_;
  int readThreads_;
  bool parallelTried_ = false;  // for the walk under way
  bool parallelTaken_ = false;  // a run of parallel_ has been handed out
  std::unique_ptr<ParallelWalk> parallel_;
  std::unique_ptr<BackgroundRead> background_;  // last: its thread stops first
};

}  // namespace hv::engine
