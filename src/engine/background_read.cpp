/*
 * One worker loops over requested reads, and each side stores its atomic flag before ringing the
 * other's doorbell.
 */
#include "engine/background_read.h"

#include <utility>

namespace hv::engine {

BackgroundRead::~BackgroundRead() {
  if (!thread_) return;
  stopping_.store(true);
  wake_.Ring();
  thread_.reset();
}

bool BackgroundRead::Start() {
  if (!thread_) {
    auto thread = std::make_unique<platform::ThreadPool>(1);
    if (thread->threads() == 0) return false;
    thread_ = std::move(thread);
    thread_->Schedule([this] { Loop(); });
  }
  // Set before requested_: otherwise a quick read could clear busy_ first, and Wait would hang.
  busy_.store(true);
  requested_.store(true);
  wake_.Ring();
  return true;
}

void BackgroundRead::Wait() {
  done_.Wait([this] { return !busy_.load(); });
}

void BackgroundRead::Loop() {
  for (;;) {
    wake_.Wait([this] { return requested_.load() || stopping_.load(); });
    // The stop is checked first, so a read requested but not yet begun is dropped.
    if (stopping_.load()) return;
    requested_.store(false);
    read_();
    busy_.store(false);
    done_.Ring();
  }
}

}  // namespace hv::engine
