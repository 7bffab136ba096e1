#include "engine/walk_check.h"

#include <cstring>

#include "engine/file_layout.h"
#include "platform/little_endian.h"
#include "platform/record_codes.h"

namespace hv::engine {
namespace {

// Whether every segment of the key compares by the codec's bytes alone.
bool ComparableHere(const KeyDef& key) {
  if (key.segments.empty()) return false;
  for (const KeySegment& seg : key.segments) {
    if (!SegmentValid(seg)) return false;
    if ((seg.flags & keyflag::kAltCollating) && seg.collating == nullptr) return false;
  }
  return true;
}

// -1, 0 or 1 as a comes before, with or after b.
template <typename T>
int Compare(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// A little-endian number of 1 to 8 bytes: the usual widths in one load.
template <typename T>
T Load(const char* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

int64_t SignedOf(const char* bytes, size_t length) {
  switch (length) {
    case 1:
      return Load<int8_t>(bytes);
    case 2:
      return Load<int16_t>(bytes);
    case 4:
      return Load<int32_t>(bytes);
    default:
      return Load<int64_t>(bytes);  // integer segments are 1, 2, 4 or 8 bytes
  }
}

uint64_t UnsignedOf(const char* bytes, size_t length) {
  switch (length) {
    case 2:
      return Load<uint16_t>(bytes);
    case 4:
      return Load<uint32_t>(bytes);
    case 8:
      return Load<uint64_t>(bytes);
    default:
      return ReadLE(bytes, length);
  }
}

}  // namespace

WalkCheck::Way WalkCheck::WayOf(const KeySegment& segment) {
  const bool folded = (segment.flags & (keyflag::kAltCollating | keyflag::kCaseInsensitive)) != 0;
  switch (KindOf(segment)) {
    case SegmentKind::kString:
      return folded ? Way::kEncoded : Way::kBytes;
    case SegmentKind::kInteger:
      return Way::kSigned;
    case SegmentKind::kUnsigned:
      return segment.length <= 8 ? Way::kUnsigned : Way::kEncoded;
    default:
      return Way::kEncoded;
  }
}

WalkCheck::WalkCheck(std::string_view stat, int16_t keyNumber) : keyNumber_(keyNumber) {
  if (stat.size() >= 10) counted_ = ReadLE32(stat.data() + 6);
  FileLayout layout;
  if (keyNumber < 0 || ParseStatAnswer(stat.data(), stat.size(), layout) != status::kOk ||
      static_cast<size_t>(keyNumber) >= layout.keys.size())
    return;
  key_ = layout.keys[static_cast<size_t>(keyNumber)];
  ordered_ = ComparableHere(key_);
  unique_ = !key_.AllowsDuplicates();
  uint16_t offset = 0;
  for (const KeySegment& seg : key_.segments) {
    parts_.push_back(Part{offset, seg.length, WayOf(seg), (seg.flags & keyflag::kDescending) != 0});
    offset = static_cast<uint16_t>(offset + seg.length);
  }
  last_.assign(key_.length, '\0');
}

int WalkCheck::CompareWithLast(const char* key) const {
  // The first segment that is not equal decides. The codec's bytes are made
  // only for the segments that need them (folded case, floats, strings
  // with an end), and only where the stored bytes differ.
  const char* last = last_.data();
  for (size_t i = 0; i < parts_.size(); ++i) {
    const Part& p = parts_[i];
    const char* x = last + p.offset;
    const char* y = key + p.offset;
    int order = 0;
    switch (p.way) {
      case Way::kBytes:
        order = std::memcmp(x, y, p.length);
        break;
      case Way::kSigned:
        order = Compare(SignedOf(x, p.length), SignedOf(y, p.length));
        break;
      case Way::kUnsigned:
        order = Compare(UnsignedOf(x, p.length), UnsignedOf(y, p.length));
        break;
      case Way::kEncoded:
        // The codec's bytes hold the descending order themselves.
        if (std::memcmp(x, y, p.length) != 0) {
          char a[kMaxKeyLength], b[kMaxKeyLength];
          EncodeSegmentValue(key_.segments[i], x, a);
          EncodeSegmentValue(key_.segments[i], y, b);
          if (const int encoded = std::memcmp(a, b, p.length)) return encoded;
        }
        continue;
    }
    if (order != 0) return p.descending ? -order : order;
  }
  return 0;
}

std::string WalkCheck::Describe(Breach breach) const {
  const std::string record = "record " + std::to_string(admitted_ + 1);
  const std::string key = "key " + std::to_string(keyNumber_);
  switch (breach) {
    case Breach::kOutOfOrder:
      return record + " is out of " + key + " order";
    case Breach::kRepeated:
      return record + " repeats a value of " + key + ", which is unique";
    case Breach::kBeyondCount:
      return record + " is one more than the " + std::to_string(counted_) + " the file counts";
    case Breach::kNone:
      break;
  }
  return std::string();
}

}  // namespace hv::engine
