// How one thread waits for what another thread does (the pipelined
// export's threads, the record manager's read-ahead).
//
// A thread that waits for a condition (a batch built, room in the ring, an
// answer) first looks at it for a short while without sleeping: the work it
// waits for is often a few microseconds from done, and a sleep and a wake
// cost more than that. Only then does it sleep on a condition variable. A
// thread that makes the condition true rings the bell afterwards; the ring
// costs one load when nobody sleeps, so a busy waiter is never woken by a
// system call.
//
// Every condition a bell guards must be read and written through
// sequentially consistent atomics (the default of std::atomic): the
// sleeper's "I sleep" and the ringer's change are then seen in one order, so
// a ring is never lost. A bell has one waiter at a time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace hv {

class Doorbell {
 public:
  // Returns once ready() is true.
  template <typename Ready>
  void Wait(Ready ready) {
    for (int i = 0; i < kSpins; ++i) {
      if (ready()) return;
      Pause();
    }
    std::unique_lock<std::mutex> hold(lock_);
    sleeping_.store(true);
    while (!ready()) wake_.wait(hold);
    sleeping_.store(false);
  }

  // After a change to what the waiter waits for.
  void Ring() {
    if (!sleeping_.load()) return;
    // The waiter holds the lock from its last look at the condition until it
    // sleeps: taking it here means the ring comes after that look.
    { const std::lock_guard<std::mutex> hold(lock_); }
    wake_.notify_one();
  }

 private:
  // About 20 to 50 microseconds of looking.
  static constexpr int kSpins = 1000;

  static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::atomic<bool> sleeping_{false};
};

}  // namespace hv
