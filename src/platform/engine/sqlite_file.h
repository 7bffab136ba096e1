// An open of one of the engine's own files: the current position and the
// read cursors of one position block.
//
// The current position is a key path, a record address and the record's
// order-preserving key bytes on that path. Consecutive gets in one direction
// on the same path step one open statement; a change of direction, of path,
// or a write to the file makes the next get seek again from the current
// position. Every few thousand steps the cursor seeks again as well, so that
// a long walk lets other programs' writes in between.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine_file.h"
#include "platform/engine/sqlite_store.h"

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
  enum class Direction { kNone, kForward, kBackward };
  struct PathCursors {
    Statement forward, backward;
  };

  void ResetCursors() override;
  int16_t CheckBuffers(uint16_t dataLength, const std::string& key, int16_t keyNumber) const;
  // Seeks on path from (seekKey_, id) in a direction, or steps the open cursor
  // when it already stands on the current record. Makes the row found current.
  int16_t Seek(int16_t path, Direction direction, int64_t id, char* data, std::string& key,
               bool mustEqual);
  int16_t Step(int16_t path, Direction direction, char* data, std::string& key);
  int16_t TakeRow(Statement& s, int16_t path, char* data, std::string& key, bool mustEqual);
  // Puts the current record on another key path (8 when it has no place there).
  int16_t MoveToPath(int16_t path);
  Statement& CursorFor(int16_t path, Direction direction, int& rc);
  int16_t ReadById(int64_t id, std::string& record);

  std::shared_ptr<Store> store_;  // first member: outlives the statements below
  bool readOnly_;
  uint16_t recordLength_;
  std::vector<PathCursors> cursors_;
  Statement byId_;

  int16_t path_ = -1;                    // key path of the current position
  int64_t currentId_ = 0;                // address of the current record; 0 none
  bool onPath_ = false;                  // the current record has a place on path_
  std::string currentKey_;               // its key bytes on path_
  std::string seekKey_;                  // bound to the statement that seeks
  std::string record_;                   // scratch record
  Direction active_ = Direction::kNone;  // the cursor standing on the current record
  uint64_t activeGeneration_ = 0;
  int steps_ = 0;
};

}  // namespace hv::engine
