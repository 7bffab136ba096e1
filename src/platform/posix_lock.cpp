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

// The process holding the flock of the open file, as the kernel lists it in
// /proc/locks ("1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"); 0 when
// it is not to be found there.
long HolderOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return 0;
  std::FILE* locks = std::fopen("/proc/locks", "r");
  if (locks == nullptr) return 0;
  long holder = 0;
  char line[256];
  while (holder == 0 && std::fgets(line, sizeof line, locks) != nullptr) {
    char kind[16] = {}, arrow[4] = {};
    long pid = 0;
    unsigned major = 0, minor = 0;
    unsigned long inode = 0;
    // Waiting locks are listed with "->" before their kind.
    if (std::sscanf(line, "%*d: %3s", arrow) == 1 && std::string(arrow) == "->") continue;
    if (std::sscanf(line, "%*d: %15s %*s %*s %ld %x:%x:%lu", kind, &pid, &major, &minor, &inode) ==
            5 &&
        std::string(kind) == "FLOCK" && major == ::major(info.st_dev) &&
        minor == ::minor(info.st_dev) && inode == info.st_ino)
      holder = pid;
  }
  std::fclose(locks);
  return holder;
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
