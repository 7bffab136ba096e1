/*
 * Turns the control record at the start of a file into a Layout, or refuses it with a status and a
 * sentence in `why`. Recognise picks the format from the first four bytes; ParseControlRecord then
 * checks page size, version, options, keys and slot size in that order. The order matters: the
 * steps share one Layout, and later ones rely on fields earlier ones filled. The first failure
 * ends the parse and leaves the Layout partly filled. kNotDataFile marks files this reader does
 * not take, kIoError those that are cut short or contradict themselves.
 */
#include "genuine/layout.h"

#include <cstdio>

#include "genuine/bytes.h"
#include "platform/record_codes.h"

namespace hv::genuine {
namespace {

// Control record fields.
constexpr size_t kPageSize = 0x08;
constexpr size_t kFirstDeleted = 0x10;  // 5.x
constexpr size_t kKeyCount = 0x14;
constexpr size_t kRecordLength = 0x16;
constexpr size_t kPhysicalLength = 0x18;
constexpr size_t kRecordCount = 0x1A;
constexpr size_t kRecovery = 0x22;  // 5.x
constexpr size_t kPageCount = 0x26;
constexpr size_t kVariableMark = 0x38;
constexpr size_t kVersion6 = 0x4A;
constexpr size_t kKeyCount6 = 0x76;
constexpr size_t kSegmentCount6 = 0x77;
constexpr size_t kKeyTable6 = 0x78;
constexpr size_t kFileFlags = 0x106;
constexpr size_t kSystemKey = 0x10C;  // 5.x
// Also the lowest offset accepted for the 6.x key table and its key definitions, which keeps them
// clear of the fixed fields.
constexpr size_t kFirstKey5 = 0x110;
// ReadSegment reads up to byte 0x1D, the last of these 30, so one check against this size covers
// the whole read.
constexpr size_t kSegmentSize = 30;

// File options as created.
constexpr uint16_t kFlagVariable = 0x0001;
constexpr uint16_t kFlagTruncate = 0x0002;
constexpr uint16_t kFlagCompress = 0x0008;
constexpr uint16_t kFlagKeyOnly = 0x0010;
constexpr uint16_t kFlagAllocTables = 0x0800;
// Options that change only how space is allocated or indexes balanced.
constexpr uint16_t kHarmlessFlags = 0x0004 | 0x0020 | 0x0040 | 0x0080;

// The mask keeps the text to six characters, so it fits the buffer with its terminator. A one-byte
// mark is padded: 0x12 gives "0x0012".
std::string Hex4(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", v & 0xFFFFu);
  return text;
}

// Returns the status it was given, so a check can set the reason and fail in one return statement.
int16_t Refuse(std::string& why, int16_t status, std::string text) {
  why = std::move(text);
  return status;
}

// badOffset is set when the stored offset is impossible (the segment is read
// all the same, so that a fault found later in the page is the one told).
KeySegment ReadSegment(const uint8_t* p, int16_t key, bool v6, bool& badOffset) {
  KeySegment s;
  s.key = key;
  s.distinctValues = SwappedLong(p + 0x04);
  s.flags = ReadLE16(p + 0x08);
  const uint16_t stored = ReadLE16(p + 0x14);
  // 6.x stores the offset 2 higher (it counts the slot's usage word).
  if (v6 && stored < 2) badOffset = true;
  // A stored 14 gives 12. A stored 0 or 1 wraps to 65534 or 65535 here; ReadKeys refuses the file
  // through badOffset before it uses any offset.
  s.offset = v6 ? static_cast<uint16_t>(stored - 2) : stored;
  s.length = ReadLE16(p + 0x16);
  s.collationNumber = ReadLE16(p + 0x1A);
  s.extendedType = p[0x1C];
  s.nullValue = p[0x1D];
  return s;
}

int16_t CheckVersion(const uint8_t* fcr, Format format, Layout& layout, std::string& why) {
  if (format == Format::kPre6) {
    const int v = static_cast<int16_t>(ReadLE16(fcr + 0x06));
    // The version word is signed and only its size counts: 0xFB00 is -1280, which gives 0x0500.
    layout.version = static_cast<uint16_t>(v < 0 ? -v : v);
    if (layout.version < 0x0300 || layout.version >= 0x0600)
      return Refuse(why, status::kNotDataFile,
                    "not a genuine 5.x file: its version word is " + Hex4(layout.version));
    return status::kOk;
  }
  layout.version = ReadLE16(fcr + kVersion6);
  if (layout.version == 0x0600 || layout.version == 0x0610) return status::kOk;
  if (layout.version >= 0x0700)
    return Refuse(why, status::kNotDataFile,
                  "a genuine file of version 7 or later (version word " + Hex4(layout.version) +
                      "): only 5.x, 6.0 and 6.1 files can be read");
  return Refuse(why, status::kNotDataFile,
                "unknown genuine file version (version word " + Hex4(layout.version) + ")");
}

// The options with a message of their own are tested before the catch-all mask, which would
// otherwise claim them as unknown.
int16_t CheckOptions(const uint8_t* fcr, Layout& layout, std::string& why) {
  const uint16_t flags = layout.fileFlags = ReadLE16(fcr + kFileFlags);
  const uint8_t mark = fcr[kVariableMark];
  if (flags & kFlagCompress)
    return Refuse(why, status::kNotDataFile,
                  "a compressed genuine file: compressed records cannot be read");
  if (flags & kFlagAllocTables)
    return Refuse(why, status::kNotDataFile,
                  "a genuine file with variable-allocation tables: they cannot be read");
  // The mark 0xFD is enough without the flag; left to the mark test below, it would be reported as
  // damage.
  if ((flags & kFlagTruncate) || mark == 0xFD)
    return Refuse(why, status::kNotDataFile,
                  "a genuine file with blank truncation: truncated records cannot be read");
  if (flags & kFlagKeyOnly)
    return Refuse(why, status::kNotDataFile,
                  "a key-only genuine file: it has no data pages to read");
  if (flags & ~(kFlagVariable | kHarmlessFlags))
    return Refuse(
        why, status::kNotDataFile,
        "a genuine file with options this reader does not know (file flags " + Hex4(flags) + ")");
  if (mark != 0x00 && mark != 0xFF)
    return Refuse(why, status::kIoError,
                  "damaged genuine file: unknown record format mark " + Hex4(mark));
  layout.variable = mark == 0xFF;
  // The mark and the flag state the same thing twice: 0xFF needs the flag set, 0x00 needs it
  // clear.
  if (layout.variable != ((flags & kFlagVariable) != 0))
    return Refuse(why, status::kIoError,
                  "damaged genuine file: the control record contradicts itself on "
                  "variable-length records");
  return status::kOk;
}

// Appends the segments of one key starting at `at`; false when they run out
// of the page.
bool ReadKey(const uint8_t* fcr, size_t size, size_t at, int16_t key, bool v6, Layout& layout,
             bool& badOffset) {
  // A key goes on while its segments carry kKeySegmented. The bounds check comes before each read,
  // and since `at` grows each round, it also ends a chain whose flag is never clear.
  for (;;) {
    if (at + kSegmentSize > size) return false;
    layout.segments.push_back(ReadSegment(fcr + at, key, v6, badOffset));
    if (!(layout.segments.back().flags & kKeySegmented)) return true;
    at += kSegmentSize;
  }
}

int16_t ReadKeys(const uint8_t* fcr, size_t size, Layout& layout, std::string& why) {
  const bool v6 = layout.format == Format::kV6;
  const uint16_t keys = ReadLE16(fcr + kKeyCount);
  const std::string damaged = "damaged genuine file: ";
  bool badOffset = false;
  if (!v6) {
    size_t at = kFirstKey5;
    for (int16_t k = 0; k < static_cast<int16_t>(keys); ++k) {
      if (!ReadKey(fcr, size, at, k, false, layout, badOffset))
        return Refuse(why, status::kIoError, damaged + "its key definitions run out of the page");
      // Segments of 5.x keys lie back to back, so the next key starts after all those read so far:
      // after keys of two and one segments, at 0x110 + 3 * 30 = 0x16A.
      at = kFirstKey5 + layout.segments.size() * kSegmentSize;
    }
  } else if (keys > 0) {
    // The second count is a single byte, so more than 255 keys can never match.
    if (fcr[kKeyCount6] != keys)
      return Refuse(why, status::kIoError, damaged + "the control record gives two key counts");
    const size_t table = ReadLE16(fcr + kKeyTable6);
    if (table < kFirstKey5 || table + size_t{2} * keys > size)
      return Refuse(why, status::kIoError, damaged + "its key table lies outside the page");
    for (int16_t k = 0; k < static_cast<int16_t>(keys); ++k) {
      // The table holds one two-byte offset per key, so definitions need not be adjacent or in key
      // order.
      const size_t at = ReadLE16(fcr + table + size_t{2} * static_cast<size_t>(k));
      if (at < kFirstKey5 || !ReadKey(fcr, size, at, k, true, layout, badOffset))
        return Refuse(why, status::kIoError, damaged + "a key definition lies outside the page");
    }
    // Catches a chain that ended too early or ran on into another key's segments.
    if (layout.segments.size() != fcr[kSegmentCount6])
      return Refuse(why, status::kIoError,
                    damaged + "the key definitions do not match the segment count");
  }
  layout.keyCount = static_cast<int16_t>(keys);
  if (badOffset)
    return Refuse(why, status::kIoError, damaged + "a key segment has an impossible offset");
  for (const KeySegment& s : layout.segments) {
    // With 40-byte records, a segment at 16 of length 20 ends at 36 and fits; one at 24 would end
    // at 44 and is refused.
    if (s.length == 0 || s.offset + s.length > layout.recordLength)
      return Refuse(why, status::kIoError,
                    damaged + "key " + std::to_string(s.key) + " lies outside the record");
  }
  return status::kOk;
}

int16_t CheckLengths(Layout& layout, std::string& why) {
  int linkedDuplicates = 0;
  int16_t previousKey = -1;
  for (const KeySegment& s : layout.segments) {
    // Counts keys, not segments: only a key's first segment is looked at, which works because
    // ReadKeys appends a key's segments together.
    if (s.key != previousKey && (s.flags & kKeyDuplicates)) ++linkedDuplicates;
    previousKey = s.key;
  }
  // A 6.x file of fixed 40-byte records with two duplicate keys needs slots of 40 + 16 + 2 = 58
  // bytes.
  const int expected = layout.recordLength + 8 * linkedDuplicates + (layout.variable ? 4 : 0) +
                       (layout.format == Format::kV6 ? 2 : 0);
  if (layout.recordLength == 0 || expected != layout.physicalLength)
    return Refuse(why, status::kIoError,
                  "damaged genuine file: record length " + std::to_string(layout.recordLength) +
                      " and slot size " + std::to_string(layout.physicalLength) +
                      " do not match its keys");
  // Six bytes of the page are not available to slots, so a 512-byte page takes a slot of at most
  // 506.
  if (layout.physicalLength + 6u > layout.pageSize)
    return Refuse(why, status::kIoError, "damaged genuine file: a record does not fit a page");
  return status::kOk;
}

}  // namespace

Format Recognise(const uint8_t* head, size_t size) {
  if (size < 4) return Format::kNone;
  // Four zero bytes are weak evidence: a file of zeros passes here and is refused by
  // ParseControlRecord for its page size of 0.
  if (head[0] == 0 && head[1] == 0 && head[2] == 0 && head[3] == 0) return Format::kPre6;
  if (head[0] == 'F' && head[1] == 'C') return Format::kV6;
  return Format::kNone;
}

bool Layout::UsesCollation() const {
  for (const KeySegment& s : segments)
    if (s.flags & kKeyAlternate) return true;
  return false;
}

int16_t ParseControlRecord(const uint8_t* fcr, size_t size, Format format, Layout& layout,
                           std::string& why) {
  layout = Layout{};
  layout.format = format;
  // The fixed fields read below all lie within the first 512 bytes, so this must come before any
  // of them is read.
  if (format == Format::kNone || size < 512)
    return Refuse(why, status::kNotDataFile, "not a genuine record-manager file");
  layout.pageSize = ReadLE16(fcr + kPageSize);
  if (layout.pageSize < 512 || layout.pageSize > 4096 || layout.pageSize % 512 != 0)
    return Refuse(
        why, status::kNotDataFile,
        "not a genuine record-manager file (page size " + std::to_string(layout.pageSize) + ")");
  if (size < layout.pageSize)
    return Refuse(why, status::kIoError, "damaged genuine file: its control record is cut short");
  if (int16_t st = CheckVersion(fcr, format, layout, why)) return st;
  if (int16_t st = CheckOptions(fcr, layout, why)) return st;
  if (format == Format::kPre6) {
    if (fcr[kSystemKey] != 0)
      return Refuse(why, status::kNotDataFile,
                    "a genuine file with a system key: such records cannot be read");
    layout.firstDeleted = SwappedLong(fcr + kFirstDeleted);
    // Only a warning: parsing goes on, and the caller finds the text in layout.warnings.
    if (ReadLE16(fcr + kRecovery) == 0xFFFF)
      layout.warnings.push_back(
          "the file was not closed properly and needs recovery: it may be inconsistent");
  }
  // Must be set before ReadKeys, which checks segments against recordLength, and CheckLengths,
  // which compares both lengths.
  layout.recordLength = ReadLE16(fcr + kRecordLength);
  layout.physicalLength = ReadLE16(fcr + kPhysicalLength);
  layout.recordCount = SwappedLong(fcr + kRecordCount);
  layout.pageCount = SwappedLong(fcr + kPageCount);
  // Bounded by the page size rather than `size`, so key definitions must lie in the first page
  // even when the caller passes more bytes.
  if (int16_t st = ReadKeys(fcr, layout.pageSize, layout, why)) return st;
  return CheckLengths(layout, why);
}

}  // namespace hv::genuine
