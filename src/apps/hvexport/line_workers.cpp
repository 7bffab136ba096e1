/*
 * Moves batches of records from the walk through a ring of pointers to worker threads, which fill
 * in the lines. The lock covers the ring and the stop flag only; a batch belongs to one side at a
 * time, passing to a worker by Submit and back when ready is set. The caller therefore takes
 * batches in its own order by waiting on each one's flag.
 */
#include "apps/hvexport/line_workers.h"

#include <system_error>

namespace hv {

void WalkBatch::Reset(size_t recordBytes, size_t keyBytes, int capacity, size_t lineSize,
                      size_t valueSize) {
  count = 0;
  recordSize = recordBytes;
  keySize = keyBytes;
  const size_t room = static_cast<size_t>(capacity);
  // Reserving never shrinks a buffer and clearing keeps its room, so a reused batch soon stops
  // allocating.
  records.reserve(room * recordSize);
  keys.reserve(room * keySize);
  steps.reserve(room);
  lines.reserve(room * lineSize);
  lineEnds.reserve(room);
  eventEnds.reserve(room);
  valueEnds.reserve(room);
  values.reserve(room * valueSize);
  records.clear();
  keys.clear();
  steps.clear();
  walkEnded = false;
  endStatus = 0;
  walkFailure = nullptr;
  breach = engine::WalkCheck::Breach::kNone;
  lines.clear();
  lineEnds.clear();
  events.clear();
  eventEnds.clear();
  values.clear();
  valueEnds.clear();
  built = 0;
  failure = nullptr;
  ready = false;
}

void WalkBatch::Add(std::string_view record, std::string_view key, const WalkStep& step) {
  // Cuts a longer record and fills a shorter one with blanks, because Record finds its bytes by
  // multiplication: with 20-byte records the third one must end at byte 60.
  records.append(record.data(), recordSize < record.size() ? recordSize : record.size());
  records.resize(static_cast<size_t>(count + 1) * recordSize, ' ');
  keys.append(key.data(), keySize < key.size() ? keySize : key.size());
  keys.resize(static_cast<size_t>(count + 1) * keySize, ' ');
  steps.push_back(step);
  ++count;
}

void WalkBatch::AddMany(std::string_view newRecords, std::string_view newKeys, size_t n) {
  records.append(newRecords);
  keys.append(newKeys);
  count += static_cast<int>(n);
}

LineWorkers::LineWorkers(int count, const Model& model, int16_t slot, char separator,
                         bool blankZero, Doorbell& built)
    : built_(built),
      queue_(2 * static_cast<size_t>(count) + 2, nullptr),
      makers_(static_cast<size_t>(count)) {
  // The makers are compiled before a thread starts and the vector is not resized later, so the
  // reference each thread holds stays valid.
  for (RecordLineMaker& maker : makers_) maker.Compile(model, slot, separator, blankZero);
  threads_.reserve(makers_.size());
  try {
    // A failed start ends the loop but keeps the earlier threads; running() tells how many there
    // are, possibly 0.
    for (RecordLineMaker& maker : makers_) threads_.emplace_back([this, &maker] { Work(maker); });
  } catch (const std::system_error&) {
    // No more threads to be had: the ones started do the work.
  }
}

LineWorkers::~LineWorkers() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Workers look at this before the ring, so a batch being built is finished, but those still
    // waiting are dropped and never become ready.
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void LineWorkers::Submit(WalkBatch& batch) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // The place wraps round: with 10 places, head 9 and 2 waiting, the batch goes to place 1. The
    // caller must keep to queueRoom, as nothing here checks for a full ring.
    queue_[(head_ + waiting_) % queue_.size()] = &batch;
    ++waiting_;
  }
  work_.notify_one();
}

void LineWorkers::Work(RecordLineMaker& maker) {
  for (;;) {
    WalkBatch* batch = nullptr;
    {
      std::unique_lock<std::mutex> hold(lock_);
      // The condition is tested under the lock before sleeping, so a batch submitted while all
      // workers were busy is not missed.
      work_.wait(hold, [this] { return stopping_ || waiting_ > 0; });
      if (stopping_) return;
      batch = queue_[head_];
      head_ = (head_ + 1) % queue_.size();
      --waiting_;
    }
    WalkBatch& b = *batch;
    try {
      for (int i = 0; i < b.count; ++i) {
        maker.Decode(b.Record(i));
        // Stored before the line is made, so a record whose line raises still has its value, and
        // valueEnds can be one longer than lineEnds.
        if (const std::string* value = maker.FirstCharValue()) b.values.append(*value);
        b.valueEnds.push_back(b.values.size());
        maker.AppendLine(b.lines, b.events);
        b.lines.append("\r\n");
        b.lineEnds.push_back(b.lines.size());
        b.eventEnds.push_back(b.events.size());
        ++b.built;
      }
    } catch (...) {
      b.failure = std::current_exception();
    }
    // Set after the last write to the batch and before the bell, so whoever wakes finds it
    // complete. The worker doesn't touch the batch again, and the caller may reuse it.
    b.ready.store(true);
    built_.Ring();
  }
}

}  // namespace hv
