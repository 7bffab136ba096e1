// The file system as the program sees it: opening files, pattern
// listings, existence, file stamps, the current directory. Every file the
// program reads or writes itself (channels, the message file) is opened
// here; the record engine, which leaves its files to SQLite and the genuine
// reader, takes their names through Resolve.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace hv {

// What a directory search tells of one file.
struct FileInfo {
  std::string name;  // file name without directory
  uint64_t size = 0;
  DateTime modified;
};

// How a file is opened: read from the start, written anew (created or
// emptied), written at its end (created when missing), or read and written
// in place.
enum class FileMode { kRead, kWrite, kAppend, kReadWrite };

// A name in a directory that is there but is no regular file, and what it
// is instead: "a directory", "a FIFO", "a device", "a socket", "a dangling
// link", "a looping link".
struct NotRegularEntry {
  std::string name;  // file name without directory
  std::string kind;
};

// An open file. Reads and writes go from the current position (writes of an
// appending file always to the end). Write errors may show only at Flush or
// Close, as with any buffered file. Destroying a file that was not closed
// closes it quietly.
class File {
 public:
  virtual ~File() = default;
  // Up to size bytes from the current position; fewer at the end.
  virtual size_t Read(char* data, size_t size) = 0;
  // Moves the current position; false when the file cannot.
  virtual bool Seek(uint64_t offset) = 0;
  // The file's length in bytes, -1 when it cannot tell.
  virtual int64_t Size() = 0;
  // 0, or the fixed error number of the failure.
  virtual int Write(std::string_view bytes) = 0;
  virtual int Flush() = 0;
  virtual int Close() = 0;
};

// The new file OpenReplacement made for a target.
struct Replacement {
  std::string temporary;  // its program path
  std::string fault;      // when it could not be made: what stands in the way ("a directory")
};

// A lock held on a lock file until it is destroyed or the process ends
// (the kernel then releases it); never inherited by a program the process
// is replaced with.
class HeldLock {
 public:
  virtual ~HeldLock() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens a file by its program path ("\DEV\NUL" is the null device).
  // Null, with the fixed error number in error, when it cannot.
  virtual std::unique_ptr<File> Open(const std::string& path, FileMode mode, int& error) = 0;
  // Opens a new file, written from its start, that is to take the place of
  // `target` once it is complete: made under a name of its own beside the
  // target, never through anything that stands there (on the host:
  // platform/replacement_file.h). made.temporary gets its program path, for
  // Rename over the target or Remove. writeBehind: the host may start writing
  // the file out while it grows and drop what it holds of the target's
  // content in memory, to make the rename cheaper; the target itself is left
  // exactly as it is.
  virtual std::unique_ptr<File> OpenReplacement(const std::string& target, bool writeBehind,
                                                Replacement& made, int& error) {
    (void)writeBehind;
    made.temporary = target + ".new";
    return Open(made.temporary, FileMode::kWrite, error);
  }
  // Takes the lock of the lock file at path (made empty when missing, never
  // through a link, never written), without waiting. Null when another
  // process holds it: holder then gets that process's id (0 when the system
  // does not tell). A lock file that cannot be
  // made or locked (a directory that may not be written) gives a lock that
  // holds nothing: where nothing can be written, two runs cannot clash.
  virtual std::unique_ptr<HeldLock> LockExclusively(const std::string& path, long& holder) {
    (void)path;
    holder = 0;
    return std::make_unique<HeldLock>();
  }
  // The name the operating system knows a program path by: a relative path
  // taken from the file system's current directory.
  virtual std::string Resolve(const std::string& path) = 0;
  // File names (not directories, no path) matching a pattern made of a
  // directory prefix and a name with "*" and "?" wildcards. The extension's
  // letters match without regard to case, the rest exactly. Sorted by name so
  // that runs are repeatable.
  virtual std::vector<std::string> ListMatching(const std::string& pattern) = 0;
  // The names matching the pattern that ListMatching leaves out because they
  // are no regular file, with what each is; sorted by name. Nothing listed
  // is opened (a FIFO would wait for a writer). A file system without such
  // entries lists none.
  virtual std::vector<NotRegularEntry> ListNotRegular(const std::string& pattern) {
    (void)pattern;
    return {};
  }
  // The first regular file matching the pattern, if any.
  virtual bool FindFirst(const std::string& pattern, FileInfo& info) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // Why a directory (a path ending with its separator) cannot be listed:
  // "does not exist", "is not a directory (a regular file)", "cannot be read
  // (Permission denied)"; empty when it can be.
  virtual std::string DirectoryFault(const std::string& dir) {
    return Exists(dir) ? std::string() : std::string("does not exist");
  }
  // The current directory with its trailing separator, for naming files in
  // messages; empty when the file system cannot tell.
  virtual std::string CurrentDirectory() { return {}; }
  // 0, or the fixed error number of the failure.
  virtual int ChangeDirectory(const std::string& dir) = 0;
  // Puts the file `from` in the place of `to` in one step, replacing what
  // `to` was: 0, or the fixed error number of the failure.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Removes a file: 0, or the fixed error number of the failure.
  virtual int Remove(const std::string& path) = 0;
};

