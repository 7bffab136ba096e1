/*
 * Pins the byte order of the little-endian helpers by reading known bytes at several widths, then
 * writing a value, reading it back and checking that the byte after it is untouched.
 */
#include "platform/little_endian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace hv {
namespace {

TEST(LittleEndian, LowestByteFirstAtEveryWidth) {
  const unsigned char bytes[8] = {0x01, 0x82, 0x03, 0xF4, 0x05, 0x06, 0x07, 0x88};
  EXPECT_EQ(ReadLE(bytes, 0), 0u);
  EXPECT_EQ(ReadLE(bytes, 1), 0x01u);
  EXPECT_EQ(ReadLE16(bytes), 0x8201u);  // bytes above 127 are not sign-extended
  EXPECT_EQ(ReadLE(bytes, 3), 0x038201u);
  EXPECT_EQ(ReadLE32(bytes), 0xF4038201u);
  EXPECT_EQ(ReadLE(bytes, 8), 0x88070605F4038201u);
}

TEST(LittleEndian, WritesWhatItReadsAndNoMore) {
  char out[10];
  for (size_t width = 0; width <= 8; ++width) {
    std::fill(std::begin(out), std::end(out), 'x');
    WriteLE(out, 0x88070605F4038201u, width);
    // Width 8 is a case of its own because shifting a 64-bit 1 by 64 is undefined; at width 2 the
    // mask is 0xFFFF and leaves 0x8201.
    EXPECT_EQ(ReadLE(out, width), width == 8
                                      ? 0x88070605F4038201u
                                      : 0x88070605F4038201u & ((uint64_t{1} << (8 * width)) - 1))
        << width;
    EXPECT_EQ(out[width], 'x') << width;
  }
  WriteLE16(out, 0xBEEF);
  WriteLE32(out + 2, 0x12345678);
  EXPECT_EQ(ReadLE16(out), 0xBEEF);
  EXPECT_EQ(ReadLE32(out + 2), 0x12345678u);
  EXPECT_EQ(static_cast<unsigned char>(out[2]), 0x78);
}

}  // namespace
}  // namespace hv
