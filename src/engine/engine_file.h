// One open data file of the record engine, whatever stores it.
//
// The engine reads the operation code, strips the lock bias, finds the open
// file from the position block and hands the operation to the file's
// EngineFile. Each open of a file (each position block) has its own
// EngineFile and its own current position: the current key path and the
// current record. The engine's own SQLite files are one implementation; a
// reader of another storage plugs in through a FileOpener.
//
// Rules every implementation keeps:
// - Statuses as the record manager gives them: 0 done, 4 key not found,
//   5 duplicate key, 6 invalid key number, 8 no current record, 9 end of
//   file, 2 I/O error (a damaged file), 22 data buffer too short, 21 key
//   buffer too short, 43 invalid record address, 46 access denied, 85 file
//   locked.
// - A failing operation changes neither the current position nor the file.
// - dataLength is in: the bytes the buffer offers; out: the bytes returned.
// - key is the caller's key buffer; its size never changes. Gets read the key
//   value from it where they seek, and write the found record's key value
//   into its first bytes (key length bytes).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/record_codes.h"
#include "platform/record_manager.h"
#include "platform/status.h"

namespace hv::engine {

// The get operations by their codes.
enum class GetOp : int16_t {
  kEqual = op::kGetEqual,        // first record whose key equals the key value (4 when none)
  kNext = op::kGetNext,          // the record after the current one in key order
  kPrevious = op::kGetPrevious,  // the record before the current one
  kGreater = op::kGetGreater,    // first record whose key is above the key value (9 when none)
  kGreaterOrEqual = op::kGetGreaterOrEqual,  // first record whose key is at least the key value
  kLess = op::kGetLess,                      // last record whose key is below the key value
  kLessOrEqual = op::kGetLessOrEqual,        // last record whose key is at most the key value
  kFirst = op::kGetFirst,                    // first record in key order (9 when the key is empty)
  kLast = op::kGetLast,                      // last record in key order
};

class EngineFile {
 public:
  virtual ~EngineFile() = default;

  // Reads a record on key path keyNumber into data and makes it current
  // there. Next and previous continue from the current record (also when it
  // was made current on another key path: they then go on in this path's
  // order from that record); without one they give 8. Records with equal keys
  // come in insertion order.
  virtual int16_t Get(GetOp op, char* data, uint16_t& dataLength, std::string& key,
                      int16_t keyNumber) = 0;

  // The current record's address (4 bytes, little-endian) into data; 8 when
  // there is no current record. Moves nothing.
  virtual int16_t GetPosition(char* data, uint16_t& dataLength) = 0;

  // Get Next on key path keyNumber, each followed by an address query,
  // repeated for as long as the file holds the next records at hand (read
  // ahead, nothing to ask of the storage): what each pair of calls on
  // dataLength bytes of `data` would leave is appended to `run` as
  // RecordRunOut::Add appends it, and the file, the data buffer and the key
  // buffer are left as the last get leaves them. Returns whether the run is
  // complete; when not, the next record is not at hand (or the call is not
  // one this can answer) and must be got the usual way. Takes none by
  // default.
  virtual bool TakeNextAtHand(std::string& data, uint16_t dataLength, std::string& key,
                              int16_t keyNumber, RecordRunOut& run) {
    (void)data, (void)dataLength, (void)key, (void)keyNumber, (void)run;
    return false;
  }

  // Reads the record whose address is in data's first four bytes and makes it
  // current on key path keyNumber, so that next and previous continue from it
  // in that key's order. 43 for an address that finds no record.
  virtual int16_t GetDirect(char* data, uint16_t& dataLength, std::string& key,
                            int16_t keyNumber) = 0;

  // Adds the record (dataLength bytes) and makes it current on key path
  // keyNumber, with its key value in key. Atomic: all of it or nothing.
  virtual int16_t Insert(const char* data, uint16_t dataLength, std::string& key,
                         int16_t keyNumber) = 0;

  // The file's statistics in the create layout (see file_layout.h).
  virtual int16_t Stat(char* data, uint16_t& dataLength, std::string& key) = 0;

  // Ends this open. The engine destroys the object afterwards whatever the
  // status.
  virtual int16_t Close() = 0;
};

// An open file, or null and the record manager's status that says why not.
using OpenedFile = Result<std::unique_ptr<EngineFile>>;

// Opens a file that is not one of the engine's own: the open file, or null
// with its status (30 when the file is not of the opener's kind, 2 when it
// cannot be read...). readOnly: the open mode asked for no writes.
using FileOpener = std::function<OpenedFile(const std::string& hostPath, bool readOnly)>;

}  // namespace hv::engine
