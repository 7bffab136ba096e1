/*
 * Keeps files as strings in a map and serves them through the FileSystem interface. Paths are
 * first turned into map keys by prefixing the current directory, and directories are mostly
 * inferred from the keys below them. Open hands out a MemoryFile that points at the entry's own
 * bytes, so a write shows at once in Read, in FindFirst and in other handles on that file. Adding
 * files leaves those pointers valid, but Remove and Rename erase the entry, so a handle must not
 * be used after its file is removed or renamed, nor after the file system is gone.
 */
#include "testing/memory_file_system.h"

#include <algorithm>
#include <cstring>

#include "platform/errors.h"

namespace hv::testing {
namespace {

// The directory part of a key, with its trailing "/" (empty for none).
std::string DirectoryOf(const std::string& key) {
  const size_t slash = key.find_last_of('/');
  return slash == std::string::npos ? std::string() : key.substr(0, slash + 1);
}

// Summed afresh on each call because tests can change the public map directly, which a running
// total would miss.
int64_t TotalBytes(const std::map<std::string, MemoryFileSystem::Entry>& files) {
  int64_t total = 0;
  for (const auto& [key, entry] : files) total += static_cast<int64_t>(entry.bytes.size());
  return total;
}

}  // namespace

class MemoryFile : public File {
 public:
  MemoryFile(MemoryFileSystem* fs, std::string* bytes, bool append)
      : fs_(fs), bytes_(bytes), append_(append) {}
  size_t Read(char* data, size_t size) override {
    // Seek accepts offsets past the end; this check turns them into an end of file and keeps the
    // subtraction below from wrapping.
    if (bytes_ == nullptr || at_ >= bytes_->size()) return 0;
    const size_t n = std::min(size, bytes_->size() - static_cast<size_t>(at_));
    std::memcpy(data, bytes_->data() + at_, n);
    at_ += n;
    return n;
  }
  bool Seek(uint64_t offset) override {
    at_ = offset;
    return true;
  }
  int64_t Size() override { return bytes_ == nullptr ? 0 : static_cast<int64_t>(bytes_->size()); }
  int Write(std::string_view data) override {
    if (bytes_ == nullptr) return 0;  // the null device
    // Appending moves to the end before each write, so a Seek affects only the next read.
    if (append_) at_ = bytes_->size();
    const uint64_t end = at_ + data.size();
    // Only bytes past the present end count: 5 bytes written at offset 8 of a 10-byte file end at
    // 13 and grow it by 3. With a capacity of 12 and no other files, that fails before anything is
    // changed.
    const int64_t growth = end > bytes_->size() ? static_cast<int64_t>(end - bytes_->size()) : 0;
    if (fs_->capacity >= 0 && TotalBytes(fs_->files) + growth > fs_->capacity)
      return err::kDiskFull;
    // A gap left by seeking past the end is filled with zero bytes.
    if (end > bytes_->size()) bytes_->resize(end, '\0');
    std::memcpy(bytes_->data() + at_, data.data(), data.size());
    at_ = end;
    return 0;
  }
  int Flush() override { return 0; }
  int Close() override { return 0; }

