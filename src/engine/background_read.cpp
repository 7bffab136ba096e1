#include "engine/background_read.h"

#include <system_error>

namespace hv::engine {
namespace {

// Some tens of microseconds of polling before Wait sleeps.
constexpr int kSpins = 2000;

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

BackgroundRead::~BackgroundRead() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

bool BackgroundRead::Start() {
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
      return false;
    }
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    busy_.store(true, std::memory_order_release);
    requested_ = true;
  }
  wake_.notify_one();
  return true;
}

void BackgroundRead::Wait() {
  for (int i = 0; i < kSpins && busy(); ++i) Relax();
  if (!busy()) return;
  std::unique_lock<std::mutex> hold(lock_);
  done_.wait(hold, [this] { return !busy(); });
}

void BackgroundRead::Loop() {
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(lock_);
      wake_.wait(hold, [this] { return requested_ || stopping_; });
      if (stopping_) return;
      requested_ = false;
    }
    read_();
    {
      std::lock_guard<std::mutex> hold(lock_);
      busy_.store(false, std::memory_order_release);
    }
    done_.notify_one();
  }
}

}  // namespace hv::engine
