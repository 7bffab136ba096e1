// A thread of an open file's own that reads the next run of records while
// the caller hands out the run before it.
//
// The thread (a worker of its own, platform/executor.h) is started at the
// first Start and then waits for the next one.
// Start runs the read on it; Wait returns once that read is done. Between
// the two the read owns everything it uses (the connection among them): the
// caller touches none of it until Wait has returned. Both sides wait on a
// Doorbell, which looks for a moment before it sleeps: the read is usually
// done when the caller comes for it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/doorbell.h"
#include "platform/executor.h"

namespace hv::engine {

class BackgroundRead {
 public:
  explicit BackgroundRead(std::function<void()> read) : read_(std::move(read)) {}
  ~BackgroundRead();
  BackgroundRead(const BackgroundRead&) = delete;
  BackgroundRead& operator=(const BackgroundRead&) = delete;

  // Starts the read; false (nothing started) when no thread can be had.
  bool Start();
  // Returns once the read started last is done (at once when none is under
  // way).
  void Wait();
  bool busy() const { return busy_.load(); }

 private:
  void Loop();

  std::function<void()> read_;
  Doorbell wake_;  // the thread waits on it for a read or the stop
  Doorbell done_;  // the caller waits on it for the read's end
  std::atomic<bool> requested_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> busy_{false};
  std::unique_ptr<platform::ThreadPool> thread_;  // from the first Start
};

}  // namespace hv::engine
