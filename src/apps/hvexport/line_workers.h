// Worker threads that build text-file lines from batches of records read
// ahead by the walk.
//
// The walk fills a WalkBatch with the records of the range (each the whole
// record buffer as the get left it, with its key and where the walk stood)
// and hands it over with Submit; one worker decodes the batch's records in
// order into a value table of its own and appends their lines (each ended by
// CR LF) and events, then sets the batch's `ready` and rings the bell given
// to the constructor. Batches are built side by side, by whichever worker is
// free, and are taken back in the order the caller chooses. Nothing of the
// run is read or written by a worker. An exception a record's line raises stops its batch
// there: `built` says how many lines are whole and `failure` holds what the
// next record raised, with its events (those of the numbers before the one
// that failed) already appended.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dictionary/model.h"
#include "engine/walk_check.h"
#include "platform/doorbell.h"
#include "records/record_formatter.h"

namespace hv {

// Where the walk stood after it read a record: what a sequential walk
// leaves in the slot when it stops on that record.
struct WalkStep {
  int32_t position = 0;       // currentPos
  int32_t resumePos = 0;      // resumePos
  int16_t lastOperation = 0;  // the operation that read it
};

struct WalkBatch {
  // Filled by the walk.
  int count = 0;
  size_t recordSize = 0;
  size_t keySize = 0;
  std::string records;  // count * recordSize bytes
  std::string keys;     // count * keySize bytes
  std::vector<WalkStep> steps;
  // The walk ended after the last record: status 0 at the end of the range,
  // else the record manager's status.
  bool walkEnded = false;
  int16_t endStatus = 0;
  std::exception_ptr walkFailure;  // what the walk raised after the last record
  // The walk ended (status 2) before a record that broke its check; that
  // record is current in the slot.
  engine::WalkCheck::Breach breach = engine::WalkCheck::Breach::kNone;

  // Filled by the worker.
  std::string lines;
  std::vector<size_t> lineEnds;   // per record, the end of its line in lines
  std::vector<LineEvent> events;  // in record order
  std::vector<size_t> eventEnds;  // per record, the end of its events in events
  // Per record decoded (the one whose line raised too), the character
  // value slot 0 after its decode (row 8's text), when the value table has
  // that entry.
  std::string values;
  std::vector<size_t> valueEnds;
  int built = 0;               // records whose line is whole
  std::exception_ptr failure;  // what record `built` raised
  // Built: false from Reset until the worker is done (a bell's condition).
  std::atomic<bool> ready{false};

  std::string_view Record(int i) const {
    return std::string_view(records).substr(static_cast<size_t>(i) * recordSize, recordSize);
  }
  std::string_view Value(int i) const {
    const size_t start = i == 0 ? 0 : valueEnds[static_cast<size_t>(i) - 1];
    return std::string_view(values).substr(start, valueEnds[static_cast<size_t>(i)] - start);
  }
  std::string_view Key(int i) const {
    return std::string_view(keys).substr(static_cast<size_t>(i) * keySize, keySize);
  }
  // Empties the batch for records of these sizes; room for `capacity`
  // records, lines of about `lineSize` bytes and row-8 values of about
  // `valueSize` is kept from batch to batch.
  void Reset(size_t recordBytes, size_t keyBytes, int capacity, size_t lineSize, size_t valueSize);
  // Appends a record read by the walk.
  void Add(std::string_view record, std::string_view key, const WalkStep& step);
  // Appends n records and keys of exactly recordSize and keySize bytes
  // each; their steps are the caller's to append.
  void AddMany(std::string_view records, std::string_view keys, size_t n);
};

class LineWorkers {
 public:
  // `count` threads, each with its own compiled copy of the slot's
  // definition and value tables as `model` holds them now; `built` is rung
  // after every batch built (it must outlive the workers).
  LineWorkers(int count, const Model& model, int16_t slot, char separator, bool blankZero,
              Doorbell& built);
  ~LineWorkers();
  LineWorkers(const LineWorkers&) = delete;
  LineWorkers& operator=(const LineWorkers&) = delete;

  // Hands the batch to the next free worker; it must stay alive and
  // untouched until it is ready. At most `queueRoom` batches wait at once
  // (twice the constructor's count plus two).
  void Submit(WalkBatch& batch);

  int queueRoom() const { return static_cast<int>(queue_.size()); }
  // The threads started (fewer than asked when the system has no more).
  int running() const { return static_cast<int>(threads_.size()); }

 private:
  void Work(RecordLineMaker& maker);

  std::mutex lock_;
  std::condition_variable work_;
  Doorbell& built_;
  std::vector<WalkBatch*> queue_;  // a ring
  size_t head_ = 0;
  size_t waiting_ = 0;
  bool stopping_ = false;
  std::vector<RecordLineMaker> makers_;
  std::vector<std::thread> threads_;
};

}  // namespace hv
