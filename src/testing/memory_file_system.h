// For tests only: a file system held in memory, for tests that need files
// but not the disk. Files are kept by their program path as the program
// names them (a relative path below the current directory, which starts
// empty); directories exist when a file lies below them or they were added.
// "\DEV\NUL" is the null device: it reads nothing and takes every write.
// A capacity makes writes fail with disk full (61) once the files would
// hold more bytes than it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace hv::testing {

class MemoryFileSystem : public FileSystem {
 public:
  struct Entry {
    std::string bytes;
    DateTime modified{2026, 12, 22, 12, 0, 0};
  };

  // Puts a file (and the directories above it) in place; returns the path.
  std::string Write(const std::string& path, const std::string& bytes);
  void AddDirectory(const std::string& dir);
  bool Has(const std::string& path) const;
  // The file's bytes; empty when there is no such file.
  std::string Read(const std::string& path) const;
  // The current directory as a prefix (empty at the start), as TempDir
  // gives its directory.
  const std::string& path() const { return current; }

  std::unique_ptr<File> Open(const std::string& path, FileMode mode, int& error) override;
  std::string Resolve(const std::string& path) override;
  std::vector<std::string> ListMatching(const std::string& pattern) override;
  bool FindFirst(const std::string& pattern, FileInfo& info) override;
  bool Exists(const std::string& path) override;
  int ChangeDirectory(const std::string& dir) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;

  std::map<std::string, Entry> files;
  int64_t capacity = -1;  // bytes; -1: no limit
  std::string current;    // with its trailing "/", or empty

 private:
  std::string Key(const std::string& path) const;
  bool IsDirectory(const std::string& dir) const;
  std::set<std::string> directories_;  // each with its trailing "/"
  friend class MemoryFile;
};

}  // namespace hv::testing
