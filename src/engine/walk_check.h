// What a walk through a data file in the order of one of its keys may be
// handed, checked record by record, so that a damaged file cannot pass for
// a sound one.
//
// A damaged page can make the record manager hand out records out of key
// order, a record twice or a walk that never ends, each time with status 0.
// A walk that is to be trusted therefore takes every record it is handed
// through Admit: its key value must come at or after the one before in the
// key's own order (the order-preserving bytes of key_codec.h: descending,
// case-insensitive, signed and float segments as the key says), strictly
// after it when the key allows no duplicates, and the walk may not hand out
// more records than the file counts. The first record that breaks a rule is
// the breach: the walk ends before it, as after a failed get. A segment
// compared through a collating sequence cannot be checked here (the stat
// answer leaves the table out): such a key's order is not checked, only the
// count.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/key_codec.h"

namespace hv::engine {

class WalkCheck {
 public:
  enum class Breach : uint8_t {
    kNone,
    kOutOfOrder,   // the key value came before the one of the record before
    kRepeated,     // the same key value again, on a key without duplicates
    kBeyondCount,  // one record more than the file counts
  };

  // Checks nothing: every record is admitted.
  WalkCheck() = default;
  // For a walk by key `keyNumber` of the file whose stat answer is `stat`
  // (record count and key segments). What the answer cannot tell (too short,
  // no such key, a segment out of the codec's reach) is not checked.
  WalkCheck(std::string_view stat, int16_t keyNumber);

  // The walk's next record, whose key value is the first bytes of keyValue
  // (the key buffer as the get left it): kNone, and it is counted, when it
  // may follow the records before; the breach otherwise (not counted).
  // Allocates nothing.
  inline Breach Admit(std::string_view keyValue);

  int64_t admitted() const { return admitted_; }
  // The file's records by its stat answer; -1 when it gave none.
  int64_t counted() const { return counted_; }
  bool checksOrder() const { return ordered_; }

  // What `breach` of the record after those admitted is, to follow "the
  // walk stopped": "record 84 is out of key 0 order", "record 84 repeats a
  // value of key 0, which is unique", "record 1001 is one more than the
  // 1000 the file counts".
  std::string Describe(Breach breach) const;

 private:
  // The order of the last key admitted against `key`: below 0, 0 or above
  // 0 as it comes before, with or after it in the key's order.
  int CompareWithLast(const char* key) const;

  // How a segment of the key value is compared: its bytes as they are,
  // as a little-endian number of at most eight bytes, or by the codec.
  enum class Way : uint8_t { kBytes, kSigned, kUnsigned, kEncoded };
  struct Part {
    uint16_t offset;  // in the key value
    uint16_t length;
    Way way;
    bool descending;  // kBytes, kSigned, kUnsigned: the order turned round
  };

  static Way WayOf(const KeySegment& segment);

  KeyDef key_;
  std::vector<Part> parts_;  // one a segment
  int16_t keyNumber_ = 0;
  bool ordered_ = false;
  bool unique_ = false;
  int64_t counted_ = -1;
  int64_t admitted_ = 0;
  std::string last_;  // the key value of the last record admitted
};

// Inline: one call a record of every walk.
WalkCheck::Breach WalkCheck::Admit(std::string_view keyValue) {
  const bool compared = ordered_ && keyValue.size() >= key_.length;
  if (compared && admitted_ > 0) {
    const int order = CompareWithLast(keyValue.data());
    if (order > 0) return Breach::kOutOfOrder;
    if (order == 0 && unique_) return Breach::kRepeated;
  }
  if (counted_ >= 0 && admitted_ >= counted_) return Breach::kBeyondCount;
  if (compared) std::memcpy(last_.data(), keyValue.data(), key_.length);
  ++admitted_;
  return Breach::kNone;
}

}  // namespace hv::engine
