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

}  // namespace hv::genuine
