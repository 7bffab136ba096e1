/*
 * Keeps a table from channel numbers to open files and routes each operation through it. Both ways
 * of opening empty the channel first and end in Keep, which enters the new file. Text input goes
 * through a block buffer kept with the channel, while records, writes and flushes go straight to
 * the file. A number that is not in the table counts as closed, and each operation has its own
 * answer for that.
 */
#include "platform/channels.h"

#include "platform/errors.h"
#include "platform/file_system.h"

namespace hv {

int Channels::Open(int channel, const std::string& path, ChannelMode mode, int recordLength) {
  Close(channel);
  if (path.empty()) return err::kBadFileName;
  FileMode how = FileMode::kRead;
  switch (mode) {
    case ChannelMode::kInput:
      how = FileMode::kRead;
      break;
    case ChannelMode::kOutput:
      how = FileMode::kWrite;
      break;
    case ChannelMode::kAppend:
      how = FileMode::kAppend;
      break;
    case ChannelMode::kRandom:
      how = IsNullDevice(path) ? FileMode::kReadWrite : FileMode::kRead;
      break;
  }
  int error = 0;
  std::unique_ptr<File> file = files_.Open(path, how, error);
  return Keep(channel, std::move(file), error, mode, recordLength);
}

int Channels::OpenReplacement(int channel, const std::string& target, bool writeBehind,
                              Replacement& made) {
  Close(channel);
  if (target.empty()) return err::kBadFileName;
  int error = 0;
  std::unique_ptr<File> file = files_.OpenReplacement(target, writeBehind, made, error);
  return Keep(channel, std::move(file), error, ChannelMode::kOutput, 0);
}

int Channels::Keep(int channel, std::unique_ptr<File> file, int error, ChannelMode mode,
                   int recordLength) {
  // A failed opening leaves the channel closed, since the callers have already removed its earlier
  // file.
  if (!file) return error;
  Open_& open = open_[channel];
  open.file = std::move(file);
  open.mode = mode;
  open.recordLength = recordLength;
  return 0;
}

int Channels::Peek(Open_& open) {
  // The buffer is refilled only when every byte in it has been taken. At the end of the file it
  // stays empty, so a further call tries the file again.
  if (open.next == open.ahead.size()) {
    open.ahead.resize(4096);
    open.ahead.resize(open.file->Read(open.ahead.data(), open.ahead.size()));
    open.next = 0;
    if (open.ahead.empty()) return -1;
  }
  // Through unsigned char, byte 255 comes out as 255 and not as the end mark -1.
  return static_cast<unsigned char>(open.ahead[open.next]);
}

int Channels::Take(Open_& open) {
  const int c = Peek(open);
  if (c >= 0) ++open.next;
  return c;
}

int Channels::Close(int channel) {
  auto it = open_.find(channel);
  if (it == open_.end()) return 0;
  const int result = it->second.file->Close();
  // The entry goes even when the close failed, so the error is reported once and a second Close
  // gives 0.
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
  int c = Take(it->second);
  // Only an end met before the first byte gives false: "a\r\nb" yields "a", then "b" without its
  // line end, then false.
  if (c < 0) return false;
  while (c >= 0 && c != '\n') {
    line.push_back(static_cast<char>(c));
    c = Take(it->second);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool Channels::AtEnd(int channel) {
  auto it = open_.find(channel);
  // A closed channel counts as at its end, so a loop that reads until AtEnd stops.
  if (it == open_.end()) return true;
  return Peek(it->second) < 0;
}

int Channels::Write(int channel, std::string_view bytes) {
  auto it = open_.find(channel);
  if (it == open_.end()) return err::kBadFileMode;
  if (it->second.mode == ChannelMode::kInput) return err::kBadFileMode;
  return it->second.file->Write(bytes);
}

int Channels::Flush(int channel) {
  auto it = open_.find(channel);
  if (it == open_.end()) return 0;
  return it->second.file->Flush();
}

bool Channels::ReadRecord(int channel, int64_t recordNumber, std::string& record) {
  auto it = open_.find(channel);
  const int length = it == open_.end() ? 0 : it->second.recordLength;
  record.assign(static_cast<size_t>(length), ' ');
  if (it == open_.end() || length <= 0 || recordNumber < 1) return false;
  // Records are numbered from 1: with a length of 128, record 3 starts at byte 256.
  if (!it->second.file->Seek(static_cast<uint64_t>(recordNumber - 1) * length)) return false;
  const size_t got = it->second.file->Read(record.data(), record.size());
  // A record cut short by the end of the file also gives false.
  return got == record.size();
}

}  // namespace hv
