#include "engine/walk_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/file_layout.h"

namespace hv::engine {
namespace {

template <typename T>
std::string Bytes(T v) {
  std::string s(sizeof(T), '\0');
  std::memcpy(s.data(), &v, sizeof(T));
  return s;
}

// The stat answer of a file of `records` records whose key 0 has these
// segments (each placed after the one before in a record of 64 bytes).
std::string StatOf(std::vector<KeySegment> segments, uint32_t records, uint16_t keyFlags = 0) {
  FileLayout layout;
  layout.recordLength = 64;
  layout.pageSize = 1024;
  KeyDef key;
  for (size_t i = 0; i < segments.size(); ++i) {
    KeySegment seg = segments[i];
    seg.offset = key.length;
    seg.flags = static_cast<uint16_t>(seg.flags | keyFlags |
                                      (i + 1 < segments.size() ? keyflag::kSegmented : 0));
    key.segments.push_back(seg);
    key.length = static_cast<uint16_t>(key.length + seg.length);
  }
  layout.keys.push_back(key);
  std::string stat(StatLength(layout), '\0');
  uint16_t length = static_cast<uint16_t>(stat.size());
  EXPECT_EQ(WriteStat(layout, records, {}, 0, stat.data(), length), 0);
  return stat;
}

KeySegment Segment(uint16_t length, uint16_t flags, uint8_t type = 0) {
  KeySegment seg;
  seg.length = length;
  seg.flags = flags;
  seg.extendedType = type;
  return seg;
}

constexpr uint16_t kExtended = keyflag::kExtendedType;
constexpr uint16_t kDesc = keyflag::kDescending;
constexpr uint16_t kNoCase = keyflag::kCaseInsensitive;
constexpr uint16_t kDups = keyflag::kDuplicates;

struct Case {
  const char* name;
  std::vector<KeySegment> segments;
  uint16_t keyFlags;  // on every segment: duplicates
  std::vector<std::string> keys;
  size_t breachAt;  // index of the first record that breaks a rule; keys.size(): none
  WalkCheck::Breach breach;
};

using B = WalkCheck::Breach;

std::vector<Case> Cases() {
  const KeySegment text4 = Segment(4, 0);
  const KeySegment int2 = Segment(2, kExtended, keytype::kInteger);
  const KeySegment float8 = Segment(8, kExtended, keytype::kFloat);
  return {
      {"ascending text", {text4}, 0, {"ABCD", "ABCE", "B   "}, 3, B::kNone},
      {"text running backwards", {text4}, 0, {"ABCD", "B   ", "ABCE"}, 2, B::kOutOfOrder},
      {"unique text repeated", {text4}, 0, {"ABCD", "ABCD"}, 1, B::kRepeated},
      {"text with duplicates repeated", {text4}, kDups, {"ABCD", "ABCD", "ABCE"}, 3, B::kNone},
      {"duplicates still in order", {text4}, kDups, {"ABCD", "ABCD", "ABCC"}, 2, B::kOutOfOrder},
      {"descending text", {Segment(4, kDesc)}, 0, {"ZZZZ", "M   ", "A   "}, 3, B::kNone},
      {"descending text rising",
       {Segment(4, kDesc)},
       0,
       {"ZZZZ", "A   ", "M   "},
       2,
       B::kOutOfOrder},
      // Binary order puts "a" after "B"; without case it comes before.
      {"with case: B before a", {text4}, 0, {"B   ", "a   "}, 2, B::kNone},
      {"without case: B after a", {Segment(4, kNoCase)}, 0, {"a   ", "B   ", "c   "}, 3, B::kNone},
      {"without case: a after B", {Segment(4, kNoCase)}, 0, {"B   ", "a   "}, 1, B::kOutOfOrder},
      {"without case: abc and ABC are one",
       {Segment(4, kNoCase)},
       0,
       {"abc ", "ABC "},
       1,
       B::kRepeated},
      {"descending without case",
       {Segment(4, kNoCase | kDesc)},
       0,
       {"b   ", "A   ", "a   "},
       2,
       B::kRepeated},
      // A signed integer's bytes compare the other way round to its value
      // across zero: -1 (FF FF) before 3 (03 00).
      {"signed integers across zero",
       {int2},
       0,
       {Bytes<int16_t>(-300), Bytes<int16_t>(-1), Bytes<int16_t>(3), Bytes<int16_t>(256)},
       4,
       B::kNone},
      {"signed integer falling",
       {int2},
       0,
       {Bytes<int16_t>(3), Bytes<int16_t>(-1)},
       1,
       B::kOutOfOrder},
      {"floats", {float8}, 0, {Bytes(-2.5), Bytes(-0.25), Bytes(0.0), Bytes(1e10)}, 4, B::kNone},
      {"minus and plus zero are one",
       {float8},
       0,
       {Bytes(-1.0), Bytes(-0.0), Bytes(0.0)},
       2,
       B::kRepeated},
      {"float falling", {float8}, 0, {Bytes(1.5), Bytes(1.25)}, 1, B::kOutOfOrder},
      // Unsigned binary compares by value: 256 (00 01) after 255 (FF 00).
      {"unsigned binary",
       {Segment(2, keyflag::kBinary)},
       0,
       {Bytes<uint16_t>(255), Bytes<uint16_t>(256), Bytes<uint16_t>(0xFF00)},
       3,
       B::kNone},
      {"unsigned binary falling",
       {Segment(2, keyflag::kBinary)},
       0,
       {Bytes<uint16_t>(256), Bytes<uint16_t>(255)},
       1,
       B::kOutOfOrder},
      {"unsigned of three bytes",
       {Segment(3, kExtended, keytype::kUnsignedBinary)},
       0,
       {std::string("\xFF\x00\x00", 3), std::string("\x00\x01\x00", 3),
        std::string("\x00\x00\x01", 3), std::string("\xFF\xFF\x00", 3)},
       3,
       B::kOutOfOrder},
      // A string's bytes after its end do not count: the next segment decides.
      {"zstring then text",
       {Segment(4, kExtended, keytype::kZString), Segment(1, 0)},
       0,
       {std::string("ab\0x", 4) + "B", std::string("ab\0y", 4) + "A"},
       1,
       B::kOutOfOrder},
      {"zstring then text, in order",
       {Segment(4, kExtended, keytype::kZString), Segment(1, 0)},
       0,
       {std::string("ab\0x", 4) + "A", std::string("ab\0y", 4) + "B"},
       2,
       B::kNone},
      // Text ascending, then an integer descending within each text.
      {"two segments",
       {text4, Segment(2, kExtended | kDesc, keytype::kInteger)},
       0,
       {"AAAA" + Bytes<int16_t>(9), "AAAA" + Bytes<int16_t>(-4), "AAAB" + Bytes<int16_t>(9)},
       3,
       B::kNone},
      {"two segments, the second rising",
       {text4, Segment(2, kExtended | kDesc, keytype::kInteger)},
       0,
       {"AAAA" + Bytes<int16_t>(-4), "AAAA" + Bytes<int16_t>(9)},
       1,
       B::kOutOfOrder},
  };
}

TEST(WalkCheck, KeysComeInTheKeysOwnOrder) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    WalkCheck check(StatOf(c.segments, 100, c.keyFlags), 0);
    ASSERT_TRUE(check.checksOrder());
    size_t i = 0;
    WalkCheck::Breach breach = B::kNone;
    for (; i < c.keys.size(); ++i) {
      // The key buffer may be longer than the key: its tail is not looked at.
      breach = check.Admit(c.keys[i] + "tail");
      if (breach != B::kNone) break;
    }
    EXPECT_EQ(i, c.breachAt);
    EXPECT_EQ(breach, c.breach);
    EXPECT_EQ(check.admitted(), static_cast<int64_t>(c.breachAt));
  }
}

