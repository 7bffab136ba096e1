/*
 * Runs read_ on one worker thread that the first Start creates and later ones reuse. Start passes
 * a request through atomic flags and wake_, Wait blocks until busy_ falls, and the destructor
 * stops and joins the thread.
 */
#include "engine/background_read.h"

#include <system_error>

namespace hv::engine {

BackgroundRead::~BackgroundRead() {
  if (!thread_.joinable()) return;
  stopping_.store(true);
  wake_.Ring();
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
  // Set before requested_: in the other order the worker could finish and clear busy_ first, and
  // Wait would then never return.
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
    if (stopping_.load()) return;
    requested_.store(false);
    read_();
    busy_.store(false);
    done_.Ring();
  }
}

}  // namespace hv::engine