// The host's files. Made without a directory it uses the process's current
// directory (and ChangeDirectory changes it, for the programs the export
// passes control to); made with one it keeps a current directory of its own,
// starting there, and never changes the process's (tests).
class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem() = default;
  // dir: a directory path; a trailing "/" is added when missing.
  explicit PosixFileSystem(std::string dir);
  std::unique_ptr<File> Open(const std::string& path, FileMode mode, int& error) override;
  std::unique_ptr<File> OpenReplacement(const std::string& target, bool writeBehind,
                                        Replacement& made, int& error) override;
  std::unique_ptr<HeldLock> LockExclusively(const std::string& path, long& holder) override;
  std::string Resolve(const std::string& path) override;
  std::vector<std::string> ListMatching(const std::string& pattern) override;
  std::vector<NotRegularEntry> ListNotRegular(const std::string& pattern) override;
  bool FindFirst(const std::string& pattern, FileInfo& info) override;
  bool Exists(const std::string& path) override;
  std::string DirectoryFault(const std::string& dir) override;
  std::string CurrentDirectory() override;
  int ChangeDirectory(const std::string& dir) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  // The current directory of its own, with its trailing "/"; empty when it
  // uses the process's.
  const std::string& Directory() const { return dir_; }

 private:
  std::string dir_;  // with its trailing "/"; empty: the process's
};

// The host path of a program path: the DOS null device "\DEV\NUL" (any
// case) is the system's null device; every other path is used as written.
std::string HostPath(const std::string& path);
bool IsNullDevice(const std::string& path);

// Whether a file name matches a pattern's name part: "*" and "?" wildcards,
// the letters after the pattern's last "." without regard to case.
bool MatchesPattern(const std::string& pattern, const std::string& name);

// What the operating system tells of a host path, for the record engine.
struct HostFileStatus {
  bool exists = false;
  int error = 0;         // when it does not: why the look failed (ENOENT, EACCES...)
  bool regular = false;  // a regular file, not a directory or a device
  bool directory = false;
  bool readable = false;  // the process may read it
  bool writable = false;  // the process may write it
  uint64_t device = 0;    // with inode, the file's identity
  uint64_t inode = 0;
  uint64_t size = 0;            // bytes
  int64_t modifiedNs = 0;       // the time of the last change of its bytes
  bool readOnlyMedium = false;  // on a file system mounted read-only
};
HostFileStatus StatusOfHostFile(const std::string& hostPath);
// Whether the process may make files in the directory that holds hostPath.
bool MayCreateBeside(const std::string& hostPath);

}  // namespace hv
