#include "platform/write_behind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace hv::platform {
namespace {

bool IsRegular(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// Drops the cached pages of a regular file at a host path (not one reached
// through a link: a rename over the link frees none of the target's). A
// FIFO or a device is never opened.
void DropCachedPages(const std::string& path) {
  struct stat info {};
  if (path.empty() || ::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (IsRegular(fd)) ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

}  // namespace

WriteBehind::WriteBehind(int fd, uint64_t buffered, std::string replaces, uint64_t stretch)
    : fd_(fd),
      buffered_(buffered),
      stretch_(stretch),
      replaces_(std::move(replaces)),
      next_(IsRegular(fd) ? stretch + buffered : kNever) {}

void WriteBehind::Completed(uint64_t total) {
  const uint64_t ready = (total - buffered_) / stretch_ * stretch_;
  next_ = ready + stretch_ + buffered_;
  if (!thread_) Start();
  if (!thread_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready_ = ready;
  }
  wake_.notify_one();
}

// The thread is a worker of its own (executor.h), which blocks the stop
// signals, so that a stop signal reaches a thread that looks at it.
void WriteBehind::Start() {
  auto thread = std::make_unique<ThreadPool>(1);
  if (thread->threads() == 0) {
    next_ = kNever;  // no thread: the file is written without write-behind
    return;
  }
  thread_ = std::move(thread);
  thread_->Schedule([this] { Loop(); });
}

void WriteBehind::Loop() {
  DropCachedPages(replaces_);
  uint64_t done = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || ready_ > done; });
    if (stop_) return;
    const uint64_t end = ready_;
    lock.unlock();
    const bool asked =
        ::sync_file_range(fd_, static_cast<off64_t>(done), static_cast<off64_t>(end - done),
                          SYNC_FILE_RANGE_WRITE) == 0;
    lock.lock();
    if (!asked) return;  // the file takes no such hint: none is asked again
    done = end;
  }
}

void WriteBehind::Stop() noexcept {
  next_ = kNever;
  if (!thread_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.reset();
}

}  // namespace hv::platform
