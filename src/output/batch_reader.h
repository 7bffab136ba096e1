// The walk of the export loop: the range of a cursor read into batches of
// raw records, on a thread of its own or on the loop's thread.
//
// The reader takes runs of records from the cursor (RangeCursor::NextRun,
// bytes only) into a ring of batches and hands each full batch on: with
// workers, to the format jobs (format_jobs.h), the loop taking the batches
// back in order with Take; without, it formats the batch itself and hands
// it straight to the loop's consumer. The ring bounds the read-ahead: round
// r (0, 1, ...) is filled only once the loop has taken round r - depth + 2,
// so the batch taken last and the one being taken are never overwritten.
// The last batch says how the walk ended (the range done, a record-manager
// status, or what the read raised). Every record goes through the walk's
// check (engine/walk_check.h) in walk order before it goes into a batch; the
// first that breaks it ends the walk there with status 2, the cursor left
// on that record.
//
// While a reader thread runs, it alone touches the cursor and the record
// manager; the loop's thread reads them again only after Stop.
//
// Lock waits: the record manager tells its watcher about a wait from inside
// the read that waits. The batch read before the wait is handed on first,
// and the wait is served by the observer's watcher on the loop's thread
// once the loop has taken every record before it: with a reader thread, the
// call is handed to the loop's thread, which makes it while it waits in
// Take; on the loop's thread, the consumer takes the batch before the call
// is made. A call that comes once the loop is ending is answered "give up".
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>

#include "engine/walk_check.h"
#include "output/format_jobs.h"
#include "output/record_batch.h"
#include "platform/doorbell.h"
#include "platform/record_manager.h"
#include "records/key_range.h"

namespace hv::output {

// The loop's side of the batches, on the loop's thread.
class BatchConsumer {
 public:
  virtual ~BatchConsumer() = default;
  // Takes the batch's records; false once the loop needs no more.
  virtual bool Consume(const RecordBatch& batch) = 0;
};

class BatchReader : private LockWaitWatcher {
 public:
  // Records a batch holds.
  static constexpr int kBatchRecords = 4096;

  struct Setup {
    RangeCursor* cursor = nullptr;       // started: its first record current
    engine::WalkCheck* check = nullptr;  // has taken no record yet
    RecordBatch* ring = nullptr;
    size_t depth = 0;  // batches in the ring, at least 3
    size_t pieceSize = 0;
    size_t captionSize = 0;
    LockWaitWatcher* waits = nullptr;  // the observer's watcher, or null
  };

  // A reader on a thread of its own, handing batches to `jobs`, which ring
  // `built` (the loop's bell) when one is ready.
  BatchReader(const Setup& setup, FormatJobs& jobs, Doorbell& built);
  // A reader on the loop's thread, formatting with `encoder` and handing
  // each batch to `consumer`.
  BatchReader(const Setup& setup, RecordEncoder& encoder, BatchConsumer& consumer);
  // Stops the walk (Stop).
  ~BatchReader() override;
  BatchReader(const BatchReader&) = delete;
  BatchReader& operator=(const BatchReader&) = delete;

  // Whether the reader's thread could be started (nothing is done if not).
  bool started() const { return inline_ || thread_.joinable(); }

  // With a thread: the batch of `round` once it is built, every round
  // before it having been taken; the lock waits the walk meets meanwhile are
  // served. Raises what the reader's own work raised when it ended without
  // that batch.
  const RecordBatch& Take(uint64_t round);
  // On the loop's thread: reads and hands on batches until the walk has
  // ended or the consumer needs no more; raises what the consumer raised
  // while a lock wait was served.
  void ReadAll();

  // Ends the walk: a read in a lock wait gives it up, the thread is joined,
  // the record manager's watcher is the observer's again. Done once.
  void Stop();

 private:
  enum class CallState : int { kNone, kAsked, kAnswered };

  void Walk();
  // One round: waits for room, fills the batch, hands it on; false once
  // there is nothing more to read.
  bool Round();
  bool Open();
  void Fill();
  void Submit();
  void AddCurrent();
  void AddRunRecords();
  size_t AdmitRunRecords(size_t n);
  void End(int16_t status, std::exception_ptr failure);

  bool KeepWaiting(const std::string& path, int waitedMs) override;
  void WaitEnded(const std::string& path, int waitedMs, int16_t status) override;
  bool Ask(bool keepWaiting, const std::string& path, int waitedMs, int16_t status);
  void Answer(bool stopping);

  RangeCursor& cursor_;
  engine::WalkCheck& check_;
  RecordBatch* ring_;
  size_t depth_;
  size_t pieceSize_;
  size_t captionSize_;
  LockWaitWatcher* runWatcher_;
  const bool inline_;
  FormatJobs* jobs_ = nullptr;
  Doorbell* built_ = nullptr;
  RecordEncoder* encoder_ = nullptr;
  BatchConsumer* consumer_ = nullptr;
  Doorbell wake_;  // the reader thread waits on it

  // The walk's own state.
  uint64_t next_ = 0;
  RecordBatch* open_ = nullptr;  // null once handed over early
  bool carried_ = true;          // the cursor's record belongs to the next batch
  bool ended_ = false;
  bool carriedEnd_ = false;
  int16_t carriedStatus_ = 0;
  std::exception_ptr carriedFailure_;
  engine::WalkCheck::Breach breach_ = engine::WalkCheck::Breach::kNone;
  RecordRunOut runOut_;
  size_t runAdded_ = 0;
  int32_t runResume_ = 0;
  bool inRun_ = false;

  // On the loop's thread without a reader thread.
  bool consumerDone_ = false;
  std::exception_ptr consumerFailure_;

  // Shared with the loop's thread, through the bells.
  std::atomic<uint64_t> taken_{0};
  std::atomic<uint64_t> submitted_{0};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> exited_{false};
  std::exception_ptr readerFailure_;  // read after exited_
  std::atomic<CallState> call_{CallState::kNone};
  uint64_t callRound_ = 0;
  bool callKeepWaiting_ = false;
  std::string callPath_;
  int callWaitedMs_ = 0;
  int16_t callStatus_ = 0;
  bool callAnswer_ = false;
  bool runWaitOpen_ = false;

  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace hv::output
