// The null-key cases that the engine's own files and genuine files are both
// tested on: a key flagged 0x0008 (null key, all segments), 0x0200 (null key,
// any segment) or both, on one and on two segments, over six records whose
// segments hold their null values in every combination. Each case gives the
// records the key keeps, in key order, and its number of distinct values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hv::testing {

inline constexpr uint16_t kNullAll = 0x0008;  // null key, all segments
inline constexpr uint16_t kNullAny = 0x0200;  // null key, any segment
inline constexpr uint16_t kNullKeyDuplicates = 0x0001;
inline constexpr uint16_t kNullKeySegmented = 0x0010;

// The records: segment A at offset 0 (2 bytes, null value blank), segment
// B at offset 2 (2 bytes, null value 0), then the record's number (4 bytes,
// little-endian). Record 5 repeats record 0's key value.
inline constexpr uint16_t kNullKeyRecordLength = 8;
inline constexpr size_t kNullKeyRecords = 6;
inline constexpr uint8_t kNullA = ' ', kNullB = 0;

inline std::string NullKeyRecord(size_t i) {
  static const char* const kA[] = {"ab", "  ", "ab", "  ", " b", "ab"};
  static const std::string kB[] = {
      "cd", "cd", std::string(2, '\0'), std::string(2, '\0'), std::string("c\0", 2), "cd"};
  std::string r = std::string(kA[i]) + kB[i];
  for (int k = 0; k < 4; ++k) r += static_cast<char>((i >> (8 * k)) & 0xFF);
  return r;
}

// The number record r carries.
inline int NullKeyRecordNumber(const std::string& record) {
  return static_cast<unsigned char>(record.at(4));
}

struct NullKeyCase {
  const char* name;
  uint16_t flags;         // null flags of every segment (duplicates are always allowed)
  int segments;           // 1: segment A; 2: A then B
  std::vector<int> kept;  // the records in the key, in key order
  uint32_t distinct;      // number of distinct key values among them
};

// One segment: all and any mean the same, records 1 and 3 (A blank) are
// left out. Two segments: all leaves out record 3 only; any also records 1
// (A null) and 2 (B null); both flags together act as any. Record 4 holds a
// null byte in each segment but neither segment is wholly null.
inline const std::vector<NullKeyCase>& NullKeyCases() {
  static const std::vector<NullKeyCase> cases = {
      {"all, one segment", kNullAll, 1, {4, 0, 2, 5}, 2},
      {"any, one segment", kNullAny, 1, {4, 0, 2, 5}, 2},
      {"both, one segment", kNullAll | kNullAny, 1, {4, 0, 2, 5}, 2},
      {"all, two segments", kNullAll, 2, {1, 4, 2, 0, 5}, 4},
      {"any, two segments", kNullAny, 2, {4, 0, 5}, 2},
      {"both, two segments", kNullAll | kNullAny, 2, {4, 0, 5}, 2},
  };
  return cases;
}

}  // namespace hv::testing
