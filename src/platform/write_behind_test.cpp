#include "platform/write_behind.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "platform/file_system.h"
#include "testing/allocation_count.h"
#include "testing/fakes.h"

namespace hv {
namespace {

using platform::WriteBehind;

constexpr uint64_t kSmallStretch = 4096;

// The threads of this process, from /proc. ThreadSanitizer starts a thread
// of its own along with the process's second thread: one thread started and
// joined before the first count has it in every count.
int Threads() {
  static const bool sanitizer_thread_started = [] {
    std::thread([] {}).join();
    return true;
  }();
  (void)sanitizer_thread_started;
  DIR* d = ::opendir("/proc/self/task");
  if (d == nullptr) return -1;
  int n = 0;
  while (dirent* e = ::readdir(d))
    if (e->d_name[0] != '.') ++n;
  ::closedir(d);
  return n;
}

// Writes `size` bytes of 'x' to the descriptor.
void WriteBytes(int fd, size_t size) {
  const std::string bytes(size, 'x');
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

TEST(WriteBehind, AThreadFromTheFirstCompletedStretchUntilStop) {
  testing::TempDir dir;
  const int fd = ::open((dir.path() + "OUT.TXT").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  const int before = Threads();
  {
    WriteBehind behind(fd, 0, "", kSmallStretch);
    WriteBytes(fd, kSmallStretch - 1);
    behind.Wrote(kSmallStretch - 1);
    EXPECT_EQ(Threads(), before) << "a thread before a stretch was complete";
    WriteBytes(fd, 1);
    behind.Wrote(kSmallStretch);
    EXPECT_EQ(Threads(), before + 1);
    behind.Stop();
    EXPECT_EQ(Threads(), before) << "the thread outlived Stop";
    behind.Wrote(10 * kSmallStretch);
    EXPECT_EQ(Threads(), before) << "a thread again after Stop";
  }
  {
    WriteBehind behind(fd, 0, "", kSmallStretch);
    behind.Wrote(3 * kSmallStretch);
    EXPECT_EQ(Threads(), before + 1);
  }
  EXPECT_EQ(Threads(), before) << "the thread outlived its WriteBehind";
  ::close(fd);
}

TEST(WriteBehind, CostsNoAllocationPerWrite) {
  testing::TempDir dir;
  const int fd = ::open((dir.path() + "OUT.TXT").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  WriteBehind behind(fd, 0, "", kSmallStretch);
  behind.Wrote(kSmallStretch);  // the thread starts
  const uint64_t allocations = testing::AllocationCount();
  for (uint64_t total = kSmallStretch; total < 100 * kSmallStretch; total += 100)
    behind.Wrote(total);
  EXPECT_EQ(testing::AllocationCount() - allocations, 0u);
  behind.Stop();
  ::close(fd);
}

// A FIFO or a device takes no write-behind; none of them is asked for it.
TEST(WriteBehind, NoThreadForAFileThatIsNotRegular) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const int null = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(null, 0);
  const int before = Threads();
  for (const int fd : {pipeFds[1], null}) {
    WriteBehind behind(fd, 0, "", kSmallStretch);
    behind.Wrote(100 * kSmallStretch);
    EXPECT_EQ(Threads(), before) << "fd " << fd;
  }
  ::close(null);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

// The file to be replaced keeps every byte; one that is a FIFO (which an
// open for reading would wait on for a writer) or a link is never opened,
// so Stop returns.
TEST(WriteBehind, LeavesTheReplacedFileAsItIs) {
  testing::TempDir dir;
  std::string old;
  for (int i = 0; i < 20000; ++i) old += "line " + std::to_string(i) + "\r\n";
  dir.Write("OLD.TXT", old);
  ASSERT_EQ(::mkfifo((dir.path() + "PIPE.TXT").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("OLD.TXT", (dir.path() + "LINK.TXT").c_str()), 0);
  for (const char* replaced : {"OLD.TXT", "PIPE.TXT", "LINK.TXT", "MISSING.TXT"}) {
    const int fd = ::open((dir.path() + "NEW.TXT").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    {
      WriteBehind behind(fd, 0, dir.path() + replaced, kSmallStretch);
      for (int i = 1; i <= 4; ++i) {
        WriteBytes(fd, kSmallStretch);
        behind.Wrote(i * kSmallStretch);
      }
    }
    ::close(fd);
    EXPECT_EQ(dir.Read("OLD.TXT"), old) << replaced;
  }
}

// Through the file system: a file opened as a replacement and written past
// a stretch has its thread, which ends with Close, or with the file when it
// is dropped without one (as an export that fails drops it); the bytes are
// those written.
TEST(WriteBehind, PosixFileEndsItsThreadAtCloseOrWhenDropped) {
  testing::TempDir dir;
  dir.Write("OUT.TXT", "the earlier file\r\n");
  PosixFileSystem files(dir.path());
  const std::string piece(64 * 1024, 'y');
  const uint64_t pieces = WriteBehind::kStretch / piece.size() + 2;
  const int before = Threads();
  for (const bool close : {true, false}) {
    int error = -1;
    Replacement made;
    std::unique_ptr<File> file = files.OpenReplacement("OUT.TXT", true, made, error);
    ASSERT_TRUE(file) << error;
    for (uint64_t i = 0; i < pieces; ++i) ASSERT_EQ(file->Write(piece), 0);
    EXPECT_EQ(Threads(), before + 1) << "no write-behind past a stretch";
    if (close) {
      EXPECT_EQ(file->Close(), 0);
      EXPECT_EQ(Threads(), before) << "the thread outlived Close";
    }
    file.reset();
    EXPECT_EQ(Threads(), before) << "the thread outlived its file";
    struct stat info {};
    ASSERT_EQ(::stat((dir.path() + made.temporary).c_str(), &info), 0);
    EXPECT_EQ(static_cast<uint64_t>(info.st_size), pieces * piece.size());
    EXPECT_EQ(files.Remove(made.temporary), 0);
    EXPECT_EQ(dir.Read("OUT.TXT"), "the earlier file\r\n");
  }
}

}  // namespace
}  // namespace hv
