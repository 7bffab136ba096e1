// Walks and seeks on every key type: the engine's key order must be the
// order of the values, duplicates in insertion order, both directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "testing/engine_test_support.h"

namespace hv::engine::testing {
namespace {

constexpr uint16_t kRecLen = 24;
constexpr uint16_t kExt = 0x0100, kDup = 0x0001, kSeg = 0x0010, kDesc = 0x0040, kNoCase = 0x0400,
                   kNull = 0x0008;

struct Row {
  std::string name;  // 8 bytes at 1
  int16_t number;    // at 9
  double amount;     // at 11
  std::string code;  // 2 bytes at 19, null value blank
  uint32_t count;    // at 21
  std::string Bytes() const {
    std::string n = name;
    n.resize(8, ' ');
    return n + Le(number) + Le(amount) + code + Le(count);
  }
};

const std::vector<Row> kRows = {
    {"delta", 5, 2.5, "ab", 300},    {"alpha", -3, -1.25, "  ", 1},
    {"echo", 5, -7.0, "AB", 65536},  {"bravo", 0, 0.0, "zz", 256},
    {"foxtrot", -300, 1e9, "  ", 2}, {"charlie", 300, -0.5, "Ab", 255},
    {"golf", -3, 2.5, "ab", 70000},
};

// Keys: 0 name; 1 number (duplicates); 2 amount descending; 3 code without
// case then number; 4 code, null when blank; 5 count as unsigned binary.
const std::string kStructure = Structure(kRecLen, 6,
                                         {{1, 8, 0},
                                          {9, 2, kExt | kDup, 1},
                                          {11, 8, kExt | kDup | kDesc, 2},
                                          {19, 2, kDup | kNoCase | kSeg},
                                          {9, 2, kExt | kDup, 1},
                                          {19, 2, kDup | kNull, 0, ' '},
                                          {21, 4, kExt | kDup, 14}});

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The names in the order of key k, as the test works it out by itself.
std::vector<std::string> ExpectedOrder(int k) {
  std::vector<Row> rows = kRows;
  if (k == 4) std::erase_if(rows, [](const Row& r) { return r.code == "  "; });
  std::function<bool(const Row&, const Row&)> less[] = {
      [](const Row& a, const Row& b) { return a.name < b.name; },
      [](const Row& a, const Row& b) { return a.number < b.number; },
      [](const Row& a, const Row& b) { return a.amount > b.amount; },
      [](const Row& a, const Row& b) {
        return std::make_pair(Upper(a.code), a.number) < std::make_pair(Upper(b.code), b.number);
      },
      [](const Row& a, const Row& b) { return a.code < b.code; },
      [](const Row& a, const Row& b) { return a.count < b.count; },
  };
  std::stable_sort(rows.begin(), rows.end(), less[k]);
  std::vector<std::string> names;
  for (const Row& r : rows) names.push_back(r.name);
  return names;
}

std::string NameOf(const std::string& record) {
  std::string n = record.substr(0, 8);
  return n.substr(0, n.find(' '));
}

class EngineWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(h.Create("WALK.DAT", kStructure), 0);
    ASSERT_EQ(h.Open(block, "WALK.DAT"), 0);
    for (const Row& r : kRows) ASSERT_EQ(h.Insert(block, r.Bytes()), 0) << r.name;
  }
  std::vector<std::string> Walk(int16_t key, int16_t first, int16_t step) {
    std::vector<std::string> names;
    std::string record;
    int16_t status = h.Get(first, block, key, "", record, kRecLen);
    while (status == 0) {
      names.push_back(NameOf(record));
      status = h.Get(step, block, key, "", record, kRecLen);
    }
    EXPECT_EQ(status, 9);
    return names;
  }
  Harness h;
  std::string block = std::string(128, ' ');
};

TEST_F(EngineWalk, EveryKeyWalksInValueOrderBothWays) {
  for (int16_t k = 0; k < 6; ++k) {
    const std::vector<std::string> expected = ExpectedOrder(k);
    EXPECT_EQ(Walk(k, 12, 6), expected) << "key " << k;
    std::vector<std::string> reversed(expected.rbegin(), expected.rend());
    EXPECT_EQ(Walk(k, 13, 7), reversed) << "key " << k;
  }
}

TEST_F(EngineWalk, GetsReturnTheFoundRecordsKeyValue) {
  std::string record;
  ASSERT_EQ(h.Get(12, block, 3, "", record, kRecLen), 0);
  // Key 3 is the code and the number back to back.
  EXPECT_EQ(h.lastKey.substr(0, 4), record.substr(18, 2) + record.substr(8, 2));
  EXPECT_EQ(h.length, kRecLen);
}

struct SeekCase {
  int16_t op;
  int16_t key;
  std::string value;
  int16_t status;
  std::string name;  // the record found
};