TEST(WalkCheck, NoMoreRecordsThanTheFileCounts) {
  const std::vector<KeySegment> text = {Segment(4, 0)};
  WalkCheck check(StatOf(text, 3), 0);
  EXPECT_EQ(check.counted(), 3);
  for (const char* key : {"A   ", "B   ", "C   "}) EXPECT_EQ(check.Admit(key), B::kNone) << key;
  EXPECT_EQ(check.Admit("D   "), B::kBeyondCount);
  EXPECT_EQ(check.Describe(B::kBeyondCount), "record 4 is one more than the 3 the file counts");
  EXPECT_EQ(check.Describe(B::kOutOfOrder), "record 4 is out of key 0 order");
  EXPECT_EQ(check.Describe(B::kRepeated), "record 4 repeats a value of key 0, which is unique");

  WalkCheck empty(StatOf(text, 0), 0);
  EXPECT_EQ(empty.Admit("A   "), B::kBeyondCount) << "a file that counts no record";
}

TEST(WalkCheck, WhatTheStatAnswerCannotTellIsNotChecked) {
  // A collating sequence's table is not in the stat answer: the order of
  // such a key is not checked, its count is.
  WalkCheck collated(StatOf({Segment(4, keyflag::kAltCollating)}, 2), 0);
  EXPECT_FALSE(collated.checksOrder());
  EXPECT_EQ(collated.Admit("B   "), B::kNone);
  EXPECT_EQ(collated.Admit("A   "), B::kNone);
  EXPECT_EQ(collated.Admit("A   "), B::kBeyondCount);

  // No such key, no answer, an answer cut short: nothing but what is known.
  const std::string stat = StatOf({Segment(4, 0)}, 5);
  for (const auto& [check, counted] :
       {std::pair{WalkCheck(stat, 1), int64_t{5}}, std::pair{WalkCheck(stat, -1), int64_t{5}},
        std::pair{WalkCheck(std::string_view(), 0), int64_t{-1}},
        std::pair{WalkCheck(std::string_view(stat).substr(0, 20), 0), int64_t{5}}}) {
    EXPECT_FALSE(check.checksOrder());
    EXPECT_EQ(check.counted(), counted);
  }
  WalkCheck none;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(none.Admit("same"), B::kNone);

  // A key buffer shorter than the key is not compared.
  WalkCheck check(stat, 0);
  EXPECT_EQ(check.Admit("B   "), B::kNone);
  EXPECT_EQ(check.Admit("A"), B::kNone);
}

}  // namespace
}  // namespace hv::engine
