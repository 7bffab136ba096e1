/*
 * Batches pass by pointer through a mutex-guarded ring to worker threads, each bound to one
 * encoder. Submit fills the tail; Work empties the head, formats outside the lock, then signals.
 */
#include "output/format_jobs.h"

#include <system_error>

namespace hv::output {

FormatJobs::FormatJobs(std::vector<std::unique_ptr<RecordEncoder>>& encoders, size_t queueRoom,
                       Doorbell& built)
    : built_(built), queue_(queueRoom, nullptr) {
  threads_.reserve(encoders.size());
  try {
    for (std::unique_ptr<RecordEncoder>& encoder : encoders)
      threads_.emplace_back([this, f = encoder.get()] { Work(*f); });
  } catch (const std::system_error&) {
    // No more threads to be had: the ones started do the work.
  }
}

FormatJobs::~FormatJobs() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void FormatJobs::Submit(RecordBatch& batch) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Needs waiting_ below the ring's size: with size 4, head 3 and 2 waiting, the slot is 1.
    queue_[(head_ + waiting_) % queue_.size()] = &batch;
    ++waiting_;
  }
  work_.notify_one();
}

void FormatJobs::Work(RecordEncoder& encoder) {
  for (;;) {
    RecordBatch* batch = nullptr;
    {
      std::unique_lock<std::mutex> hold(lock_);
      work_.wait(hold, [this] { return stopping_ || waiting_ > 0; });
      // Stopping wins over waiting work: batches still queued stay unformatted.
      if (stopping_) return;
      batch = queue_[head_];
      head_ = (head_ + 1) % queue_.size();
      --waiting_;
    }
    FormatBatch(encoder, *batch);
    // Set before the bell, so whoever it wakes finds the flag.
    batch->ready.store(true);
    built_.Ring();
  }
}

}  // namespace hv::output
