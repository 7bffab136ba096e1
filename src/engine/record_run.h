// A run of records read ahead on one key path in one direction: what a walk
// hands out from memory, one record after the other, until it needs the next
// run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hv::engine {

enum class Direction { kForward, kBackward };

struct RecordRun {
  int16_t path = -1;  // -1: nothing read
  Direction direction = Direction::kForward;
  uint64_t generation = 0;   // the store's generation it was read in
  size_t count = 0;          // records in the run
  size_t next = 0;           // the next one to hand out
  size_t batch = 0;          // records asked for by its read
  std::string keys;          // count keys of the path's key length
  std::string data;          // count records
  std::vector<size_t> ends;  // where each record ends in data
  std::vector<int64_t> ids;
  bool more = false;  // the run ended at its size, not at the path's end

  // Appends a row of the path's key table when its key is keyLength bytes
  // and its record recordLength (or, variable, longer); false, nothing
  // appended, when it is not: the file is damaged.
  bool AddRow(const char* key, size_t rowKeyLength, const char* record, size_t length, int64_t id,
              size_t keyLength, uint16_t recordLength, bool variable) {
    if (key == nullptr || record == nullptr || rowKeyLength != keyLength || length < recordLength ||
        (!variable && length != recordLength))
      return false;
    keys.append(key, keyLength);
    data.append(record, length);
    ends.push_back(data.size());
    ids.push_back(id);
    ++count;
    return true;
  }

  // Moves `next` past the records at or before (key, id) in the path's order
  // (keys of keyLength bytes, then addresses); false when none is left.
  bool SkipThrough(std::string_view key, int64_t id, size_t keyLength) {
    for (; next < count; ++next) {
      const std::string_view at(keys.data() + next * keyLength, keyLength);
      if (at > key || (at == key && ids[next] > id)) return true;
    }
    return false;
  }

  void Clear() {
    path = -1;
    count = next = 0;
    more = false;
    keys.clear();
    data.clear();
    ends.clear();
    ids.clear();
  }
};

}  // namespace hv::engine
