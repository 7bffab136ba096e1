// The record manager: keyed, fixed-length records in data files, reached
// through one call.
//
// Operation codes and statuses are the record manager's documented ones,
// named in record_codes.h; a lock bias of 100, 200, 300 or 400 may be added
// to a read's code.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/record_codes.h"

namespace hv {

// Told while an operation waits for a file that another program holds
// locked, so that the caller can show the wait and bound it.
class LockWaitWatcher {
 public:
  virtual ~LockWaitWatcher() = default;
  // Called before every pause of a wait (about every 100 ms), with the file
  // and how long the operation has waited; false gives up, and the
  // operation then ends with status 85.
  virtual bool KeepWaiting(const std::string& path, int waitedMs) = 0;
  // The operation that waited has ended with `status` (85: given up).
  virtual void WaitEnded(const std::string& path, int waitedMs, int16_t status) = 0;
};

// The records of a walk handed out by one call (RecordManager::GetRun):
// what the same get repeated on the same buffers gives, one get after the
// other.
struct RecordRunOut {
  // Asked: at most `most` gets, and none after the one whose record's
  // address (as a signed number) is stopAfter.
  int most = 0;
  int32_t stopAfter = 0;
  // Given: for each get that succeeded, in order, the whole data buffer and
  // the whole key buffer as it left them and its record's address (0 when
  // it cannot be had); the status of the get that failed, 0 when none did.
  int count = 0;
  std::string records;
  std::string keys;
  std::vector<uint32_t> positions;
  int16_t status = 0;

  // Appends what a get that succeeded left; true once the run is complete
  // (`most` records, or the one at stopAfter).
  bool Add(const std::string& data, const std::string& key, uint32_t position) {
    records += data;
    keys += key;
    positions.push_back(position);
    ++count;
    return count >= most || static_cast<int32_t>(position) == stopAfter;
  }

  void Clear() {
    count = 0;
    records.clear();
    keys.clear();
    positions.clear();
    status = 0;
  }
};

class RecordManager {
 public:
  virtual ~RecordManager() = default;
  // Sends the lock waits of later operations to `watcher`; null: each waits
  // the record manager's own time-out, silently.
  virtual void WatchLockWaits(LockWaitWatcher* watcher) { (void)watcher; }
  // op: operation code; positionBlock: the file's 128-byte position block,
  // carried between calls and changed only here; data: the data buffer;
  // dataLength: in, the bytes the buffer offers; out, the bytes returned;
  // key: the key buffer (its length is the key buffer's length, at most 255);
  // keyNumber: key path, or the open mode for open. Returns the status.
  virtual int16_t Call(int16_t op, std::string& positionBlock, char* data, uint16_t& dataLength,
                       std::string& key, int16_t keyNumber) = 0;

  // A get (op: a get's code, a lock bias included) that also gives the
  // address of the record it made current: what the get followed by an
  // address query (22, the same bias) on a data buffer of min(4, dataLength)
  // bytes would give, with the data buffer holding the record afterwards.
  // position is 0 when the get fails or the address cannot be had. This form
  // makes the two calls and puts back the record bytes the query wrote over;
  // a record manager that knows the address of the record it returns answers
  // both at once.
  virtual int16_t GetWithPosition(int16_t op, std::string& positionBlock, char* data,
                                  uint16_t& dataLength, std::string& key, int16_t keyNumber,
                                  uint32_t& position);

  // GetWithPosition with op (a get's code) repeated, each time offering
  // dataLength bytes of `data`, into `run` (cleared first): see RecordRunOut.
  // This form makes the calls one by one; a record manager that can hand out
  // a walk's records without a call each does so.
  virtual void GetRun(int16_t op, std::string& positionBlock, std::string& data,
                      uint16_t dataLength, std::string& key, int16_t keyNumber, RecordRunOut& run);
};

}  // namespace hv