TEST_F(EngineWalk, SeeksFindTheRightRecord) {
  const std::vector<SeekCase> cases = {
      {5, 0, "charlie ", 0, "charlie"},
      {5, 0, "charlee ", 4, ""},
      {9, 0, "charlee ", 0, "charlie"},
      {8, 0, "charlie ", 0, "delta"},
      {8, 0, "golf    ", 9, ""},
      {10, 0, "alpha   ", 9, ""},
      {10, 0, "bravo   ", 0, "alpha"},
      {11, 0, "bravo   ", 0, "bravo"},
      {5, 1, Le<int16_t>(-3), 0, "alpha"},  // first of two equal keys
      {11, 1, Le<int16_t>(-3), 0, "golf"},  // last of them
      {10, 1, Le<int16_t>(-3), 0, "foxtrot"},
      {8, 1, Le<int16_t>(-3), 0, "bravo"},
      {9, 1, Le<int16_t>(-4), 0, "alpha"},
      {5, 1, Le<int16_t>(4), 4, ""},
      {9, 2, Le(0.0), 0, "bravo"},  // descending: at least means at most
      {8, 2, Le(0.0), 0, "charlie"},
      {10, 2, Le(2.5), 0, "foxtrot"},
      {5, 3, "aB" + Le<int16_t>(5), 0, "delta"},
      {9, 3, "AC" + Le<int16_t>(-1000), 0, "bravo"},
      {5, 4, "  ", 4, ""},  // null values are not in the key
      {9, 5, Le<uint32_t>(257), 0, "delta"},
      {11, 5, Le<uint32_t>(65535), 0, "delta"},
  };
  for (const SeekCase& c : cases) {
    std::string record;
    const int16_t status = h.Get(c.op, block, c.key, c.value, record, kRecLen);
    EXPECT_EQ(status, c.status) << "op " << c.op << " key " << c.key;
    if (status == 0) {
      EXPECT_EQ(NameOf(record), c.name) << "op " << c.op << " key " << c.key;
    }
  }
}

TEST_F(EngineWalk, EndOfFileKeepsThePositionInBothDirections) {
  std::string record;
  ASSERT_EQ(h.Get(13, block, 0, "", record, kRecLen), 0);
  EXPECT_EQ(h.Get(6, block, 0, "", record, kRecLen), 9);
  ASSERT_EQ(h.Get(7, block, 0, "", record, kRecLen), 0);
  EXPECT_EQ(NameOf(record), "foxtrot");
  ASSERT_EQ(h.Get(12, block, 0, "", record, kRecLen), 0);
  EXPECT_EQ(h.Get(7, block, 0, "", record, kRecLen), 9);
  ASSERT_EQ(h.Get(6, block, 0, "", record, kRecLen), 0);
  EXPECT_EQ(NameOf(record), "bravo");
  // A failed get equal leaves the position where it was too.
  EXPECT_EQ(h.Get(5, block, 0, "nobody  ", record, kRecLen), 4);
  ASSERT_EQ(h.Get(6, block, 0, "", record, kRecLen), 0);
  EXPECT_EQ(NameOf(record), "charlie");
}

TEST_F(EngineWalk, NextOnAnotherKeyGoesOnFromTheCurrentRecordInThatKeysOrder) {
  std::string record;
  ASSERT_EQ(h.Get(5, block, 0, "delta   ", record, kRecLen), 0);
  ASSERT_EQ(h.Get(6, block, 1, "", record, kRecLen), 0);  // key 1: ... delta(5) echo(5) ...
  EXPECT_EQ(NameOf(record), "echo");
  // A record left out of key 4 has no place there to go on from.
  ASSERT_EQ(h.Get(5, block, 0, "alpha   ", record, kRecLen), 0);
  EXPECT_EQ(h.Get(6, block, 4, "", record, kRecLen), 8);
}

}  // namespace
}  // namespace hv::engine::testing

namespace hv::engine::testing {
namespace {

// A get with its position gives the record a get gives and the address an
// address query gives, on every step of a walk, biased or not; a failed get
// or a buffer too short for an address gives position 0.
TEST_F(EngineWalk, AGetWithItsPositionGivesWhatTheTwoCallsGive) {
  std::string other(128, ' ');
  ASSERT_EQ(h.Open(other, "WALK.DAT"), 0);
  for (int bias : {0, 200}) {
    std::string record(kRecLen, '?'), key(255, ' ');
    int16_t op = static_cast<int16_t>(bias + op::kGetFirst);
    for (;;) {
      std::string expected;
      const int16_t status = h.Get(op, other, 1, "", expected, kRecLen);
      uint16_t length = kRecLen;
      uint32_t position = 77;
      ASSERT_EQ(h.engine.GetWithPosition(op, block, record.data(), length, key, 1, position),
                status);
      if (status != status::kOk) {
        EXPECT_EQ(position, 0u);
        break;
      }
      std::string address(4, '\0'), scratch(255, ' ');
      ASSERT_EQ(h.Call(op::kGetPosition, other, address, scratch, 1), 0);
      EXPECT_EQ(record, expected);
      EXPECT_EQ(position, Address(address));
      op = static_cast<int16_t>(bias + op::kGetNext);
    }
  }
  std::string record(3, '?'), key(255, ' ');
  uint16_t length = 3;
  uint32_t position = 77;
  EXPECT_EQ(h.engine.GetWithPosition(op::kGetFirst, block, record.data(), length, key, 1, position),
            status::kDataBufferTooShort);
  EXPECT_EQ(position, 0u);
}

}  // namespace
}  // namespace hv::engine::testing
