// The file system as the program sees it: pattern listings, existence,
// file stamps, the current directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace hv {

// What a directory search tells of one file.
struct FileInfo {
  std::string name;  // file name without directory
  uint64_t size = 0;
  DateTime modified;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // File names (not directories, no path) matching a pattern made of a
  // directory prefix and a name with "*" and "?" wildcards. The extension's
  // letters match without regard to case, the rest exactly. Sorted by name so
  // that runs are repeatable.
  virtual std::vector<std::string> ListMatching(const std::string& pattern) = 0;
  // The first regular file matching the pattern, if any.
  virtual bool FindFirst(const std::string& pattern, FileInfo& info) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // 0, or the fixed error number of the failure.
  virtual int ChangeDirectory(const std::string& dir) = 0;
};

class PosixFileSystem : public FileSystem {
 public:
  std::vector<std::string> ListMatching(const std::string& pattern) override;
  bool FindFirst(const std::string& pattern, FileInfo& info) override;
  bool Exists(const std::string& path) override;
  int ChangeDirectory(const std::string& dir) override;
};

// The host path of a program path: the DOS null device "\DEV\NUL" (any
// case) is the system's null device; every other path is used as written.
std::string HostPath(const std::string& path);
bool IsNullDevice(const std::string& path);

}  // namespace hv
