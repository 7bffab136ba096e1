// The jobs that format the export loop's batches side by side: one thread
// for each encoder, each batch formatted by whichever is free
// (record_batch.h: FormatBatch), its `ready` set and the loop's bell rung
// when it is done. The loop takes the batches back in its own order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "output/record_batch.h"
#include "platform/doorbell.h"

namespace hv::output {

class FormatJobs {
 public:
  // One thread per encoder (fewer when the system has no more); `built`
  // is rung after every batch formatted and must outlive the jobs. At most
  // `queueRoom` batches wait at once.
  FormatJobs(std::vector<std::unique_ptr<RecordEncoder>>& encoders, size_t queueRoom,
             Doorbell& built);
  ~FormatJobs();
  FormatJobs(const FormatJobs&) = delete;
  FormatJobs& operator=(const FormatJobs&) = delete;

  // Hands the batch to the next free job; it must stay alive and untouched
  // until it is ready.
  void Submit(RecordBatch& batch);
  // The threads started.
  int running() const { return static_cast<int>(threads_.size()); }

 private:
  void Work(RecordEncoder& encoder);

  std::mutex lock_;
  std::condition_variable work_;
  Doorbell& built_;
  std::vector<RecordBatch*> queue_;  // a ring
  size_t head_ = 0;
  size_t waiting_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace hv::output
