/*
 * Finds, describes, renames and removes host files without opening them. Relative paths go through
 * Resolve, which puts dir_ in front when the object has a directory of its own and otherwise
 * leaves them to the process's current directory. ChangeDirectory moves whichever of the two is in
 * use, so it decides where later relative paths lead. Both listings share one directory walk, and
 * FindFirst takes the first name of the sorted listing.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ascii.h"
#include "platform/errors.h"
#include "platform/file_system.h"

namespace hv {
namespace {

bool EqualNoCase(char a, char b) { return AsciiUpper(a) == AsciiUpper(b); }

// Wildcard match; letters after the last "." of the pattern compare without
// regard to case.
bool Matches(const char* pat, const char* name, bool inExtension) {
  for (;;) {
    // The whole name must be used up too, so "*.DAT" does not match "PROPERTY.DAT.OLD".
    if (*pat == '\0') return *name == '\0';
    if (*pat == '*') {
      const bool ext = inExtension || std::strchr(pat, '.') == nullptr;
      // The star takes nothing at first, then one character more each turn. The end of the name is
      // tried as well, so a trailing star also matches an empty rest.
      for (const char* n = name;; ++n) {
        if (Matches(pat + 1, n, ext)) return true;
        if (*n == '\0') return false;
      }
    }
    if (*name == '\0') return false;
    bool ext = inExtension;
    // The last dot of the pattern switches to comparing without case from here on: "*.DAT" finds
    // "property.dat", while "data*.DAT" does not find "DATAX.DAT".
    if (*pat == '.' && std::strchr(pat + 1, '.') == nullptr) ext = true;
    const bool same = *pat == '?' || (ext ? EqualNoCase(*pat, *name) : *pat == *name);
    if (!same) return false;
    inExtension = ext;
    ++pat;
    ++name;
  }
}

void SplitPattern(const std::string& pattern, std::string& dir, std::string& name) {
  const auto slash = pattern.find_last_of('/');
  if (slash == std::string::npos) {
    dir = ".";
    name = pattern;
  } else {
    dir = pattern.substr(0, slash + 1);
    name = pattern.substr(slash + 1);
  }
}

}  // namespace

bool MatchesPattern(const std::string& pattern, const std::string& name) {
  return Matches(pattern.c_str(), name.c_str(), false);
}

PosixFileSystem::PosixFileSystem(std::string dir) : dir_(std::move(dir)) {
  // Resolve joins by plain concatenation and relies on this closing slash.
  if (dir_.empty() || dir_.back() != '/') dir_.push_back('/');
}

std::string PosixFileSystem::Resolve(const std::string& path) {
  if (dir_.empty() || path.empty() || path.front() == '/') return path;
  return dir_ + path;
}

bool IsNullDevice(const std::string& path) {
  static const char* kNul = "\\DEV\\NUL";
  // Equal lengths keep the index into kNul below within its text.
  if (path.size() != std::strlen(kNul)) return false;
  for (size_t i = 0; i < path.size(); ++i)
    if (!EqualNoCase(path[i], kNul[i])) return false;
  return true;
}

std::string HostPath(const std::string& path) { return IsNullDevice(path) ? "/dev/null" : path; }

namespace {

// Calls visit(name, full path, whether stat finds a regular file) for every
// entry of the pattern's directory whose name matches it; nothing when the
// directory cannot be listed.
template <typename Visit>
void VisitMatching(const std::string& resolvedPattern, Visit visit) {
  std::string dir, name;
  SplitPattern(resolvedPattern, dir, name);
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    if (!Matches(name.c_str(), e->d_name, false)) continue;
    struct stat st {};
    const std::string full = (dir == "." ? std::string() : dir) + e->d_name;
    // stat follows links, so a link to a regular file counts as regular and a dangling one does
    // not. It also opens nothing, so a FIFO cannot block the walk.
    visit(e->d_name, full, stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode));
  }
  closedir(d);
}

}  // namespace

std::vector<std::string> PosixFileSystem::ListMatching(const std::string& pattern) {
  std::vector<std::string> found;
  VisitMatching(Resolve(pattern), [&](const char* name, const std::string&, bool regular) {
    if (regular) found.emplace_back(name);
  });
  // readdir gives no useful order. The sort is by byte value, so "RATES.DAT" comes before
  // "property.dat", and FindFirst depends on it for its choice.
  std::sort(found.begin(), found.end());
  return found;
}

namespace {

// What a name that is no regular file is, told by stat and lstat alone.
std::string KindOfNotRegular(const std::string& full) {
  struct stat st {};
  errno = 0;
  if (stat(full.c_str(), &st) != 0) {
    // Saved before lstat can overwrite errno. lstat looks at the link itself, so it succeeds where
    // stat failed on the target.
    const int why = errno;
    struct stat link {};
    if (lstat(full.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      return why == ELOOP ? "a looping link" : "a dangling link";
    return std::string("not readable: ") + std::strerror(why);
  }
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "not a file";
}

}  // namespace

std::vector<NotRegularEntry> PosixFileSystem::ListNotRegular(const std::string& pattern) {
  std::vector<NotRegularEntry> found;
  VisitMatching(Resolve(pattern), [&](const char* name, const std::string& full, bool regular) {
    if (!regular) found.push_back({name, KindOfNotRegular(full)});
  });
  std::sort(found.begin(), found.end(),
            [](const NotRegularEntry& a, const NotRegularEntry& b) { return a.name < b.name; });
  return found;
}

bool PosixFileSystem::FindFirst(const std::string& pattern, FileInfo& info) {
  std::string dir, name;
  // Split again here because ListMatching returns bare names without their directory.
  SplitPattern(Resolve(pattern), dir, name);
  const auto names = ListMatching(pattern);
  if (names.empty()) return false;
  const std::string full = (dir == "." ? std::string() : dir) + names.front();
  struct stat st {};
  // The file may have gone since the listing; info is filled only after this check.
  if (stat(full.c_str(), &st) != 0) return false;
  std::tm local{};
  localtime_r(&st.st_mtime, &local);
  info.name = names.front();
  info.size = static_cast<uint64_t>(st.st_size);
  // tm counts years from 1900 and months from 0: 124 and 2 become 2024 and 3.
  info.modified = DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                           local.tm_hour,        local.tm_min,     local.tm_sec};
  return true;
}

bool PosixFileSystem::Exists(const std::string& path) {
  struct stat st {};
  if (path.empty()) return false;
  // The null device must bypass Resolve, which would put dir_ in front of it.
  const std::string host = IsNullDevice(path) ? HostPath(path) : Resolve(path);
  return stat(host.c_str(), &st) == 0;
}

namespace {

std::string KindOfNotDirectory(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

std::string CannotBeRead(int why) {
  return std::string("cannot be read (") + std::strerror(why) + ")";
}

}  // namespace

// Returns an empty text when the directory can be listed and searched, otherwise a phrase that
// continues a sentence beginning with its name.
std::string PosixFileSystem::DirectoryFault(const std::string& dir) {
  // Trailing slashes are taken off because lstat on "GONE/" would follow the link, and a dangling
  // link would then pass for a missing name. A lone "/" stays.
  std::string host = Resolve(dir);
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  if (host.empty()) return {};
  struct stat st {};
  errno = 0;
  if (stat(host.c_str(), &st) != 0) {
    const int why = errno;
    struct stat link {};
    const bool isLink = lstat(host.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    if (why == ELOOP) return "is a looping link";
    if (why == ENOENT) return isLink ? "is a dangling link" : "does not exist";
    return CannotBeRead(why);
  }
  if (!S_ISDIR(st.st_mode)) return "is not a directory (" + KindOfNotDirectory(st.st_mode) + ")";
  // Listing needs the right to read the directory, looking at its files the
  // right to search it.
  DIR* d = opendir(host.c_str());
  if (d == nullptr) return CannotBeRead(errno);
  closedir(d);
  if (access(host.c_str(), X_OK) != 0) return CannotBeRead(errno);
  return {};
}

std::string PosixFileSystem::CurrentDirectory() {
  if (!dir_.empty()) return dir_;
  std::vector<char> buf(4096);
  // A path too long for the buffer makes getcwd fail, and the result is empty.
  if (getcwd(buf.data(), buf.size()) == nullptr) return {};
  std::string dir(buf.data());
  if (dir.back() != '/') dir.push_back('/');
  return dir;
}

int PosixFileSystem::ChangeDirectory(const std::string& dir) {
  if (dir.empty()) return err::kPathNotFound;
  if (dir_.empty()) return chdir(dir.c_str()) == 0 ? 0 : ErrorNumberFromErrno(errno);
  // A current directory of its own: the process's stays where it is.
  std::string next = Resolve(dir);
  struct stat st {};
  errno = 0;
  // dir_ is replaced only after these checks, so a failed change leaves the old directory in
  // force. Nothing is normalised: from "/data/", ".." gives "/data/../".
  if (stat(next.c_str(), &st) != 0) return ErrorNumberFromErrno(errno);
  if (!S_ISDIR(st.st_mode)) return err::kPathNotFound;
  if (next.back() != '/') next.push_back('/');
  dir_ = std::move(next);
  return 0;
}

int PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return err::kBadFileName;
  // An existing file at the target is replaced, as rename does.
  return std::rename(Resolve(from).c_str(), Resolve(to).c_str()) == 0 ? 0
                                                                      : ErrorNumberFromErrno(errno);
}

int PosixFileSystem::Remove(const std::string& path) {
  if (path.empty()) return err::kBadFileName;
  // For a link this removes the link itself, not the file it names.
  return unlink(Resolve(path).c_str()) == 0 ? 0 : ErrorNumberFromErrno(errno);
}

}  // namespace hv
