// The record manager: keyed, fixed-length records in data files, reached
// through one call.
//
// Operation codes and statuses are the record manager's documented ones
// (0 open, 1 close, 2 insert, 5 get equal, 6 get next, 7 get previous,
// 8 get greater, 9 get greater or equal, 10 get less, 11 get less or equal,
// 12 get first, 13 get last, 14 create, 15 stat, 22 get position, 23 get
// direct; a lock bias of 100, 200, 300 or 400 may be added to reads).
#pragma once

#include <cstdint>
#include <string>

namespace hv {

class RecordManager {
 public:
  virtual ~RecordManager() = default;
  // op: operation code; positionBlock: the file's 128-byte position block,
  // carried between calls and changed only here; data: the data buffer;
  // dataLength: in, the bytes the buffer offers; out, the bytes returned;
  // key: the key buffer (its length is the key buffer's length, at most 255);
  // keyNumber: key path, or the open mode for open. Returns the status.
  virtual int16_t Call(int16_t op, std::string& positionBlock, char* data, uint16_t& dataLength,
                       std::string& key, int16_t keyNumber) = 0;
};

}  // namespace hv
