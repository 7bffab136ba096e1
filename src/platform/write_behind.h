// Write-behind for a large file being written: the kernel starts writing
// out each completed stretch of it while the program is still writing the
// rest, from a thread of its own.
//
// A file system that delays block allocation (ext4) leaves a freshly written
// file in memory until something makes it write: the close, or a rename of
// the file over another, which makes the kernel allocate and submit the
// whole file inside that call. A WriteBehind moves that work off the
// writer's path: once a stretch of kStretch bytes has reached the kernel,
// its thread asks for its write-out (sync_file_range with
// SYNC_FILE_RANGE_WRITE), and the writer goes on. The same thread first
// drops the cached pages of the file this one will replace (posix_fadvise
// POSIX_FADV_DONTNEED on a read-only descriptor), so that the rename has
// fewer of them to free; that file's content is not touched.
//
// It is a hint, never a promise that anything is on disk: nothing waits for
// the write-out and its errors are ignored. The writes themselves and their
// errors are the caller's, exactly as without it. Only a regular file gets
// write-behind (a FIFO or a device gets none), and the thread starts with
// the first completed stretch, so a small file never has one. Wrote costs a
// comparison per call and allocates nothing. Stop (and the destructor) ends
// the thread before the caller closes the descriptor; it waits at most for
// the one request the thread may be making.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/executor.h"

namespace hv::platform {

class WriteBehind {
 public:
  static constexpr uint64_t kStretch = uint64_t{8} << 20;

  // fd: the file being written from its start, kept open by the caller
  // until Stop. buffered: how many of the bytes given to Wrote may still sit
  // in the caller's buffer rather than in the kernel. replaces: the host
  // path of the file this one will be renamed over, or empty. stretch: the
  // bytes written out at a time (tests make it small).
  WriteBehind(int fd, uint64_t buffered, std::string replaces, uint64_t stretch = kStretch);
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;
  ~WriteBehind() { Stop(); }

  // The caller has now written `total` bytes from the file's start.
  void Wrote(uint64_t total) {
    if (total >= next_) Completed(total);
  }
  // Ends the thread; no request is made after it returns.
  void Stop() noexcept;

 private:
  static constexpr uint64_t kNever = ~uint64_t{0};
  void Completed(uint64_t total);
  void Start();
  void Loop();

  const int fd_;
  const uint64_t buffered_;
  const uint64_t stretch_;
  const std::string replaces_;
  uint64_t next_;  // the writer's: the total at which the next stretch is complete
  std::mutex mutex_;
  std::condition_variable wake_;
  uint64_t ready_ = 0;                  // under mutex_: the bytes the thread may ask to write out
  bool stop_ = false;                   // under mutex_
  std::unique_ptr<ThreadPool> thread_;  // one worker, from the first stretch
};

}  // namespace hv::platform
