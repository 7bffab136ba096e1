/*
 * Writes new content to a temporary file and renames it over the target. Create clears leftovers
 * of ended processes, opens a fresh name and locks it; the caller writes through the descriptor;
 * Commit closes and renames, while Discard drops what was not committed. The state between these
 * calls is fd_ and path_: a path_ that is not empty names a file this object must still rename or
 * remove. The names Create builds and the pattern IsTemporaryNameOf accepts have to change
 * together, as the cleanup finds leftovers by their names.
 */
#include "platform/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>

#include "platform/errors.h"

namespace hv {
namespace {

constexpr std::string_view kMarker = ".new-";
constexpr size_t kLetters = 8;
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// Letters for a name: the system's random bytes, or the clock and a count
// where those are not to be had (a name taken is tried again anyway).
std::string RandomLetters() {
  unsigned char bytes[kLetters] = {};
  // GRND_NONBLOCK makes the call fail rather than wait while the system's random source is not
  // ready; a short count takes the fallback too.
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    static unsigned counter = 0;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The count spread over 32 bits (Knuth's multiplicative hash, wrapping).
    unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^
                        static_cast<unsigned long>(++counter * 2654435761u);
    // Each byte is the low eight bits after a further shift by three, so neighbours share bits:
    // enough to vary a name, as O_EXCL in Create settles any clash.
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(mix >>= 3);
  }
  std::string letters(kLetters, 'a');
  // sizeof counts the closing NUL, hence the - 1: 36 characters, so byte 255 gives 255 % 36 = 3,
  // the letter 'd'.
  for (size_t k = 0; k < kLetters; ++k) letters[k] = kAlphabet[bytes[k] % (sizeof kAlphabet - 1)];
  return letters;
}

// The directory keeps its slash, so dir + name is the path again: "a/OUT.TXT" gives "a/" and
// "OUT.TXT". A bare name gives an empty dir, a target ending in a slash an empty name, which
// Create refuses.
void SplitTarget(const std::string& target, std::string& dir, std::string& name) {
  const size_t slash = target.rfind('/');
  dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  name = slash == std::string::npos ? target : target.substr(slash + 1);
}

// A process that cannot be signalled for want of rights is alive too.
bool ProcessAlive(long pid) {
  // kill takes 0 and negative numbers as process groups, so they never reach it. This process
  // counts as alive, which keeps its other temporary files from the cleanup.
  if (pid <= 0 || pid == static_cast<long>(getpid())) return true;
  // Signal 0 sends nothing and only checks; ESRCH alone means that the process is gone.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// Device and inode together identify the file; lstat keeps a symbolic link put at the name from
// passing for what it points to.
bool SameRegularFile(const std::string& path, const struct stat& open) {
  struct stat now {};
  return ::lstat(path.c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == open.st_dev &&
         now.st_ino == open.st_ino;
}

// Removes one leftover when its lock is free and its name still is the
// file that was opened and locked; the SQLite side files beside it too.
void RemoveLeftover(const std::string& path) {
  // O_NOFOLLOW makes a symbolic link fail here, and O_NONBLOCK keeps a pipe without a writer from
  // blocking the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat open {};
  // The order matters: the name is compared again only once the lock is held, since it may have
  // come to stand for another file between the open and the lock. The side files go only after the
  // main file went.
  if (::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      SameRegularFile(path, open) && ::unlink(path.c_str()) == 0) {
    for (const char* side : {"-journal", "-wal", "-shm"}) {
      const std::string sidePath = path + side;
      struct stat info {};
      if (::lstat(sidePath.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        ::unlink(sidePath.c_str());
    }
  }
  ::close(fd);
}

void RemoveLeftovers(const std::string& dir, const std::string& name) {
  // A directory that cannot be read just skips the cleanup; Create goes on and reports its own
  // error if the open fails.
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  while (const dirent* e = ::readdir(d)) {
    long pid = 0;
    if (IsTemporaryNameOf(name, e->d_name, &pid) && !ProcessAlive(pid))
      RemoveLeftover(dir + e->d_name);
  }
  ::closedir(d);
}

}  // namespace

bool IsTemporaryNameOf(std::string_view targetName, std::string_view name, long* pid) {
  if (targetName.empty() || !name.starts_with(targetName)) return false;
  name.remove_prefix(targetName.size());
  if (!name.starts_with(kMarker)) return false;
  name.remove_prefix(kMarker.size());
  const size_t dash = name.find('-');
  // At least one digit and at most ten, which bounds the number before the loop below builds it
  // up.
  if (dash == 0 || dash == std::string_view::npos || dash > 10) return false;
  long number = 0;
  for (char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') return false;
    // For "12-abcd0123" the number goes 1, then 1 * 10 + 2 = 12.
    number = number * 10 + (c - '0');
  }
  const std::string_view letters = name.substr(dash + 1);
  // The exact length also shuts out side files: "abcd0123-journal" is too long, so those go only
  // along with their main file.
  if (letters.size() != kLetters) return false;
  for (char c : letters)
    if (std::string_view(kAlphabet).find(c) == std::string_view::npos) return false;
  if (pid != nullptr) *pid = number;
  return true;
}

int ReplacementFile::Create(const std::string& target) {
  // An object used again first drops a file it made earlier and did not commit.
  Discard();
  fault_.clear();
  std::string dir, name;
  SplitTarget(target, dir, name);
  if (name.empty()) return err::kBadFileName;
  struct stat info {};
  // lstat, so a symbolic link to a directory is not refused here; Commit's rename acts on the link
  // itself.
  if (::lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    fault_ = "a directory";
    return err::kPermissionDenied;
  }
  RemoveLeftovers(dir, name);
  const std::string stem = target + std::string(kMarker) + std::to_string(getpid()) + "-";
  // Only a name already taken leads to another try; any other error ends the call at once.
  for (int attempt = 0; attempt < 64; ++attempt) {
    const std::string path = stem + RandomLetters();
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return ErrorNumberFromErrno(errno);
    // Without locks on this file system the process id alone keeps it.
    ::flock(fd, LOCK_EX | LOCK_NB);
    // The members are set only after the open succeeded, so Discard cannot unlink a name this
    // object did not make.
    fd_ = fd;
    target_ = target;
    path_ = path;
    return 0;
  }
  return err::kFileExists;
}

int ReplacementFile::Commit(bool replace) {
  if (path_.empty()) return err::kFileNotFound;
  int failed = 0;
  // Closed before the rename because a write error may show only at close; the target is then left
  // alone. fd_ is cleared even on failure, so Discard does not close the number twice.
  if (fd_ >= 0 && ::close(fd_) != 0) failed = ErrorNumberFromErrno(errno);
  fd_ = -1;
  if (failed == 0) {
    int renamed =
        replace ? ::rename(path_.c_str(), target_.c_str())
                : ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
    // A file system without the no-replace rename: a link, which never
    // replaces, then the temporary name removed.
    if (renamed != 0 && !replace && (errno == EINVAL || errno == ENOSYS) &&
        ::link(path_.c_str(), target_.c_str()) == 0) {
      ::unlink(path_.c_str());
      renamed = 0;
    }
    // Where the link was tried and failed, errno is the link's, so a target that exists gives
    // EEXIST here too.
    if (renamed != 0) failed = ErrorNumberFromErrno(errno);
  }
  if (failed != 0) {
    Discard();
    return failed;
  }
  path_.clear();
  return 0;
}

// Calling it again does nothing, as both members are reset; Create, Commit and the destructor rely
// on that.
void ReplacementFile::Discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

int ReplacementFile::Release() {
  const int fd = fd_;
  fd_ = -1;
  // With path_ empty the destructor leaves the file alone.
  path_.clear();
  return fd;
}

int ReplaceFileContent(const std::string& target, std::string_view bytes) {
  ReplacementFile file;
  if (const int failed = file.Create(target); failed != 0) return failed;
  // A write may take fewer bytes than asked: if 4 of 10 go, the next round offers the other 6.
  // Empty content skips the loop and commits an empty file.
  while (!bytes.empty()) {
    const ssize_t n = ::write(file.descriptor(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // The error number is worked out before `file` is destroyed; its destructor then removes the
    // half-written file, and the target stays as it was.
    if (n < 0) return ErrorNumberFromErrno(errno);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return file.Commit();
}

}  // namespace hv
