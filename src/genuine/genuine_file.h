// A genuine record-manager file opened through the record engine: the
// engine's per-open-file operations answered from the file, read-only.
//
// Gets walk a key order built from the file's own key definitions the first
// time a key path is used (KeyOrder). Record addresses are the records'
// physical positions. A get into a data buffer that holds the fixed part
// returns the fixed part and as much of the variable part as fits, the data
// length saying how much; 22 only when the fixed part does not fit. Insert
// gives 46 and leaves the file untouched. A key whose segments the key codec
// cannot compare (an extended type it does not know) gives 6 on its path;
// the other keys work.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine_file.h"
#include "engine/file_layout.h"
#include "engine/record_engine.h"
#include "genuine/key_order.h"
#include "genuine/reader.h"

namespace hv::genuine {

class GenuineFile : public engine::EngineFile {
 public:
  // Takes a reader whose Open succeeded.
  explicit GenuineFile(std::unique_ptr<Reader> reader);

  int16_t Get(engine::GetOp op, char* data, uint16_t& dataLength, std::string& key,
              int16_t keyNumber) override;
  int16_t GetPosition(char* data, uint16_t& dataLength) override;
  int16_t GetDirect(char* data, uint16_t& dataLength, std::string& key, int16_t keyNumber) override;
  int16_t Insert(const char* data, uint16_t dataLength, std::string& key,
                 int16_t keyNumber) override;
  int16_t Stat(char* data, uint16_t& dataLength, std::string& key) override;
  int16_t Close() override;

  // The file's layout as the engine describes its own files.
  const engine::FileLayout& layout() const { return layout_; }

 private:
  int16_t CheckBuffers(uint16_t dataLength, const std::string& key, int16_t keyNumber) const;
  // 0 once the key order of a path (orders_[path]) is there, built on its
  // first use; or the status of the build that failed. Inline: every get
  // asks.
  int16_t EnsureOrder(int16_t path) {
    return orders_[path] ? int16_t{status::kOk} : BuildOrder(path);
  }
  int16_t BuildOrder(int16_t path);
  // Reads entry `index` of the path's order and makes it current.
  int16_t Take(int16_t path, size_t index, char* data, uint16_t& dataLength, std::string& key);
  // The current record's entry on another path (8 when it has none there).
  int16_t PlaceOn(int16_t path, size_t& index);

  std::unique_ptr<Reader> reader_;
  engine::FileLayout layout_;
  std::vector<bool> usable_;  // per key: the codec compares all its segments
  std::vector<std::unique_ptr<KeyOrder>> orders_;
  std::string seek_;    // scratch: encoded key value
  std::string record_;  // scratch: the current record

  int16_t path_ = -1;     // key path of the current position
  size_t index_ = 0;      // the current record's entry on path_
  bool onPath_ = false;   // the current record has an entry on path_
  uint32_t current_ = 0;  // the current record's address; 0 none
};

// A genuine file's layout as the engine describes its own files, with its
// own copies of the collating sequences.
engine::FileLayout EngineLayoutOf(const Layout& layout);

// True when the engine's key codec compares every segment of the key.
bool KeyUsable(const engine::KeyDef& key);

// The opener to hand to the record engine: genuine files open read-only
// whatever the mode; other files give 30, damaged ones 2.
engine::OpenedFile OpenGenuineFile(const std::string& hostPath, bool readOnly);

// Engine options that open genuine files besides the engine's own.
engine::EngineOptions WithGenuineFiles(engine::EngineOptions options = {});

// What a reader of the file finds, for people: 0 and a line naming the
// format (with any warnings), or the status and the text of the refusal
// ("a compressed genuine file: ...", "damaged genuine file: ...").
int16_t DescribeGenuineFile(const std::string& path, std::string& text);

}  // namespace hv::genuine
