/*
 * Rebuilds keys as segment lists from two sources, so that DescribeTable can tell whether a key is
 * unique. DefinitionKeys cuts one running list of segments by each key's length, while FileKeys
 * cuts by the segmented flag. SameBytes compares two keys by byte ranges and ignores flags;
 * HoldsEveryRecordOnce looks at the flags alone.
 */
#include "output/sql_keys.h"

#include <utility>

#include "engine/key_codec.h"
#include "platform/little_endian.h"

namespace hv::output {

std::vector<KeySegments> DefinitionKeys(const Model& model, int16_t slot) {
  const FileDef& file = model.fileDefs.at(slot);
  std::vector<KeySegments> keys;
  int16_t next = 0;  // the first segment not yet given to a key
  for (int16_t k = 0; k < file.keyCount && k <= model.keyDefs.bound(); ++k) {
    KeySegments key;
    int32_t covered = 0;
    const int32_t length = model.keyDefs.at(slot, k).length;
    // A key of length 6 takes segments of 2 and 4 bytes; next then stands on the following key's
    // first segment.
    while (covered < length && next <= file.lastSegment && next <= model.keySegSpecs.bound()) {
      const std::string& spec = model.keySegSpecs.at(slot, next++);
      if (spec.size() < 6) break;
      SegmentBytes s;
      s.position = static_cast<int16_t>(ReadLE16(spec.data()));
      s.length = static_cast<int16_t>(ReadLE16(spec.data() + 2));
      s.flags = ReadLE16(spec.data() + 4);
      if (s.length <= 0) break;
      covered += s.length;
      key.push_back(s);
    }
    // Pushed even when short or empty, so that an entry's index stays the key's number.
    keys.push_back(std::move(key));
  }
  return keys;
}

std::vector<KeySegments> FileKeys(const std::string& stat) {
  std::vector<KeySegments> keys;
  KeySegments key;
  // Starts past the 16-byte file entry: 48 bytes give two segments, and a partial entry at the end
  // is ignored.
  for (size_t at = 16; at + 16 <= stat.size(); at += 16) {
    SegmentBytes s;
    s.position = ReadLE16(stat.data() + at);
    s.length = ReadLE16(stat.data() + at + 2);
    s.flags = ReadLE16(stat.data() + at + 4);
    key.push_back(s);
    if (s.flags & engine::keyflag::kSegmented) continue;
    keys.push_back(std::move(key));
    key.clear();
  }
  // A last segment that says another follows, with none after it.
  if (!key.empty()) keys.push_back(std::move(key));
  return keys;
}

bool HoldsEveryRecordOnce(const KeySegments& key) {
  constexpr uint16_t kNotOnce =
      engine::keyflag::kDuplicates | engine::keyflag::kNullKey | engine::keyflag::kAnySegmentNull;
  if (key.empty()) return false;
  for (const SegmentBytes& s : key)
    if (s.flags & kNotOnce) return false;
  return true;
}

namespace {

// The key's bytes as ranges [first, end) of the record, segments that follow
// each other on the record joined into one range.
std::vector<std::pair<int32_t, int32_t>> Ranges(const KeySegments& key) {
  std::vector<std::pair<int32_t, int32_t>> ranges;
  for (const SegmentBytes& s : key) {
    // Segments of 4 bytes at 1 and 2 bytes at 5 become [1, 7), the same as one segment of 6 bytes
    // at 1.
    if (!ranges.empty() && ranges.back().second == s.position)
      ranges.back().second += s.length;
    else
      ranges.emplace_back(s.position, s.position + s.length);
  }
  return ranges;
}

}  // namespace

bool SameBytes(const KeySegments& a, const KeySegments& b) { return Ranges(a) == Ranges(b); }

}  // namespace hv::output