 private:
  MemoryFileSystem* fs_;
  std::string* bytes_;  // null: the null device
  bool append_;
  uint64_t at_ = 0;
};

// Plain joining: below "a/", "b.dat" becomes "a/b.dat". Parts such as ".." are not resolved, so
// two spellings of a path are two files.
std::string MemoryFileSystem::Key(const std::string& path) const {
  if (path.empty() || path.front() == '/') return path;
  return current + path;
}

bool MemoryFileSystem::IsDirectory(const std::string& dir) const {
  if (dir.empty()) return true;
  std::string d = dir;
  if (d.back() != '/') d.push_back('/');
  if (directories_.count(d) != 0) return true;
  // Keys that start with d sort from d onwards without a break, so looking at the first one is
  // enough. For "a/", the file "a.dat" sorts before it and is passed over.
  auto it = files.lower_bound(d);
  return it != files.end() && it->first.compare(0, d.size(), d) == 0;
}

// Bypasses the capacity, and leaves the modified time of an existing file as it was.
std::string MemoryFileSystem::Write(const std::string& path, const std::string& bytes) {
  files[Key(path)].bytes = bytes;
  return path;
}

void MemoryFileSystem::AddDirectory(const std::string& dir) {
  std::string d = Key(dir);
  if (d.empty() || d.back() != '/') d.push_back('/');
  directories_.insert(d);
}

bool MemoryFileSystem::Has(const std::string& path) const { return files.count(Key(path)) != 0; }

std::string MemoryFileSystem::Read(const std::string& path) const {
  auto it = files.find(Key(path));
  return it == files.end() ? std::string() : it->second.bytes;
}

std::unique_ptr<File> MemoryFileSystem::Open(const std::string& path, FileMode mode, int& error) {
  error = 0;
  if (IsNullDevice(path)) return std::make_unique<MemoryFile>(this, nullptr, false);
  const std::string key = Key(path);
  // An empty key also counts as a directory, hence the second test to tell the two errors apart.
  if (key.empty() || IsDirectory(key)) {
    error = key.empty() ? err::kBadFileName : err::kPermissionDenied;
    return nullptr;
  }
  auto it = files.find(key);
  if (mode == FileMode::kRead || mode == FileMode::kReadWrite) {
    if (it == files.end()) {
      error = err::kFileNotFound;
      return nullptr;
    }
    return std::make_unique<MemoryFile>(this, &it->second.bytes, false);
  }
  // Writing and appending may create the file but not its directory; a missing one is reported as
  // file not found.
  if (!IsDirectory(DirectoryOf(key))) {
    error = err::kFileNotFound;
    return nullptr;
  }
  Entry& entry = files[key];
  if (mode == FileMode::kWrite) entry.bytes.clear();
  return std::make_unique<MemoryFile>(this, &entry.bytes, mode == FileMode::kAppend);
}

std::string MemoryFileSystem::Resolve(const std::string& path) { return Key(path); }

std::vector<std::string> MemoryFileSystem::ListMatching(const std::string& pattern) {
  const std::string key = Key(pattern);
  const std::string dir = DirectoryOf(key);
  const std::string namePattern = key.substr(dir.size());
  std::vector<std::string> found;
  for (const auto& [path, entry] : files) {
    // Wildcards work in the name part only, and files in deeper directories are left out.
    if (DirectoryOf(path) != dir) continue;
    const std::string name = path.substr(dir.size());
    if (MatchesPattern(namePattern, name)) found.push_back(name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

bool MemoryFileSystem::FindFirst(const std::string& pattern, FileInfo& info) {
  const auto names = ListMatching(pattern);
  if (names.empty()) return false;
  const Entry& entry = files.at(DirectoryOf(Key(pattern)) + names.front());
  info.name = names.front();
  info.size = entry.bytes.size();
  info.modified = entry.modified;
  return true;
}

bool MemoryFileSystem::Exists(const std::string& path) {
  if (path.empty()) return false;
  if (IsNullDevice(path)) return true;
  return files.count(Key(path)) != 0 || IsDirectory(Key(path));
}

int MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  auto it = files.find(Key(from));
  if (it == files.end()) return err::kFileNotFound;
  // Taking the entry out before storing it lets a file be renamed to its own name without being
  // lost. An existing target is replaced, and the modified time moves along.
  Entry moved = std::move(it->second);
  files.erase(it);
  files[Key(to)] = std::move(moved);
  return 0;
}

int MemoryFileSystem::Remove(const std::string& path) {
  return files.erase(Key(path)) != 0 ? 0 : err::kFileNotFound;
}

int MemoryFileSystem::ChangeDirectory(const std::string& dir) {
  // An empty name must be refused here: its key can be empty, which IsDirectory accepts, and
  // back() below needs at least one character.
  if (dir.empty() || !IsDirectory(Key(dir))) return err::kPathNotFound;
  current = Key(dir);
  if (current.back() != '/') current.push_back('/');
  return 0;
}

}  // namespace hv::testing
