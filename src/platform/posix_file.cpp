// Opening host files: a stdio stream per open file (buffered 64 KiB when
// written; a replacement made with write-behind has it,
// platform/write_behind.h), and the status the record engine asks of a path.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/replacement_file.h"
#include "platform/write_behind.h"

namespace hv {
namespace {

// 65536 bytes. It sizes the stdio buffer of written streams and is also handed to WriteBehind.
constexpr size_t kWriteBuffer = 1 << 16;

// Owns the stream: Close ends it and clears file_, so the destructor does not close it a second
// time. The other methods use file_ unchecked and must not be called after Close.
class PosixFile : public File {
 public:
  explicit PosixFile(std::FILE* file) : file_(file) {}
  // A file written anew from its start; replaces: the host path of the file
  // it is to be renamed over, or empty.
  PosixFile(std::FILE* file, std::string replaces) : file_(file) {
    writeBehind_.emplace(fileno(file), kWriteBuffer, std::move(replaces));
  }
  // The write-behind thread ends before the descriptor it uses is closed.
  ~PosixFile() override {
    writeBehind_.reset();
    if (file_ != nullptr) std::fclose(file_);
  }
  size_t Read(char* data, size_t size) override { return std::fread(data, 1, size, file_); }
  bool Seek(uint64_t offset) override {
    return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
  }
  // Seeks to the end and back, so the next Read or Write goes on where it was: at offset 10 of a
  // 50-byte file this gives 50 and leaves 10. Bytes still buffered for writing are counted,
  // because fseek writes them out first. -1 when the stream cannot seek.
  int64_t Size() override {
    const long at = std::ftell(file_);
    if (std::fseek(file_, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(file_);
    if (at >= 0) std::fseek(file_, at, SEEK_SET);
    return size;
  }
  // Success means that stdio took the bytes, not that the disk has them: a full disk may show only
  // at a later Write, Flush or Close.
  int Write(std::string_view bytes) override {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
      return ErrorNumberFromErrno(errno);
    written_ += bytes.size();
    // Passes the running total, not the step: two writes of 100 bytes report 100, then 200.
    if (writeBehind_) writeBehind_->Wrote(written_);
    return 0;
  }
  int Flush() override {
    errno = 0;
    return std::fflush(file_) == 0 ? 0 : ErrorNumberFromErrno(errno);
  }
  // file_ is cleared even when fclose fails, since the stream is gone either way.
  int Close() override {
    writeBehind_.reset();
    errno = 0;
    const int result = std::fclose(file_) == 0 ? 0 : ErrorNumberFromErrno(errno);
    file_ = nullptr;
    return result;
  }

 private:
  std::FILE* file_;
  uint64_t written_ = 0;  // bytes given to Write
  std::optional<platform::WriteBehind> writeBehind_;
};

// Opens a host path.
std::unique_ptr<File> OpenHost(const std::string& host, FileMode mode, int& error) {
  const char* how = "rb";
  switch (mode) {
    case FileMode::kRead:
      how = "rb";
      break;
    case FileMode::kWrite:
      how = "wb";
      break;
    case FileMode::kAppend:
      how = "ab";
      break;
    // Neither creates nor empties the file, so a missing one ends in the error return below.
    case FileMode::kReadWrite:
      how = "r+b";
      break;
  }
  errno = 0;
  std::FILE* f = std::fopen(host.c_str(), how);
  if (f == nullptr) {
    error = ErrorNumberFromErrno(errno);
    return nullptr;
  }
  // setvbuf has to come before the first transfer on the stream.
  if (mode == FileMode::kWrite || mode == FileMode::kAppend)
    std::setvbuf(f, nullptr, _IOFBF, kWriteBuffer);
  error = 0;
  return std::make_unique<PosixFile>(f);
}

}  // namespace

std::unique_ptr<File> PosixFileSystem::Open(const std::string& path, FileMode mode, int& error) {
  return OpenHost(IsNullDevice(path) ? HostPath(path) : Resolve(path), mode, error);
}

// Makes the temporary file and wraps its descriptor in a stream; the rename over the target is not
// done here. made.fault is filled in on success and failure alike.
std::unique_ptr<File> PosixFileSystem::OpenReplacement(const std::string& target, bool writeBehind,
                                                       Replacement& made, int& error) {
  const std::string host = Resolve(target);
  ReplacementFile file;
  error = file.Create(host);
  made.fault = file.fault();
  if (error != 0) return nullptr;
  // Puts the suffix of the temporary's host path on the caller's own form of the name: host "/d/A"
  // and temporary "/d/A.x" turn target "A" into "A.x".
  made.temporary = target + file.path().substr(host.size());
  errno = 0;
  std::FILE* f = ::fdopen(file.descriptor(), "wb");
  if (f == nullptr) {
    error = ErrorNumberFromErrno(errno);
    return nullptr;
  }
  // From here the stream closes the descriptor, so this waits until fdopen has succeeded.
  file.Release();
  std::setvbuf(f, nullptr, _IOFBF, kWriteBuffer);
  // Write-behind only where asked for: a plain output adds no thread.
  if (writeBehind) return std::make_unique<PosixFile>(f, host);
  return std::make_unique<PosixFile>(f);
}

// Follows links, so it describes the file a link names. When stat fails only error is set, to the
// plain errno.
HostFileStatus StatusOfHostFile(const std::string& hostPath) {
  HostFileStatus status;
  struct stat info {};
  if (::stat(hostPath.c_str(), &info) != 0) {
    status.error = errno;
    return status;
  }
  status.exists = true;
  status.regular = S_ISREG(info.st_mode);
  status.directory = S_ISDIR(info.st_mode);
  status.readable = ::access(hostPath.c_str(), R_OK) == 0;
  status.writable = ::access(hostPath.c_str(), W_OK) == 0;
  status.device = static_cast<uint64_t>(info.st_dev);
  status.inode = static_cast<uint64_t>(info.st_ino);
  status.size = static_cast<uint64_t>(info.st_size);
  // Seconds and nanoseconds in one number: 5 s and 20 ns give 5000000020.
  status.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  struct statvfs medium {};
  status.readOnlyMedium =
      ::statvfs(hostPath.c_str(), &medium) == 0 && (medium.f_flag & ST_RDONLY) != 0;
  return status;
}

// Keeps the slash, so "/x" asks about "/" and "a/b" about "a/"; a bare name asks about ".". Adding
// an entry takes both the write and the search right.
bool MayCreateBeside(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : hostPath.substr(0, slash + 1);
  return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace hv
