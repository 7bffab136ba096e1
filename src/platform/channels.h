// Numbered I/O channels, as the program's procedures use them.
//
// A channel holds one open file: a text file read line by line (lines end in
// CR LF or LF), a file written or appended to (buffered), or a file of
// fixed-length records read at random. Opening a channel that holds a file
// closes that file first. Every failing operation returns the fixed error
// number of the failure (platform/errors.h); 0 is success. The files are
// opened through the file system the channels were made with.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace hv {

enum class ChannelMode { kInput, kOutput, kAppend, kRandom };

class Channels {
 public:
  explicit Channels(FileSystem& files) : files_(files) {}
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;
  ~Channels() { CloseAll(); }

  int Open(int channel, const std::string& path, ChannelMode mode, int recordLength = 0);
  // An output channel on a new file that is to take the place of `target`
  // once it is complete (FileSystem::OpenReplacement).
  int OpenReplacement(int channel, const std::string& target, bool writeBehind, Replacement& made);
  // Closes the channel's file (flushing what was written); 0 or the error of
  // the final write. A closed channel closes quietly.
  int Close(int channel);
  void CloseAll();
  bool IsOpen(int channel) const;

  // Text input. ReadLine gives false at the end of the file.
  bool ReadLine(int channel, std::string& line);
  bool AtEnd(int channel);

  // Output: bytes as they are.
  int Write(int channel, std::string_view bytes);
  int Flush(int channel);

  // Random access: record number from 1, recordLength bytes each; a record
  // past the end reads as blanks and gives false.
  bool ReadRecord(int channel, int64_t recordNumber, std::string& record);

 private:
  struct Open_ {
    std::unique_ptr<File> file;
    ChannelMode mode = ChannelMode::kInput;
    int recordLength = 0;
    // Text input: bytes read ahead of the lines given out.
    std::string ahead;
    size_t next = 0;
  };
  // Puts an opened file on the channel; error when it was not opened.
  int Keep(int channel, std::unique_ptr<File> file, int error, ChannelMode mode, int recordLength);
  // The next byte of a text input, -1 at the end; Take also moves past it.
  static int Peek(Open_& open);
  static int Take(Open_& open);

  FileSystem& files_;
  std::map<int, Open_> open_;
};

}  // namespace hv
