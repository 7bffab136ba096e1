// Keys of the record manager turned into order-preserving bytes.
//
// A key is one or more segments of a record. Each segment is compared by its
// type (string, signed integer, IEEE float, unsigned binary...) and flags
// (descending, case-insensitive, alternate collating table). The encoders
// here turn a key into bytes whose plain unsigned byte order (memcmp, and
// SQLite's blob order) is the key's order; equal keys give equal bytes.
// Every encoding has exactly the key's length, so the segments of a key
// simply follow each other. Stores of every kind build their key order on
// these bytes, and seeks encode the caller's key value the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hv::engine {

// Key flags of a segment as the create structure holds them.
namespace keyflag {
inline constexpr uint16_t kDuplicates = 0x0001;       // several records may share a key value
inline constexpr uint16_t kModifiable = 0x0002;       // kept, no effect here
inline constexpr uint16_t kBinary = 0x0004;           // unsigned binary (without kExtendedType)
inline constexpr uint16_t kNullKey = 0x0008;          // null key: all segments null leaves it out
inline constexpr uint16_t kSegmented = 0x0010;        // the next segment belongs to the same key
inline constexpr uint16_t kAltCollating = 0x0020;     // strings compare through a 256-byte table
inline constexpr uint16_t kDescending = 0x0040;       // the segment sorts from high to low
inline constexpr uint16_t kExtendedType = 0x0100;     // the extended type byte counts
inline constexpr uint16_t kAnySegmentNull = 0x0200;   // null key: one null segment leaves it out
inline constexpr uint16_t kCaseInsensitive = 0x0400;  // strings compare with a-z as A-Z
}  // namespace keyflag

// Extended key types understood by the codec.
namespace keytype {
inline constexpr uint8_t kString = 0;           // bytes, unsigned, left to right
inline constexpr uint8_t kInteger = 1;          // signed little-endian of 1, 2, 4 or 8 bytes
inline constexpr uint8_t kFloat = 2;            // IEEE little-endian of 4 or 8 bytes
inline constexpr uint8_t kLString = 10;         // a length byte, then that many string bytes
inline constexpr uint8_t kZString = 11;         // a string ended by its first NUL byte
inline constexpr uint8_t kUnsignedBinary = 14;  // unsigned little-endian of any length
inline constexpr uint8_t kAutoIncrement = 15;   // compared as kInteger (2 or 4 bytes)
}  // namespace keytype

// One segment of a key.
struct KeySegment {
  uint16_t offset = 0;  // 0-based offset in the record (create structure position - 1)
  uint16_t length = 0;  // bytes
  uint16_t flags = 0;   // keyflag bits
  uint8_t extendedType = 0;
  uint8_t nullValue = 0;
  // 256-byte collating table for string segments with kAltCollating; byte b
  // of the record compares as collating[b]. Null: plain byte order.
  const uint8_t* collating = nullptr;
};

// One key: its segments in order.
struct KeyDef {
  std::vector<KeySegment> segments;
  uint16_t length = 0;  // sum of the segment lengths
  // Flags of the first segment; duplicates and null handling are per key.
  bool AllowsDuplicates() const;
};

// How a segment compares, from its flags and extended type.
enum class SegmentKind { kString, kLString, kZString, kInteger, kFloat, kUnsigned, kInvalid };
SegmentKind KindOf(const KeySegment& segment);

// True when the segment's type can be compared at its length (integers of 1,
// 2, 4 or 8 bytes, floats of 4 or 8, a length above 0...).
bool SegmentValid(const KeySegment& segment);

// True when the record is left out of the key. The segments that carry a
// null flag (kNullKey, kAnySegmentNull or both) are the key's null
// segments; a segment is null when every byte of it is its null value. With
// kAnySegmentNull on any of them one null segment leaves the record out
// (and so covers kNullKey's case too); with kNullKey alone all of them must
// be null. A key without null segments holds every record. The record must
// cover every segment.
bool IsNullKey(const KeyDef& key, const char* record);

// Writes the order-preserving bytes of the key of `record` into out (which
// becomes key.length bytes; its storage is reused). Returns false, with out
// still filled, when the record is left out of the key (IsNullKey).
bool EncodeRecordKey(const KeyDef& key, const char* record, std::string& out);
// The same into key.length bytes at `out`, which are all that it writes.
bool EncodeRecordKey(const KeyDef& key, const char* record, char* out);

// Writes the order-preserving bytes of a key value, the segments' bytes back
// to back as the caller's key buffer holds them (key.length bytes at value).
void EncodeKeyValue(const KeyDef& key, const char* value, std::string& out);

// Writes the order-preserving bytes of one segment's value (segment.length
// bytes at value) to the same number of bytes at out.
void EncodeSegmentValue(const KeySegment& segment, const char* value, char* out);

// Copies the key value of `record` (its segments back to back, key.length
// bytes) to out.
void CopyKeyValue(const KeyDef& key, const char* record, char* out);

}  // namespace hv::engine
