/*
 * Turns a key's segments into fixed-length bytes whose memcmp order is the key's order. KindOf
 * decides from a segment's flags and extended type how it compares, and EncodeSegment does the
 * conversion for all the encoding entry points. Encoding from a record takes each segment at its
 * own offset, while encoding a key value reads the segments back to back; the same value gives the
 * same bytes either way. SegmentValid is a separate test of type against length that the encoders
 * do not call.
 */
#include "engine/key_codec.h"

#include <cstring>

#include "platform/ascii.h"

namespace hv::engine {
namespace {

// Writes one segment's `length` bytes (src) as order-preserving bytes (dst).
void EncodeSegment(const KeySegment& seg, const unsigned char* src, unsigned char* dst) {
  const size_t n = seg.length;
  switch (KindOf(seg)) {
    case SegmentKind::kInteger:
      // Little-endian two's complement: most significant byte first, sign
      // bit flipped so that negative numbers sort below positive ones.
      for (size_t i = 0; i < n; ++i) dst[i] = src[n - 1 - i];
      // As two bytes, 1 (01 00) becomes 80 01 and -1 (FF FF) becomes 7F FF, so -1 sorts first.
      dst[0] ^= 0x80;
      break;
    case SegmentKind::kUnsigned:
      for (size_t i = 0; i < n; ++i) dst[i] = src[n - 1 - i];
      break;
    case SegmentKind::kFloat: {
      bool zero = true;  // -0 and +0 are the same number
      for (size_t i = 0; i + 1 < n; ++i) zero = zero && src[i] == 0;
      zero = zero && (src[n - 1] & 0x7F) == 0;
      for (size_t i = 0; i < n; ++i) dst[i] = zero ? 0 : src[n - 1 - i];
      // A negative number of larger magnitude must sort lower, so negatives have every bit
      // inverted and the others only the sign bit: -2.0f gives 3F FF FF FF, -1.0f gives 40 7F FF
      // FF and 1.0f gives BF 80 00 00.
      if (dst[0] & 0x80) {
        for (size_t i = 0; i < n; ++i) dst[i] = static_cast<unsigned char>(~dst[i]);
      } else {
        dst[0] ^= 0x80;
      }
      break;
    }
    case SegmentKind::kLString: {
      // The length byte first, then the text: encode the text padded with
      // zero bytes, so that a shorter text sorts before its continuations.
      size_t len = n > 0 ? src[0] : 0;
      // A length byte beyond the segment is cut to the room there is: 9 in a 5-byte segment counts
      // as 4.
      if (len > n - 1) len = n - 1;
      std::memcpy(dst, src + 1, len);
      std::memset(dst + len, 0, n - len);
      break;
    }
    case SegmentKind::kZString: {
      size_t len = 0;
      while (len < n && src[len] != 0) ++len;
      // Bytes behind the NUL are replaced by zeros, so leftovers there cannot make equal strings
      // differ.
      std::memcpy(dst, src, len);
      std::memset(dst + len, 0, n - len);
      break;
    }
    case SegmentKind::kString:
    case SegmentKind::kInvalid:
      std::memcpy(dst, src, n);
      break;
  }
  const SegmentKind kind = KindOf(seg);
  if (kind == SegmentKind::kString || kind == SegmentKind::kLString ||
      kind == SegmentKind::kZString) {
    // The table wins when both flags are set. A segment flagged for a table but without one can
    // still be case-folded below.
    if (seg.collating != nullptr && (seg.flags & keyflag::kAltCollating)) {
      for (size_t i = 0; i < n; ++i) dst[i] = seg.collating[dst[i]];
    } else if (seg.flags & keyflag::kCaseInsensitive) {
      for (size_t i = 0; i < n; ++i)
        dst[i] = static_cast<unsigned char>(AsciiUpper(static_cast<char>(dst[i])));
    }
  }
  // Must come last, on the finished bytes: 41 and 42 become BE and BD, which reverses their order.
  if (seg.flags & keyflag::kDescending) {
    for (size_t i = 0; i < n; ++i) dst[i] = static_cast<unsigned char>(~dst[i]);
  }
}

// Looks at the raw record bytes, not the encoded ones.
bool SegmentIsNull(const KeySegment& seg, const char* record) {
  const char* p = record + seg.offset;
  for (size_t i = 0; i < seg.length; ++i) {
    if (static_cast<uint8_t>(p[i]) != seg.nullValue) return false;
  }
  return true;
}

}  // namespace

bool KeyDef::AllowsDuplicates() const {
  return !segments.empty() && (segments.front().flags & keyflag::kDuplicates) != 0;
}

SegmentKind KindOf(const KeySegment& segment) {
  if (!(segment.flags & keyflag::kExtendedType)) {
    return (segment.flags & keyflag::kBinary) ? SegmentKind::kUnsigned : SegmentKind::kString;
  }
  switch (segment.extendedType) {
    case keytype::kString:
      return SegmentKind::kString;
    case keytype::kInteger:
    case keytype::kAutoIncrement:
      return SegmentKind::kInteger;
    case keytype::kFloat:
      return SegmentKind::kFloat;
    case keytype::kLString:
      return SegmentKind::kLString;
    case keytype::kZString:
      return SegmentKind::kZString;
    case keytype::kUnsignedBinary:
      return SegmentKind::kUnsigned;
    default:
      return SegmentKind::kInvalid;
  }
}

bool SegmentValid(const KeySegment& segment) {
  const uint16_t n = segment.length;
  if (n == 0) return false;
  switch (KindOf(segment)) {
    case SegmentKind::kInteger:
      // Auto-increment shares kInteger's encoding but allows fewer lengths, so it is told apart by
      // the extended type.
      if (segment.extendedType == keytype::kAutoIncrement) return n == 2 || n == 4;
      return n == 1 || n == 2 || n == 4 || n == 8;
    case SegmentKind::kFloat:
      return n == 4 || n == 8;
    case SegmentKind::kLString:
      return n >= 2;
    case SegmentKind::kInvalid:
      return false;
    default:
      return true;
  }
}

bool IsNullKey(const KeyDef& key, const char* record) {
  constexpr uint16_t kNullFlags = keyflag::kNullKey | keyflag::kAnySegmentNull;
  bool any = false;
  bool all = true;
  bool anySegmentRule = false;
  bool flagged = false;
  for (const KeySegment& seg : key.segments) {
    if (!(seg.flags & kNullFlags)) continue;
    flagged = true;
    anySegmentRule = anySegmentRule || (seg.flags & keyflag::kAnySegmentNull);
    const bool isNull = SegmentIsNull(seg, record);
    any = any || isNull;
    all = all && isNull;
  }
  // Without this test a key with no null segments would leave every record out, because all starts
  // as true.
  if (!flagged) return false;
  // With one of two flagged segments null, kNullKey alone keeps the record and kAnySegmentNull
  // leaves it out.
  return anySegmentRule ? any : all;
}

bool EncodeRecordKey(const KeyDef& key, const char* record, std::string& out) {
  out.resize(key.length);
  return EncodeRecordKey(key, record, out.data());
}

bool EncodeRecordKey(const KeyDef& key, const char* record, char* out) {
  auto* dst = reinterpret_cast<unsigned char*>(out);
  for (const KeySegment& seg : key.segments) {
    EncodeSegment(seg, reinterpret_cast<const unsigned char*>(record) + seg.offset, dst);
    dst += seg.length;
  }
  return !IsNullKey(key, record);
}

void EncodeKeyValue(const KeyDef& key, const char* value, std::string& out) {
  out.resize(key.length);
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  const auto* src = reinterpret_cast<const unsigned char*>(value);
  for (const KeySegment& seg : key.segments) {
    EncodeSegment(seg, src, dst);
    src += seg.length;
    dst += seg.length;
  }
}

void EncodeSegmentValue(const KeySegment& segment, const char* value, char* out) {
  EncodeSegment(segment, reinterpret_cast<const unsigned char*>(value),
                reinterpret_cast<unsigned char*>(out));
}

// Gives raw bytes in the form EncodeKeyValue takes as its input.
void CopyKeyValue(const KeyDef& key, const char* record, char* out) {
  for (const KeySegment& seg : key.segments) {
    std::memcpy(out, record + seg.offset, seg.length);
    out += seg.length;
  }
}

}  // namespace hv::engine
