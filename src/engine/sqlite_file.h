// An open of one of the engine's own files: the current position and the
// read-ahead of one position block.
//
// The current position is a key path, a record address and the record's
// order-preserving key bytes on that path. A seek reads the one record it
// finds. Get next and get previous read ahead: statements step through the
// following records (16, then up to 1024 records or 256 KiB at a time; the
// rest of the current key's records, then the keys beyond) into a buffer and
// are reset at once, and the gets after it are served from the buffer
// without a query. So a walk reads the file in runs. The runs come from the
// store's snapshot (see sqlite_store.h), which other programs' writes leave
// alone; a file read without one holds no read lock between calls. A write
// through this connection empties the buffers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine_file.h"
#include "engine/sqlite_store.h"

namespace hv::engine {

class SqliteFile : public EngineFile, private CursorHolder {
 public:
  SqliteFile(std::shared_ptr<Store> store, bool readOnly);
  ~SqliteFile() override;

  int16_t Get(GetOp op, char* data, uint16_t& dataLength, std::string& key,
              int16_t keyNumber) override;
  int16_t GetPosition(char* data, uint16_t& dataLength) override;
  int16_t GetDirect(char* data, uint16_t& dataLength, std::string& key, int16_t keyNumber) override;
  int16_t Insert(const char* data, uint16_t dataLength, std::string& key,
                 int16_t keyNumber) override;
  int16_t Stat(char* data, uint16_t& dataLength, std::string& key) override;
  int16_t Close() override;

 private:
  enum class Direction { kForward, kBackward };
  // Forward same key, forward beyond, backward same key, backward beyond.
  struct PathCursors {
    Statement parts[4];
  };
  // Records read ahead on one path in one direction, in the order handed out.
  struct ReadAhead {
    int16_t path = -1;
    Direction direction = Direction::kForward;
    uint64_t generation = 0;
    size_t count = 0;          // records in the buffer
    size_t next = 0;           // the next one to hand out
    size_t batch = 0;          // records asked for by the last read
    std::string keys;          // count keys of the path's key length
    std::string data;          // count records
    std::vector<size_t> ends;  // where each record ends in data
    std::vector<int64_t> ids;
  };

  void ResetCursors() override;
  int16_t CheckBuffers(uint16_t dataLength, const std::string& key, int16_t keyNumber) const;
  // Reads up to batch records on path from (seekKey_, id) in a direction into
  // the read-ahead; 9 (or 4 with mustEqual) when there is none.
  int16_t Fill(int16_t path, Direction direction, int64_t id, size_t batch, bool mustEqual);
  // Hands out the next record read ahead and makes it current.
  void TakeNext(char* data, std::string& key);
  int16_t Step(int16_t path, Direction direction, char* data, std::string& key);
  // Puts the current record on another key path (8 when it has no place there).
  int16_t MoveToPath(int16_t path);
  // Appends the records of one part of a run (see CursorSql) to the
  // read-ahead until n reaches batch; rc is the last step's result.
  int16_t ReadRows(int16_t path, Direction direction, bool sameKey, int64_t id, size_t batch,
                   size_t& n, int& rc);
  Statement& CursorFor(int16_t path, Direction direction, bool sameKey, int& rc);
  int16_t ReadById(int64_t id, std::string& record);

  std::shared_ptr<Store> store_;  // first member: outlives the statements below
  bool readOnly_;
  uint16_t recordLength_;
  size_t maxBatch_;
  bool variable_;          // records longer than recordLength_ are kept whole
  uint16_t capacity_ = 0;  // the data buffer of the get under way
  uint16_t returned_ = 0;  // the bytes it received
  std::vector<PathCursors> cursors_;
  Statement byId_;
  ReadAhead ahead_;

  int16_t path_ = -1;       // key path of the current position
  int64_t currentId_ = 0;   // address of the current record; 0 none
  bool onPath_ = false;     // the current record has a place on path_
  std::string currentKey_;  // its key bytes on path_
  std::string seekKey_;     // bound to the statement that seeks
  std::string record_;      // scratch record
};

}  // namespace hv::engine
