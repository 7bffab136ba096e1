/*
 * Checks that the encoders turn keys into bytes whose plain order is the key's order. Most cases
 * build a key of one segment, encode values listed in ascending order and compare neighbours as
 * std::string, which orders bytes as unsigned, like memcmp. The later cases cover a key of two
 * segments, null keys, and which types and lengths go together. Numbers are given as the host
 * stores them, so the cases need a little-endian host.
 */
#include "engine/key_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace hv::engine {
namespace {

// The segment starts at offset 0, so the record is the key value itself. Nothing derives
// KeyDef::length from the segments: it has to be set here.
KeyDef OneSegment(uint16_t length, uint16_t flags, uint8_t type = 0, uint8_t nullValue = 0) {
  KeyDef key;
  key.segments.push_back({0, length, flags, type, nullValue, nullptr});
  key.length = length;
  return key;
}

template <typename T>
std::string Bytes(T v) {
  std::string s(sizeof(T), '\0');
  std::memcpy(s.data(), &v, sizeof(T));
  return s;
}

// The result of EncodeRecordKey is dropped, as out is filled even for a null key. The record must
// cover every segment of the key.
std::string Encode(const KeyDef& key, const std::string& record) {
  std::string out;
  EncodeRecordKey(key, record.data(), out);
  return out;
}

// Values given in ascending order must encode to strictly ascending bytes.
void ExpectAscending(const KeyDef& key, const std::vector<std::string>& values) {
  // Comparing neighbours is enough, since the order is transitive. The comparison is strict, so
  // two values with equal bytes fail as well.
  for (size_t i = 1; i < values.size(); ++i) {
    EXPECT_LT(Encode(key, values[i - 1]), Encode(key, values[i]))
        << "between " << i - 1 << " and " << i;
  }
}

TEST(KeyCodec, SignedIntegersOfEveryWidthSortNumerically) {
  const uint16_t ext = keyflag::kExtendedType;
  ExpectAscending(OneSegment(1, ext, keytype::kInteger),
                  {Bytes<int8_t>(-128), Bytes<int8_t>(-1), Bytes<int8_t>(0), Bytes<int8_t>(127)});
  // Stored low byte first, 255 is FF 00, 256 is 00 01 and -1 is FF FF. Compared as stored, 256
  // would come before 255 and -1 after both.
  ExpectAscending(OneSegment(2, ext, keytype::kInteger),
                  {Bytes<int16_t>(-32768), Bytes<int16_t>(-256), Bytes<int16_t>(-1),
                   Bytes<int16_t>(0), Bytes<int16_t>(255), Bytes<int16_t>(256)});
  ExpectAscending(OneSegment(4, ext, keytype::kInteger),
                  {Bytes<int32_t>(INT32_MIN), Bytes<int32_t>(-70000), Bytes<int32_t>(-1),
                   Bytes<int32_t>(1), Bytes<int32_t>(65536), Bytes<int32_t>(INT32_MAX)});
  // 4294967296 has four zero low bytes, so an encoding that dropped the high half would make it
  // equal to 0.
  ExpectAscending(OneSegment(8, ext, keytype::kInteger),
                  {Bytes<int64_t>(INT64_MIN), Bytes<int64_t>(-12345678901), Bytes<int64_t>(0),
                   Bytes<int64_t>(4294967296), Bytes<int64_t>(INT64_MAX)});
}

TEST(KeyCodec, FloatsSortNumericallyWithNegativesAndZeroes) {
  const uint16_t ext = keyflag::kExtendedType;
  // IEEE numbers hold a sign and a magnitude: the bits of -2.5 are larger than those of -1.0, so
  // the order of negatives has to be turned round.
  ExpectAscending(OneSegment(8, ext, keytype::kFloat),
                  {Bytes(-1e300), Bytes(-2.5), Bytes(-1.0), Bytes(-1e-300), Bytes(0.0),
                   Bytes(1e-300), Bytes(0.5), Bytes(2.0), Bytes(1e300)});
  ExpectAscending(OneSegment(4, ext, keytype::kFloat),
                  {Bytes(-3.5f), Bytes(-0.25f), Bytes(0.0f), Bytes(0.25f), Bytes(1e30f)});
  // The two zeroes differ in their sign bit but are equal as numbers, and equal keys must give
  // equal bytes.
  EXPECT_EQ(Encode(OneSegment(8, ext, keytype::kFloat), Bytes(-0.0)),
            Encode(OneSegment(8, ext, keytype::kFloat), Bytes(0.0)));
}

TEST(KeyCodec, UnsignedBinaryComparesAsLittleEndianNumber) {
  const std::vector<std::string> ascending = {Bytes<uint16_t>(1), Bytes<uint16_t>(255),
                                              Bytes<uint16_t>(256), Bytes<uint16_t>(65535)};
  ExpectAscending(OneSegment(2, keyflag::kBinary), ascending);
  ExpectAscending(OneSegment(2, keyflag::kExtendedType, keytype::kUnsignedBinary), ascending);
}

TEST(KeyCodec, StringsDescendingAndCaseInsensitive) {
  // 0x80 sorts last because bytes count as unsigned; as signed chars it would come first.
  ExpectAscending(OneSegment(3, 0), {"ABC", "ABD", "abc", "\x80zz"});
  ExpectAscending(OneSegment(3, keyflag::kDescending), {"\x80zz", "abc", "ABD", "ABC"});
  const KeyDef folded = OneSegment(3, keyflag::kCaseInsensitive);
  EXPECT_EQ(Encode(folded, "aBc"), Encode(folded, "AbC"));
  // In plain byte order "ABD" would come before "abc"; with a-z taken as A-Z the third letter
  // decides.
  ExpectAscending(folded, {"abc", "ABD", "abe"});
  ExpectAscending(OneSegment(2, keyflag::kExtendedType | keyflag::kDescending, keytype::kInteger),
                  {Bytes<int16_t>(300), Bytes<int16_t>(0), Bytes<int16_t>(-5)});
}

TEST(KeyCodec, ZeroAndLengthStringsSortByTheirText) {
  // The explicit lengths keep the NUL bytes in the strings. "abcd" fills the segment and has no
  // NUL at all.
  ExpectAscending(OneSegment(4, keyflag::kExtendedType, keytype::kZString),
                  {std::string("ab\0z", 4), std::string("abc\0", 4), "abcd"});
  // The texts are "aa", "abc" and "z"; by the length byte "z" would come first. The literals are
  // split because a hex escape takes in every hex digit after it, so the "aa" would become part of
  // it.
  ExpectAscending(OneSegment(4, keyflag::kExtendedType, keytype::kLString), {std::string("\x02"
                                                                                         "aaz",
                                                                                         4),
                                                                             std::string("\x03"
                                                                                         "abc",
                                                                                         4),
                                                                             "\x01zzz"});
}

TEST(KeyCodec, CollatingTableReplacesByteOrder) {
  uint8_t table[256];
  // The table turns the order round: 'z' (122) becomes 133, 'b' (98) 157 and 'a' (97) 158.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
  KeyDef key = OneSegment(1, keyflag::kAltCollating);
  key.segments[0].collating = table;
  ExpectAscending(key, {"z", "b", "a"});
}

TEST(KeyCodec, SegmentsChainInOrderAndKeyValueEncodesLikeTheRecord) {
  // Record: 2 filler bytes, a string segment at 2 (3 bytes), an integer at 5.
  KeyDef key;
  // The key's order differs from the record's: the integer at 5 comes first, then the string at 2.
  // So -1 puts a before b although "ABC" is above "AAA", while b and c tie at 2 and the string
  // decides.
  key.segments.push_back(
      {5, 2, keyflag::kExtendedType | keyflag::kSegmented, keytype::kInteger, 0, nullptr});
  key.segments.push_back({2, 3, 0, 0, 0, nullptr});
  key.length = 5;
  const std::string a = "xxABC" + Bytes<int16_t>(-1);
  const std::string b = "xxAAA" + Bytes<int16_t>(2);
  const std::string c = "xxABB" + Bytes<int16_t>(2);
  ExpectAscending(key, {a, b, c});
  char value[5];
  CopyKeyValue(key, c.data(), value);
  EXPECT_EQ(std::string(value, 5), Bytes<int16_t>(2) + "ABB");
  std::string fromValue;
  // The value holds the segments back to back, so its integer is at 0 and not at the record offset
  // 5.
  EncodeKeyValue(key, value, fromValue);
  EXPECT_EQ(fromValue, Encode(key, c));
}

TEST(KeyCodec, NullKeysAreLeftOutByTheirRule) {
  KeyDef all;
  all.segments.push_back({0, 2, keyflag::kNullKey | keyflag::kSegmented, 0, ' ', nullptr});
  all.segments.push_back({2, 2, keyflag::kNullKey, 0, ' ', nullptr});
  all.length = 4;
  std::string out;
  EXPECT_FALSE(EncodeRecordKey(all, "    ", out));
  EXPECT_TRUE(EncodeRecordKey(all, "  ab", out));
  KeyDef any = all;
  // The same "  ab" that was kept above is now left out, as its first segment alone is null.
  for (auto& s : any.segments) s.flags |= keyflag::kAnySegmentNull;
  EXPECT_FALSE(EncodeRecordKey(any, "  ab", out));
  EXPECT_TRUE(EncodeRecordKey(any, "abab", out));
  // The bytes equal the null value, but without a null flag the record stays in the key.
  EXPECT_FALSE(IsNullKey(OneSegment(2, 0, 0, ' '), "  "));
}

TEST(KeyCodec, SegmentValidityFollowsTypeAndLength) {
  const uint16_t ext = keyflag::kExtendedType;
  EXPECT_TRUE(SegmentValid({0, 4, ext, keytype::kInteger, 0, nullptr}));
  EXPECT_FALSE(SegmentValid({0, 3, ext, keytype::kInteger, 0, nullptr}));
  EXPECT_FALSE(SegmentValid({0, 6, ext, keytype::kFloat, 0, nullptr}));
  EXPECT_FALSE(SegmentValid({0, 4, ext, 255, 0, nullptr}));
  EXPECT_TRUE(SegmentValid({0, 4, 0, 255, 0, nullptr}));  // type byte ignored without the flag
  EXPECT_FALSE(SegmentValid({0, 0, 0, 0, 0, nullptr}));
}

}  // namespace
}  // namespace hv::engine
