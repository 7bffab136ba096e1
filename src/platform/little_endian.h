// Little-endian integers in byte buffers, lowest byte first: the order of
// every number the record manager, the data files, the message file and
// the genuine files store. The callers check that the bytes lie inside their
// buffer. Nothing here allocates.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hv {

// The unsigned value of the width (0 to 8) bytes at p.
inline uint64_t ReadLE(const void* p, size_t width) {
  const auto* b = static_cast<const unsigned char*>(p);
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= static_cast<uint64_t>(b[i]) << (8 * i);
  return value;
}

inline uint16_t ReadLE16(const void* p) { return static_cast<uint16_t>(ReadLE(p, 2)); }
inline uint32_t ReadLE32(const void* p) { return static_cast<uint32_t>(ReadLE(p, 4)); }

// Stores the low width (0 to 8) bytes of value at p.
inline void WriteLE(void* p, uint64_t value, size_t width) {
  auto* b = static_cast<unsigned char*>(p);
  for (size_t i = 0; i < width; ++i) b[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline void WriteLE16(void* p, uint16_t value) { WriteLE(p, value, 2); }
inline void WriteLE32(void* p, uint32_t value) { WriteLE(p, value, 4); }

}  // namespace hv
