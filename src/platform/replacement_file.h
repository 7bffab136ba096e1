// The temporary file of an output: the new content of a file is written
// beside it under a name of its own and put in its place only once it is
// complete, so that a run that fails or is stopped never destroys an earlier
// complete file, and nobody else who may write the directory can steer what
// the program writes or where.
//
// Create makes TARGET.new-PID-XXXXXXXX in the target's directory with
// O_CREAT|O_EXCL|O_NOFOLLOW: nothing that stands at a name there (a link,
// symbolic or hard, a directory, a pipe, another run's temporary file) is
// ever followed, written or reused; a name that is taken is tried again with
// other letters. While its descriptor is open the maker holds a lock on the
// file (flock). Before it makes one, Create removes the leftovers of runs
// that are gone: a regular file TARGET.new-PID-XXXXXXXX whose process PID no
// longer exists and whose lock nobody holds (a run on another machine or in
// another container that shares the directory keeps its lock), with the
// side files SQLite may have left beside it. Another live run's file is
// never touched, nor anything that is not a regular file.
//
// Commit renames the temporary file over the target: a link at the target
// is replaced, not followed. Discard, and the destructor of a file neither
// committed nor released, removes it.
#pragma once

#include <string>
#include <string_view>

namespace hv {

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile() { Discard(); }

  // Makes the temporary file for the host path `target`, open for writing:
  // 0, or the fixed error number (platform/errors.h). A target that is a
  // directory is refused before anything is made (fault() says so).
  int Create(const std::string& target);
  // The open descriptor, -1 when none.
  int descriptor() const { return fd_; }
  // The temporary file's host path; empty when there is none.
  const std::string& path() const { return path_; }
  // What kept Create from making the file, when a name tells it better than
  // the error number ("a directory"); else empty.
  const std::string& fault() const { return fault_; }

  // Closes the descriptor (when still held) and renames the file over the
  // target; replace false: a target that exists by then is not replaced
  // (error kFileExists). 0, or the fixed error number; on failure the
  // temporary file is removed.
  int Commit(bool replace = true);
  // Closes and removes the temporary file; nothing when there is none.
  void Discard() noexcept;
  // Hands the descriptor (and with it the lock) to the caller, who then
  // owns the file's name too (taken from path() before): renames or
  // removes it.
  int Release();

 private:
  int fd_ = -1;
  std::string target_;
  std::string path_;
  std::string fault_;
};

// Whether `name` (no directory) is a temporary file name of the file named
// `targetName`; its maker's process id in *pid when it is.
bool IsTemporaryNameOf(std::string_view targetName, std::string_view name, long* pid = nullptr);

// Writes `bytes` as the whole new content of the host path `target`
// through a ReplacementFile: 0, or the fixed error number.
int ReplaceFileContent(const std::string& target, std::string_view bytes);

}  // namespace hv
