#include "platform/channels.h"

#include <cerrno>

#include "platform/errors.h"
#include "platform/file_system.h"

namespace hv {

int Channels::Open(int channel, const std::string& path, ChannelMode mode, int recordLength) {
  Close(channel);
  if (path.empty()) return err::kBadFileName;
  const char* how = "rb";
  switch (mode) {
    case ChannelMode::kInput: how = "rb"; break;
    case ChannelMode::kOutput: how = "wb"; break;
    case ChannelMode::kAppend: how = "ab"; break;
    case ChannelMode::kRandom: how = IsNullDevice(path) ? "r+b" : "rb"; break;
  }
  errno = 0;
  std::FILE* f = std::fopen(HostPath(path).c_str(), how);
  if (f == nullptr) return ErrorNumberFromErrno(errno);
  if (mode == ChannelMode::kOutput || mode == ChannelMode::kAppend)
    std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
  open_[channel] = Open_{f, mode, recordLength, IsNullDevice(path)};
  return 0;
}

int Channels::Close(int channel) {
  auto it = open_.find(channel);
  if (it == open_.end()) return 0;
  int result = 0;
  errno = 0;
  if (std::fclose(it->second.file) != 0) result = ErrorNumberFromErrno(errno);
  open_.erase(it);
  return result;
}

void Channels::CloseAll() {
  while (!open_.empty()) Close(open_.begin()->first);
}

bool Channels::IsOpen(int channel) const { return open_.count(channel) != 0; }

bool Channels::ReadLine(int channel, std::string& line) {
  line.clear();
  auto it = open_.find(channel);
  if (it == open_.end()) return false;
  std::FILE* f = it->second.file;
  int c = std::fgetc(f);
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    line.push_back(static_cast<char>(c));
    c = std::fgetc(f);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool Channels::AtEnd(int channel) {
  auto it = open_.find(channel);
  if (it == open_.end()) return true;
  const int c = std::fgetc(it->second.file);
  if (c == EOF) return true;
  std::ungetc(c, it->second.file);
  return false;
}

int Channels::Write(int channel, std::string_view bytes) {
  auto it = open_.find(channel);
  if (it == open_.end()) return err::kBadFileMode;
  if (it->second.mode == ChannelMode::kInput) return err::kBadFileMode;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), it->second.file) != bytes.size())
    return ErrorNumberFromErrno(errno);
  return 0;
}

int Channels::Flush(int channel) {
  auto it = open_.find(channel);
  if (it == open_.end()) return 0;
  errno = 0;
  return std::fflush(it->second.file) == 0 ? 0 : ErrorNumberFromErrno(errno);
}

bool Channels::ReadRecord(int channel, int64_t recordNumber, std::string& record) {
  auto it = open_.find(channel);
  const int length = it == open_.end() ? 0 : it->second.recordLength;
  record.assign(static_cast<size_t>(length), ' ');
  if (it == open_.end() || length <= 0 || recordNumber < 1) return false;
  if (std::fseek(it->second.file, (recordNumber - 1) * length, SEEK_SET) != 0) return false;
  const size_t got = std::fread(record.data(), 1, record.size(), it->second.file);
  return got == record.size();
}

}  // namespace hv
