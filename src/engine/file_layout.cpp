/*
 * Turns the little-endian bytes of a create structure or a stat answer into a FileLayout and back.
 * Reading goes through the 16-byte header, then the 16-byte segment entries key by key, then, for
 * a create structure, the collating sequences; the first step that fails ends it with its status.
 * Writing lays the same parts out in the same order, and a stat answer is that output with its
 * counts filled in and the collating sequences left off. A parse that fails can leave the layout
 * partly filled, so it is of use only after kOk.
 */
#include "engine/file_layout.h"

#include <algorithm>
#include <cstring>

#include "platform/little_endian.h"
#include "platform/record_codes.h"

namespace hv::engine {
namespace {

// The layout of a create structure, with its collating sequences after the
// segment entries or (a stat answer) without them.
int16_t ParseLayout(const char* data, size_t length, bool withCollatings, FileLayout& layout);

}  // namespace

size_t FileLayout::SegmentCount() const {
  size_t n = 0;
  for (const KeyDef& k : keys) n += k.segments.size();
  return n;
}

int16_t ParseCreateStructure(const char* data, size_t length, FileLayout& layout) {
  return ParseLayout(data, length, true, layout);
}

// A segment flagged for a collating sequence keeps its flag here, but is tied to no table.
int16_t ParseStatAnswer(const char* data, size_t length, FileLayout& layout) {
  return ParseLayout(data, length, false, layout);
}

namespace {

// The record length, page size and file flags of the first 16 bytes, with
// the key count.
int16_t ParseHeader(const char* data, FileLayout& layout, uint16_t& keyCount) {
  layout.recordLength = ReadLE16(data);
  layout.pageSize = ReadLE16(data + 2);
  keyCount = ReadLE16(data + 4);
  layout.fileFlags = ReadLE16(data + 10);
  // Multiples of 512 pass, powers of two or not: 1536 is taken, 1000 is not. A bad page size is
  // reported ahead of a bad record length.
  if (layout.pageSize < 512 || layout.pageSize > 16384 || layout.pageSize % 512 != 0)
    return status::kBadPageSize;
  if (layout.recordLength < kMinRecordLength || layout.recordLength > kMaxRecordLength)
    return status::kBadRecordLength;
  if (keyCount > kMaxKeys) return status::kBadKeyLength;
  return status::kOk;
}

// The segment entries read so far, and the collating sequence each collated
// segment names.
struct SegmentEntries {
  SegmentEntries(const char* entries, size_t count) : first(entries), available(count) {}
  const char* first;  // the first entry
  size_t available;   // entries the data holds
  size_t next = 0;
  // In the order the segments were read, across all keys; ParseCollatings relies on that order.
  std::vector<uint8_t> collated;  // the sequence number of each collated segment
  // One more than the highest number named, not the count of different ones.
  size_t sequences = 0;
};

// One segment entry: its position, length, flags, types and null value.
int16_t ParseSegment(const char* e, uint16_t recordLength, KeySegment& seg) {
  const uint16_t position = ReadLE16(e);
  seg.length = ReadLE16(e + 2);
  seg.flags = ReadLE16(e + 4);
  seg.extendedType = static_cast<uint8_t>(e[10]);
  seg.nullValue = static_cast<uint8_t>(e[11]);
  if (!SegmentValid(seg)) return status::kBadKeyLength;
  // Positions count from 1. In a 10-byte record a 2-byte segment at 9 ends at 9 + 2 - 1 = 10 and
  // fits; at 10 it would end at 11 and is refused.
  if (position < 1 || position + seg.length - 1 > recordLength) return status::kBadKeyPosition;
  seg.offset = static_cast<uint16_t>(position - 1);
  return status::kOk;
}

// The segments of one key, up to the first that is not marked segmented.
int16_t ParseKey(SegmentEntries& entries, uint16_t recordLength, KeyDef& key) {
  bool more = true;
  while (more) {
    // Also reached when the last entry is still marked segmented and nothing follows it.
    if (entries.next >= entries.available) return status::kCreateIoError;
    const char* e = entries.first + 16 * entries.next++;
    KeySegment seg;
    if (const int16_t s = ParseSegment(e, recordLength, seg); s != status::kOk) return s;
    more = (seg.flags & keyflag::kSegmented) != 0;
    // The sum is an int, so it is compared before the cast to 16 bits could cut it.
    if (key.length + seg.length > kMaxKeyLength) return status::kBadKeyLength;
    key.length = static_cast<uint16_t>(key.length + seg.length);
    key.segments.push_back(seg);
    if (seg.flags & keyflag::kAltCollating) {
      const auto number = static_cast<uint8_t>(e[15]);
      entries.collated.push_back(number);
      // A lone segment naming sequence 2 makes this 3, so sequences 0 and 1 must be in the data
      // too.
      entries.sequences = std::max<size_t>(entries.sequences, number + 1u);
    }
  }
  return status::kOk;
}

// The collating sequences that follow the last segment entry, each tied to
// the segments that name it.
int16_t ParseCollatings(const char* data, size_t length, const SegmentEntries& entries,
                        FileLayout& layout) {
  // The sequences start after the entries actually read: with three entries, at 16 + 48 = 64.
  const size_t first = 16 + 16 * entries.next;
  // A sequence takes 265 bytes: a mark, 8 of name and 256 of table. One after three entries needs
  // 64 + 265 = 329 bytes.
  if (length < first + 265 * entries.sequences) return status::kCreateIoError;
  for (size_t n = 0; n < entries.sequences; ++n) {
    const char* p = data + first + 265 * n;
    if (static_cast<uint8_t>(p[0]) != 0xAC) return status::kCreateIoError;
    auto c = std::make_shared<Collating>();
    c->name.assign(p + 1, 8);
    // Blanks and NULs both count as padding; CreateStructureOf pads with blanks only.
    while (!c->name.empty() && (c->name.back() == ' ' || c->name.back() == '\0'))
      c->name.pop_back();
    std::memcpy(c->table.data(), p + 9, 256);
    layout.collatings.push_back(std::move(c));
  }
  size_t i = 0;
  // Must visit the segments in the order ParseKey did, or i pairs them with the wrong numbers. The
  // pointers set here point into the Collating objects that layout.collatings holds, so they last
  // only as long as those do.
  for (KeyDef& key : layout.keys)
    for (KeySegment& seg : key.segments)
      if (seg.flags & keyflag::kAltCollating)
        seg.collating = layout.collatings[entries.collated[i++]]->table.data();
  return status::kOk;
}

int16_t ParseLayout(const char* data, size_t length, bool withCollatings, FileLayout& layout) {
  layout = FileLayout{};
  if (length < 16) return status::kCreateIoError;
  uint16_t keyCount = 0;
  if (const int16_t s = ParseHeader(data, layout, keyCount); s != status::kOk) return s;
  // The division drops a partial entry at the end. In a create structure the bytes of the
  // collating sequences are counted too, so this only keeps reads inside the data.
  SegmentEntries entries(data + 16, (length - 16) / 16);
  for (uint16_t k = 0; k < keyCount; ++k) {
    KeyDef key;
    if (const int16_t s = ParseKey(entries, layout.recordLength, key); s != status::kOk) return s;
    layout.keys.push_back(std::move(key));
  }
  if (!withCollatings) return status::kOk;
  return ParseCollatings(data, length, entries, layout);
}

}  // namespace

std::string CreateStructureOf(const FileLayout& layout) {
  // Filled with zeros, so the fields not written below, the counts among them, read as 0.
  std::string out(16 + 16 * layout.SegmentCount() + 265 * layout.collatings.size(), '\0');
  WriteLE16(out.data(), layout.recordLength);
  WriteLE16(out.data() + 2, layout.pageSize);
  WriteLE16(out.data() + 4, static_cast<uint16_t>(layout.keys.size()));
  WriteLE16(out.data() + 10, layout.fileFlags);
  char* e = out.data() + 16;
  for (const KeyDef& key : layout.keys) {
    for (const KeySegment& seg : key.segments) {
      WriteLE16(e, static_cast<uint16_t>(seg.offset + 1));
      WriteLE16(e + 2, seg.length);
      WriteLE16(e + 4, seg.flags);
      e[10] = static_cast<char>(seg.extendedType);
      e[11] = static_cast<char>(seg.nullValue);
      // The sequence number is not kept in the segment; it is found again by comparing table
      // addresses. A segment without a table matches none and its byte stays 0.
      for (size_t n = 0; n < layout.collatings.size(); ++n)
        if (seg.collating == layout.collatings[n]->table.data()) e[15] = static_cast<char>(n);
      e += 16;
    }
  }
  for (const auto& c : layout.collatings) {
    e[0] = static_cast<char>(0xAC);
    std::memset(e + 1, ' ', 8);
    // The name is 8 bytes padded with blanks, no NUL.
    std::memcpy(e + 1, c->name.data(),  // NOLINT(bugprone-not-null-terminated-result)
                std::min<size_t>(8, c->name.size()));
    std::memcpy(e + 9, c->table.data(), 256);
    e += 265;
  }
  return out;
}

size_t StatLength(const FileLayout& layout) { return 16 + 16 * layout.SegmentCount(); }

int16_t WriteStat(const FileLayout& layout, uint32_t records,
                  const std::vector<uint32_t>& uniqueValues, uint16_t unusedPages, char* data,
                  uint16_t& dataLength) {
  const size_t need = StatLength(layout);
  // Nothing is written and dataLength stays as it was when the buffer is too short.
  if (dataLength < need) return status::kDataBufferTooShort;
  std::string out = CreateStructureOf(layout);
  WriteLE32(out.data() + 6, records);
  WriteLE16(out.data() + 14, unusedPages);
  char* e = out.data() + 16;
  for (size_t k = 0; k < layout.keys.size(); ++k) {
    // A key without a count in uniqueValues reports 0. The count belongs to the key and is
    // repeated in each of its segments' entries: 40 values in a two-segment key are written twice.
    const uint32_t unique = k < uniqueValues.size() ? uniqueValues[k] : 0;
    for (size_t s = 0; s < layout.keys[k].segments.size(); ++s, e += 16) WriteLE32(e + 6, unique);
  }
  // Copies need bytes, not out.size(), since out may go on with collating sequences. The cast
  // below loses nothing, as need is at most the 16-bit dataLength.
  std::memcpy(data, out.data(), need);
  dataLength = static_cast<uint16_t>(need);
  return status::kOk;
}

}  // namespace hv::engine
