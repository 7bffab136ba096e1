// What the file control record of a genuine record-manager file says: its
// format version, page size, record lengths, record count, file options and
// key definitions.
//
// The control record is checked as it is read: a version this reader does
// not know, a file option whose storage is not known (compression, blank
// truncation, variable-allocation tables, key-only files), key definitions
// outside the record, or record lengths that do not add up give a status and
// a text saying why. Nothing here guesses.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/record_codes.h"

namespace hv::genuine {

enum class Format : uint8_t {
  kNone,  // not a genuine file
  kPre6,  // 5.x and earlier: bytes 0-3 zero
  kV6,    // 6.x and later: "FC"
};

// The format the first bytes announce (at least 4 bytes are looked at).
Format Recognise(const uint8_t* head, size_t size);

// One key segment. Segments of a key follow each other; every one but the
// key's last carries the segmented flag.
struct KeySegment {
  int16_t key = 0;      // key number
  uint16_t offset = 0;  // 0-based offset in the record
  uint16_t length = 0;
  uint16_t flags = 0;  // key flags as stored
  uint8_t extendedType = 0;
  uint8_t nullValue = 0;
  uint32_t distinctValues = 0;
  uint16_t collationNumber = 0;  // the stored number of its collating sequence (6.x)
  int16_t collation = -1;        // index into Layout::collations, -1 none
};

inline constexpr uint16_t kKeyDuplicates = 0x0001;
inline constexpr uint16_t kKeyModifiable = 0x0002;
inline constexpr uint16_t kKeyBinary = 0x0004;
inline constexpr uint16_t kKeyNull = 0x0008;  // null key: all segments null
inline constexpr uint16_t kKeySegmented = 0x0010;
inline constexpr uint16_t kKeyAlternate = 0x0020;  // uses a collating sequence
inline constexpr uint16_t kKeyDescending = 0x0040;
inline constexpr uint16_t kKeyExtended = 0x0100;  // the extended type byte counts
inline constexpr uint16_t kKeyNullAny = 0x0200;   // null key: any segment null
inline constexpr uint16_t kKeyNoCase = 0x0400;

// A collating sequence stored in the file.
struct Collation {
  std::string name;  // as stored, trailing blanks and NULs removed
  std::array<uint8_t, 256> table{};
};

struct Layout {
  Format format = Format::kNone;
  uint16_t version = 0;  // 0x0400 (5.x), 0x0600 or 0x0610
  uint16_t pageSize = 0;
  uint16_t recordLength = 0;    // logical length: the fixed part
  uint16_t physicalLength = 0;  // slot size in a data page
  uint32_t recordCount = 0;
  uint32_t pageCount = 0;
  uint32_t firstDeleted = 0xFFFFFFFF;  // 5.x: file offset heading the deleted-record chain
  uint16_t fileFlags = 0;              // as created: 1 variable length, ...
  bool variable = false;               // records have a variable part
  int16_t keyCount = 0;
  std::vector<KeySegment> segments;
  std::vector<Collation> collations;
  std::vector<std::string> warnings;  // the file may be inconsistent

  // Offset of the record's bytes in its slot, and of its variable-part pointer.
  uint16_t RecordOffset() const { return format == Format::kV6 ? 2 : 0; }
  uint16_t VariablePointerOffset() const { return RecordOffset() + recordLength; }
  bool UsesCollation() const;
};

// Reads the current control record (one page of `size` bytes) of a file of
// the given format into layout. Collating sequences are not read here: the
// segments keep their stored numbers. Returns 0, or a status with `why`.
int16_t ParseControlRecord(const uint8_t* fcr, size_t size, Format format, Layout& layout,
                           std::string& why);

// Reads a collating sequence page (at least 271 bytes): its header carries
// `number` (6.x the logical page number, 5.x the physical one) and the mark
// 0xAC, then the name and the table. False when the page is not one.
bool ParseCollationPage(const uint8_t* page, Format format, uint32_t number, Collation& out);

}  // namespace hv::genuine
