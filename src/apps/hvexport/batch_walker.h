// The walk of the pipelined export, on a thread of its own.
//
// The walker reads the range that StartRange has begun (its first record
// current) with NextRunInRange (NextInRange, records only, a run of records
// a call), a batch at a time into a ring of batches, and hands each full
// batch to the line workers (line_workers.h).
// The main thread takes the batches back in order with Take. The ring
// bounds the read-ahead: the walker fills round r (0, 1, ...) only once the
// main thread has taken round r - depth + 2, so the batch it took last and
// the one it is on are never overwritten. The last batch says how the walk
// ended (the range done, a record-manager status, or what NextInRange raised).
// Every record goes through the walk's check (engine/walk_check.h) before it
// goes into a batch, in the order the plain loop takes them; the first one
// that breaks it ends the walk there with status 2 (WalkBatch::breach), the
// slot left on that record as the plain loop's NextInRange leaves it.
//
// While the walker runs, it alone touches the slot's walk state (the file
// definition's current and resume addresses and last operation, the record
// and key buffers, the scratch key, the walk's low key) and the record
// manager; the main thread reads them again only after Stop.
//
// Lock waits: the record manager tells its watcher about a wait from inside
// the operation that waits, so on the walker's thread. The walker is then the
// record manager's watcher (when the run has one, Run::lockWaits) and hands
// every call over to the main thread, which makes it to the run's watcher
// (row 23, the keys, the headless lines) while it waits in Take, and hands
// back the answer. The batch read before the wait is handed over first, so
// the main thread serves the wait once every record before it is done, where
// the plain loop's NextInRange would have waited. A call that comes after
// Stop has begun is answered "give up" without the run's watcher: the plain
// loop never reads so far.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>

#include "apps/hvexport/line_workers.h"
#include "apps/hvexport/run.h"
#include "engine/walk_check.h"
#include "platform/doorbell.h"

namespace hv {

class BatchWalker : private LockWaitWatcher {
 public:
  // Records a batch holds.
  static constexpr int kBatchRecords = 4096;

  // Starts the walk over the ring of `depth` batches (at least 3), each
  // prepared for lines of about `lineSize` and row-8 values of about
  // `valueSize` bytes. Batches go to `workers`, which ring `built` (the
  // main thread's bell) when one is ready.
  // `check` has taken no record yet; the walker alone uses it until Stop.
  BatchWalker(Run& run, int16_t slot, WalkBatch* ring, size_t depth, LineWorkers& workers,
              Doorbell& built, size_t lineSize, size_t valueSize, engine::WalkCheck& check);
  // Stops the walk (Stop).
  ~BatchWalker() override;
  BatchWalker(const BatchWalker&) = delete;
  BatchWalker& operator=(const BatchWalker&) = delete;

  // Whether the walker's thread could be started (nothing is done if not).
  bool started() const { return thread_.joinable(); }

  // The batch of `round` once it is built, every round before it having been
  // taken; the lock waits the walk meets meanwhile are served. Raises what
  // the walker's own work raised when it ended without that batch.
  const WalkBatch& Take(uint64_t round);

  // Ends the walk: the walker finishes the read it is in (a lock wait it is
  // in is given up) and its thread is joined; the record manager's watcher
  // is the run's again. Done once; later calls do nothing.
  void Stop();

 private:
  // A lock-wait call handed from the walker to the main thread.
  enum class CallState : int { kNone, kAsked, kAnswered };

  // The walker's thread.
  void Walk();
  // Waits for room for round `next_` and makes it the batch being filled,
  // starting with what the last batch could not take; false on Stop.
  bool Open();
  // Reads records into the open batch until it is full or the walk ends.
  void Fill();
  // Hands the open batch to the workers and the main thread.
  void Submit();
  // The record now in the slot, into the open batch (or kept for the next).
  void AddCurrent();
  // The records of the run not yet in a batch, into the open one (those it
  // cannot take wait for the next).
  void AddRunRecords();
  // How many of the run's next `n` records pass the walk's check; at a
  // breach the slot is left on the record that broke it.
  size_t AdmitRunRecords(size_t n);
  // Leaves the slot on record i of the run, as its get did.
  void StandOnRunRecord(size_t i);
  void End(int16_t status, std::exception_ptr failure);

  // LockWaitWatcher, on the walker's thread.
  bool KeepWaiting(const std::string& path, int waitedMs) override;
  void WaitEnded(const std::string& path, int waitedMs, int16_t status) override;
  // Asks the main thread and waits for its answer.
  bool Ask(bool keepWaiting, const std::string& path, int waitedMs, int16_t status);
  // On the main thread: makes the asked call to the run's watcher (or, when
  // stopping, answers "give up") and hands the answer back.
  void Answer(bool stopping);

  Run& run_;
  int16_t slot_;
  WalkBatch* ring_;
  size_t depth_;
  LineWorkers& workers_;
  Doorbell& built_;  // the main thread waits on it
  Doorbell wake_;    // the walker waits on it
  size_t lineSize_;
  size_t valueSize_;
  engine::WalkCheck& check_;
  LockWaitWatcher* runWatcher_;

  // The walker's own state.
  uint64_t next_ = 0;          // the round being filled
  WalkBatch* open_ = nullptr;  // its batch, null once handed over early
  bool carried_ = true;        // the slot's record belongs to the next batch
  bool ended_ = false;         // the walk's end is noted
  bool carriedEnd_ = false;    // ... but not yet in a batch
  int16_t carriedStatus_ = 0;
  std::exception_ptr carriedFailure_;
  // The first record that broke the check: nothing after it is added.
  engine::WalkCheck::Breach breach_ = engine::WalkCheck::Breach::kNone;
  RecordRunOut runOut_;
  size_t runAdded_ = 0;    // records of runOut_ in a batch
  int32_t runResume_ = 0;  // where the walk stood before the next of them
  bool inRun_ = false;     // runOut_ is being read

  // Shared, through the bells.
  std::atomic<uint64_t> taken_{0};      // the round the main thread is on
  std::atomic<uint64_t> submitted_{0};  // rounds handed over
  std::atomic<bool> stopping_{false};
  std::atomic<bool> exited_{false};
  std::exception_ptr walkerFailure_;  // read after exited_
  std::atomic<CallState> call_{CallState::kNone};
  uint64_t callRound_ = 0;  // the rest of the call: written before call_ is kAsked
  bool callKeepWaiting_ = false;
  std::string callPath_;
  int callWaitedMs_ = 0;
  int16_t callStatus_ = 0;
  bool callAnswer_ = false;   // written before call_ is kAnswered
  bool runWaitOpen_ = false;  // the run's watcher is in a wait (main thread)

  bool stopped_ = false;  // main thread
  std::thread thread_;
};

}  // namespace hv
