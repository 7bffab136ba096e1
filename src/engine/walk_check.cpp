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

}  // namespace

WalkCheck::WalkCheck(std::string_view stat, int16_t keyNumber) : keyNumber_(keyNumber) {
  if (stat.size() >= 10) counted_ = ReadLE32(stat.data() + 6);
  FileLayout layout;
  if (keyNumber < 0 || ParseStatAnswer(stat.data(), stat.size(), layout) != status::kOk ||
      static_cast<size_t>(keyNumber) >= layout.keys.size())
    return;
  key_ = layout.keys[static_cast<size_t>(keyNumber)];
  ordered_ = ComparableHere(key_);
  unique_ = !key_.AllowsDuplicates();
  last_.reserve(key_.length);
  next_.reserve(key_.length);
}

WalkCheck::Breach WalkCheck::Admit(std::string_view keyValue) {
  if (ordered_ && keyValue.size() >= key_.length) {
    EncodeKeyValue(key_, keyValue.data(), next_);
    if (admitted_ > 0) {
      const int order = std::memcmp(last_.data(), next_.data(), key_.length);
      if (order > 0) return Breach::kOutOfOrder;
      if (order == 0 && unique_) return Breach::kRepeated;
    }
  }
  if (counted_ >= 0 && admitted_ >= counted_) return Breach::kBeyondCount;
  last_.swap(next_);
  ++admitted_;
  return Breach::kNone;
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
