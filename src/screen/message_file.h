// The message and help text file: every text the message dialog shows.
//
// The file is a sequence of 85-byte records numbered from 1. Records 1 to N
// are the index: record 1 starts with N (16-bit, little-endian), and bytes
// 3 to 82 of every index record hold 20 entries of two 16-bit values, the
// number of a message's first text record and the message number. The
// entry after a message's gives the record just past its last text record;
// the last message is followed by an end entry. Bytes 6 to 85 of a text
// record are one line of 80 characters.
//
// MessageFile reads such a file through a handle of its own (never one of
// the run's channels) and never creates or changes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace hv {

inline constexpr int kMessageRecordLength = 85;
inline constexpr int kMessageLineLength = 80;
inline constexpr int kIndexEntriesPerRecord = 20;

class MessageFile {
 public:
  MessageFile() = default;
  ~MessageFile() { Close(); }
  MessageFile(const MessageFile&) = delete;
  MessageFile& operator=(const MessageFile&) = delete;

  // Opens the file for reading and loads its index. False, with nothing
  // left open, when the file is missing or unreadable or N is not positive.
  bool Open(FileSystem& files, const std::string& path);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  // Looks the message up: only a match in an entry's message-number slot
  // counts. first and next receive the record numbers around its lines.
  bool Find(int16_t number, int& first, int& next) const;

  // Appends the lines of records first to next - 1 (none when next <=
  // first). Records outside the file give no line.
  void ReadLines(int first, int next, std::vector<std::string>& lines);

 private:
  std::unique_ptr<File> file_;
  std::string index_;    // bytes 3 to 82 of the index records
  int64_t records_ = 0;  // records in the file
};

}  // namespace hv
