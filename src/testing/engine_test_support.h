// Helpers for the engine's tests: create structures, an engine over a
// temporary directory, and calls that carry their buffers as strings.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/record_engine.h"
#include "platform/record_codes.h"
#include "testing/fakes.h"

namespace hv::engine::testing {

struct Seg {
  uint16_t position;  // counted from 1
  uint16_t length;
  uint16_t flags;
  uint8_t type = 0;
  uint8_t nullValue = 0;
};

inline void PutWord(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

// The file specification followed by the segments.
inline std::string Structure(uint16_t recordLength, uint16_t keys, const std::vector<Seg>& segs,
                             uint16_t pageSize = 1024, uint16_t fileFlags = 0) {
  std::string s(16 + 16 * segs.size(), '\0');
  PutWord(s, 0, recordLength);
  PutWord(s, 2, pageSize);
  PutWord(s, 4, keys);
  PutWord(s, 10, fileFlags);
  for (size_t i = 0; i < segs.size(); ++i) {
    const size_t at = 16 + 16 * i;
    PutWord(s, at, segs[i].position);
    PutWord(s, at + 2, segs[i].length);
    PutWord(s, at + 4, segs[i].flags);
    s[at + 10] = static_cast<char>(segs[i].type);
    s[at + 11] = static_cast<char>(segs[i].nullValue);
  }
  return s;
}

template <typename T>
std::string Le(T v) {
  std::string s(sizeof(T), '\0');
  std::memcpy(s.data(), &v, sizeof(T));
  return s;
}

inline uint32_t Address(const std::string& data) {
  uint32_t v = 0;
  std::memcpy(&v, data.data(), 4);
  return v;
}

// The file name as callers pass it: the name, a blank and a NUL byte.
inline std::string NameKey(const std::string& path) { return path + " " + std::string(1, '\0'); }

// Records of 40 bytes keyed by their first 8: the number as 8 digits, then
// 32 letters.
inline const std::string kNumberedStructure = Structure(40, 1, {{1, 8, 0}});
inline std::string NumberedRecord(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%08d", i);
  return std::string(name, 8) + std::string(32, static_cast<char>('a' + i % 26));
}

// Another program's insert, through an engine of its own, into the file at
// path whose key 0 is at most 8 bytes.
inline int16_t InsertElsewhere(const std::string& path, const std::string& record) {
  RecordEngine other({.busyTimeoutMs = 0, .opener = {}});
  std::string block(128, ' ');
  std::string name = NameKey(path);
  std::string data = record;
  auto length = static_cast<uint16_t>(data.size());
  int16_t s = other.Call(op::kOpen, block, data.data(), length, name, 0);
  std::string key(8, ' ');
  if (s == 0) s = other.Call(op::kInsert, block, data.data(), length, key, 0);
  return s;
}

class Harness {
 public:
  explicit Harness(EngineOptions options = {}) : engine(std::move(options)) {}

  std::string Path(const std::string& name) const { return dir.path() + name; }

  int16_t Create(const std::string& name, const std::string& structure, int16_t keyNumber = 0) {
    std::string data = structure;
    std::string key = NameKey(Path(name));
    return Call(op::kCreate, scratchBlock, data, key, keyNumber);
  }
  int16_t Open(std::string& block, const std::string& name, int16_t mode = 0) {
    std::string data(16, ' ');
    std::string key = NameKey(Path(name));
    return Call(op::kOpen, block, data, key, mode);
  }
  int16_t Close(std::string& block) {
    std::string data;
    std::string key(16, ' ');
    return Call(op::kClose, block, data, key, 0);
  }
  // One call; data.size() is the data length offered, length what came back.
  int16_t Call(int16_t op, std::string& block, std::string& data, std::string& key,
               int16_t keyNumber) {
    length = static_cast<uint16_t>(data.size());
    return engine.Call(op, block, data.data(), length, key, keyNumber);
  }
  int16_t Insert(std::string& block, const std::string& record, int16_t keyNumber = 0) {
    std::string data = record;
    std::string key(255, ' ');
    return Call(op::kInsert, block, data, key, keyNumber);
  }
  // A get; the key buffer is keyValue padded to 255 bytes, the data buffer
  // recordLength bytes. On success record holds the record read.
  int16_t Get(int16_t op, std::string& block, int16_t keyNumber, const std::string& keyValue,
              std::string& record, size_t recordLength) {
    std::string key = keyValue;
    key.resize(255, ' ');
    record.assign(recordLength, '?');
    const int16_t status = Call(op, block, record, key, keyNumber);
    lastKey = key;
    return status;
  }

  hv::testing::TempDir dir;
  RecordEngine engine;
  std::string scratchBlock = std::string(128, ' ');
  uint16_t length = 0;
  std::string lastKey;
};

}  // namespace hv::engine::testing
