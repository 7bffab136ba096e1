// Integer fields of genuine record-manager files.
//
// Words and longs are little-endian (ReadLE16, ReadLE32). Record counts,
// page counts and record pointers are 32-bit values stored word-swapped (the
// high 16-bit word first), and a 3-byte page number is its high byte
// followed by its low 16-bit word.
// Callers check that the bytes lie inside their buffer.
#pragma once

#include <cstdint>

#include "platform/little_endian.h"

namespace hv::genuine {

inline uint32_t SwappedLong(const uint8_t* p) {
  return (static_cast<uint32_t>(ReadLE16(p)) << 16) | ReadLE16(p + 2);
}

inline uint32_t PageNumber24(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 16) | ReadLE16(p + 1);
}

// The logical page number a 6.x page header repeats: byte 0 is its high
// byte, bytes 2-3 its low word (byte 1 is the page type).
inline uint32_t HeaderPageNumber(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 16) | ReadLE16(p + 2);
}

// x / d and x % d for any 32-bit x by two multiplications instead of a
// division, d fixed (a page size, a slot size) and above 0.
class Divider {
 public:
  explicit Divider(uint32_t d = 1) : d_(d), m_(d > 1 ? ~uint64_t{0} / d + 1 : 0) {}
  uint32_t Quotient(uint32_t x) const {
    return d_ == 1 ? x : static_cast<uint32_t>((static_cast<Wide>(m_) * x) >> 64);
  }
  uint32_t Remainder(uint32_t x) const {
    return d_ == 1 ? 0 : static_cast<uint32_t>((static_cast<Wide>(m_ * x) * d_) >> 64);
  }

 private:
  __extension__ typedef unsigned __int128 Wide;
  uint32_t d_;
  uint64_t m_;
};

}  // namespace hv::genuine
