// The walk of the export loop as the fill of the executor's ordered map
// (platform/executor.h): the range of a cursor read into batches of raw
// records, one batch a call, on the map's fill thread or, with one job, on
// the loop's thread.
//
// Each call takes runs of records from the cursor (RangeCursor::NextRun,
// bytes only) into the batch until it is full or the walk ends; the batch
// that ends the walk says how (the range done, a record-manager status, or
// what the read raised), and the next call answers that the stream has
// ended. Every record goes through the walk's check (engine/walk_check.h) in
// walk order before it goes into a batch; the first that breaks it ends the
// walk there with status 2, the cursor left on that record.
//
// While the map's fill thread runs, it alone touches the cursor and the
// record manager; the loop's thread reads them again only once the map has
// stopped.
//
// Lock waits: the record manager tells its watcher about a wait from inside
// the read that waits, on the fill's thread. The fill asks the loop's thread
// (OrderedMap::Wake), and the loop's thread answers (OnWake) once it has
// taken every batch before the one being filled: it first takes the records
// of that batch read before the wait (formatted on its own thread with an
// encoder of its own; the batch then skips them when it is handed out) and
// then makes the call to the observer's watcher, exactly where a walk of
// one record at a time would have waited. A call that comes once the loop
// is ending is answered "give up" without the observer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "engine/walk_check.h"
#include "output/record_batch.h"
#include "platform/doorbell.h"
#include "platform/executor.h"
#include "platform/record_manager.h"
#include "records/key_range.h"

namespace hv::output {

// The loop's side of the batches, on the loop's thread.
class BatchConsumer {
 public:
  virtual ~BatchConsumer() = default;
  // Takes the batch's records from batch.skip on; false once the loop needs
  // no more.
  virtual bool Consume(const RecordBatch& batch) = 0;
};

class BatchFill : private LockWaitWatcher {
 public:
  // Records a batch holds.
  static constexpr int kBatchRecords = 4096;

  struct Setup {
    RangeCursor* cursor = nullptr;       // started: its first record current
    engine::WalkCheck* check = nullptr;  // has taken no record yet
    size_t pieceSize = 0;
    size_t captionSize = 0;
    LockWaitWatcher* waits = nullptr;  // the observer's watcher, or null
    RecordEncoder* encoder = nullptr;  // the loop's thread's own
    BatchConsumer* consumer = nullptr;
  };

  explicit BatchFill(const Setup& setup);
  ~BatchFill() override;
  BatchFill(const BatchFill&) = delete;
  BatchFill& operator=(const BatchFill&) = delete;

  // The map this fill serves; from here until Unwatch the record manager's
  // lock waits come to the fill.
  void Serve(platform::OrderedMap<RecordBatch>& map);
  // The record manager's watcher is the observer's again (once the map has
  // stopped).
  void Unwatch();

  // The map's fill: the next batch; false once the stream has ended.
  bool Fill(RecordBatch& batch);
  // The map's onWake, on the loop's thread: answers a lock-wait call once
  // the loop has taken every batch before it (false: not yet).
  bool OnWake();
  // The loop has taken (consumed) this many batches.
  void Taken(uint64_t batches) { taken_.store(batches); }
  // Raises what the consumer or the observer's watcher raised while a lock
  // wait was served, if anything.
  void RaiseServed();

 private:
  void Open(RecordBatch& batch);
  void ReadRuns();
  void AddRunRecords();
  size_t AdmitRunRecords(size_t n);
  void End(int16_t status, std::exception_ptr failure);
  // The records of the batch being filled that the loop has not taken, taken
  // now (before a lock wait is served).
  void TakeEarly();

  bool KeepWaiting(const std::string& path, int waitedMs) override;
  void WaitEnded(const std::string& path, int waitedMs, int16_t status) override;
  bool Ask(bool keepWaiting, const std::string& path, int waitedMs, int16_t status);
  void Answer(bool answer);
  bool ServeCall();

  RangeCursor& cursor_;
  engine::WalkCheck& check_;
  size_t pieceSize_;
  size_t captionSize_;
  LockWaitWatcher* runWatcher_;
  RecordEncoder& encoder_;
  BatchConsumer& consumer_;
  platform::OrderedMap<RecordBatch>* map_ = nullptr;
  bool watching_ = false;

  // The fill's own state.
  RecordBatch* open_ = nullptr;
  uint64_t filled_ = 0;  // batches begun, the open one among them
  bool first_ = true;    // the cursor's record goes into the first batch
  bool ended_ = false;   // the walk's end is in a batch: the stream ends
  engine::WalkCheck::Breach breach_ = engine::WalkCheck::Breach::kNone;
  RecordRunOut runOut_;
  size_t runAdded_ = 0;
  int32_t runResume_ = 0;
  bool inRun_ = false;

  // A lock-wait call from the fill to the loop's thread.
  std::atomic<bool> asked_{false};
  std::atomic<bool> answered_{false};
  Doorbell answerBell_;  // the fill waits on it
  uint64_t callBatch_ = 0;
  bool callKeepWaiting_ = false;
  std::string callPath_;
  int callWaitedMs_ = 0;
  int16_t callStatus_ = 0;
  bool callAnswer_ = false;

  // The loop's thread.
  std::atomic<uint64_t> taken_{0};
  bool consumerDone_ = false;
  bool runWaitOpen_ = false;
  std::exception_ptr servedFailure_;
  RecordBatch early_;  // the records taken before a lock wait
};

}  // namespace hv::output
