// Lock files of the host: flock on a lock file that is never written, so
// that it stays as it was made; the process holding it is told by the
// kernel's list of locks.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/file_system.h"

namespace hv {
namespace {

class PosixLock : public HeldLock {
 public:
  explicit PosixLock(int fd) : fd_(fd) {}
  ~PosixLock() override {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_;
};

// The lines of /proc/locks. The kernel makes the list anew for every
// page read, so a list read while other processes lock and unlock can skip
// a line that stood there the whole time: a caller that misses a line it
// knows to be there reads the list again.
std::string ReadLockList() {
  std::string text;
  std::FILE* locks = std::fopen("/proc/locks", "re");
  if (locks == nullptr) return text;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, locks)) > 0) text.append(chunk, got);
  std::fclose(locks);
  return text;
}

// The process named by the FLOCK line of /proc/locks for the file, or 0.
long FlockHolderIn(const std::string& list, const struct stat& info) {
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find('\n', at);
    if (end == std::string::npos) end = list.size();
    const std::string line = list.substr(at, end - at);
    at = end + 1;
    char kind[16] = {}, arrow[4] = {};
    long pid = 0;
    unsigned major = 0, minor = 0;
    unsigned long inode = 0;
    // Waiting locks are listed with "->" before their kind.
    if (std::sscanf(line.c_str(), "%*d: %3s", arrow) == 1 && std::string(arrow) == "->") continue;
    if (std::sscanf(line.c_str(), "%*d: %15s %*s %*s %ld %x:%x:%lu", kind, &pid, &major, &minor,
                    &inode) == 5 &&
        std::string(kind) == "FLOCK" && major == ::major(info.st_dev) &&
        minor == ::minor(info.st_dev) && inode == info.st_ino)
      return pid;
  }
  return 0;
}

// The process holding the flock of the open file, as the kernel lists it in
// /proc/locks ("1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"); 0 when
// it is not to be found there.
long HolderOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return 0;
  constexpr int kReadings = 8;
  for (int reading = 0; reading < kReadings; ++reading)
    if (const long holder = FlockHolderIn(ReadLockList(), info); holder != 0) return holder;
  return 0;
}

}  // namespace

std::unique_ptr<HeldLock> PosixFileSystem::LockExclusively(const std::string& path, long& holder) {
  holder = 0;
  const std::string host = Resolve(path);
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(host.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
  // A lock file that may only be read can still be locked.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(host.c_str(), O_RDONLY | kFlags);
  struct stat info {};
  if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) return std::make_unique<HeldLock>();
  int locked;
  while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (locked != 0 && errno == EWOULDBLOCK) {
    holder = HolderOf(fd);
    ::close(fd);
    return nullptr;
  }
  if (locked != 0) {
    ::close(fd);
    return std::make_unique<HeldLock>();
  }
  return std::make_unique<PosixLock>(fd);
}

}  // namespace hv
