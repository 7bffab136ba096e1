// The layout of a data file: record length, page size, file flags and keys,
// read from the create structure and answered by the stat operation.
//
// The create structure is a 16-byte file specification (record length at
// 0-1, page size at 2-3, number of keys at 4-5, file flags at 10-11) and then
// one 16-byte entry per key segment (position at 0-1, counted from 1; length
// at 2-3; flags at 4-5; extended type at byte 10; null value at byte 11).
// Segments chain into one key while their segmented flag is set. Stat gives
// the same layout back with the number of records at bytes 6-9, the number
// of unused pages at 14-15 and each key's number of distinct values at bytes
// 6-9 of its segments' entries. All integers are little-endian. Segments
// with the alternate collating flag name their collating sequence by number
// at byte 15 of their entry (0 the first); the sequences follow the last
// entry in that order, 265 bytes each: the byte 0xAC, an 8-byte name and the
// 256-byte table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/key_codec.h"

namespace hv::engine {

// A collating sequence of the create structure.
struct Collating {
  std::string name;  // at most 8 bytes
  std::array<uint8_t, 256> table{};
};

struct FileLayout {
  uint16_t recordLength = 0;
  uint16_t pageSize = 0;
  uint16_t fileFlags = 0;
  std::vector<KeyDef> keys;
  // The tables the segments' collating pointers point into; shared, so that
  // a copy of the layout keeps its segments' tables.
  std::vector<std::shared_ptr<const Collating>> collatings;
  size_t SegmentCount() const;
};

// File flags that change how records are kept.
namespace fileflag {
// Records are a fixed part of recordLength bytes followed by a variable
// part: inserts take any length from recordLength up, gets return as much as
// the data buffer holds (22 only when the fixed part does not fit).
inline constexpr uint16_t kVariableLength = 0x0001;
}  // namespace fileflag

// Limits of the engine's own files.
inline constexpr uint16_t kMinRecordLength = 4;
inline constexpr uint16_t kMaxRecordLength = 16384;
inline constexpr uint16_t kMaxKeyLength = 255;
inline constexpr size_t kMaxKeys = 119;

// Reads and checks a create structure of `length` bytes. Returns 0, or the
// status that refuses it: 24 page size (a multiple of 512 from 512 to 16384),
// 25 structure incomplete (a collating sequence missing or without its
// 0xAC mark included), 27 a segment outside the record, 28 record
// length, 29 key length, key count or a segment type that does not fit its
// length.
int16_t ParseCreateStructure(const char* data, size_t length, FileLayout& layout);

// Reads a stat answer the same way. The answer leaves the collating
// sequences out: a segment that uses one has no table (collating null).
int16_t ParseStatAnswer(const char* data, size_t length, FileLayout& layout);

// The create structure of a layout (the inverse of ParseCreateStructure).
std::string CreateStructureOf(const FileLayout& layout);

// Bytes the stat answer of a layout takes: 16 per segment plus 16.
size_t StatLength(const FileLayout& layout);

// Writes the stat answer: 22 when dataLength is below StatLength, otherwise
// 0 with dataLength set to StatLength. uniqueValues holds one count per key.
int16_t WriteStat(const FileLayout& layout, uint32_t records,
                  const std::vector<uint32_t>& uniqueValues, uint16_t unusedPages, char* data,
                  uint16_t& dataLength);

}  // namespace hv::engine
