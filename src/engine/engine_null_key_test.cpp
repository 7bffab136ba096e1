// Null keys in the engine's own files: a key flagged null on all segments,
// on any segment, or both, leaves out exactly the records its rule names,
// on key 0 (where the record itself is kept) and on a later key alike, and
// stat counts only the key values the key holds.
#include <gtest/gtest.h>

#include "testing/engine_test_support.h"
#include "testing/null_key_cases.h"

namespace hv::engine::testing {
namespace {

using hv::testing::kNullA;
using hv::testing::kNullB;
using hv::testing::kNullKeyDuplicates;
using hv::testing::kNullKeyRecordLength;
using hv::testing::kNullKeyRecords;
using hv::testing::kNullKeySegmented;
using hv::testing::NullKeyCase;
using hv::testing::NullKeyCases;
using hv::testing::NullKeyRecord;
using hv::testing::NullKeyRecordNumber;

constexpr int16_t kGetEqual = 5, kGetNext = 6, kGetPrevious = 7, kGetFirst = 12, kGetLast = 13,
                  kStat = 15;
constexpr int16_t kKeyNotFound = 4, kEndOfFile = 9;

// Keys 0 and 1 both have the case's definition.
std::string CaseStructure(const NullKeyCase& c) {
  std::vector<Seg> segs;
  for (int k = 0; k < 2; ++k) {
    const uint16_t flags = static_cast<uint16_t>(c.flags | kNullKeyDuplicates);
    if (c.segments == 1) {
      segs.push_back({1, 2, flags, 0, kNullA});
    } else {
      segs.push_back({1, 2, static_cast<uint16_t>(flags | kNullKeySegmented), 0, kNullA});
      segs.push_back({3, 2, flags, 0, kNullB});
    }
  }
  return Structure(kNullKeyRecordLength, 2, segs);
}

uint32_t Long(const std::string& s, size_t at) { return Address(s.substr(at, 4)); }

struct EngineNullKey : ::testing::Test {
  std::vector<int> Walk(int16_t key, bool backward) {
    std::vector<int> numbers;
    std::string record;
    int16_t status =
        h.Get(backward ? kGetLast : kGetFirst, block, key, "", record, kNullKeyRecordLength);
    while (status == 0) {
      numbers.push_back(NullKeyRecordNumber(record));
      status =
          h.Get(backward ? kGetPrevious : kGetNext, block, key, "", record, kNullKeyRecordLength);
    }
    EXPECT_EQ(status, kEndOfFile);
    return numbers;
  }
  Harness h;
  std::string block = std::string(128, ' ');
};

TEST_F(EngineNullKey, EachRuleLeavesOutItsRecordsAndStatCountsWhatIsKept) {
  int file = 0;
  for (const NullKeyCase& c : NullKeyCases()) {
    SCOPED_TRACE(c.name);
    const std::string name = "NULL" + std::to_string(file++) + ".DAT";
    ASSERT_EQ(h.Create(name, CaseStructure(c)), 0);
    ASSERT_EQ(h.Open(block, name), 0);
    for (size_t i = 0; i < kNullKeyRecords; ++i) ASSERT_EQ(h.Insert(block, NullKeyRecord(i)), 0);
    std::vector<int> reversed(c.kept.rbegin(), c.kept.rend());
    for (int16_t key = 0; key < 2; ++key) {
      SCOPED_TRACE(key);
      EXPECT_EQ(Walk(key, false), c.kept);
      EXPECT_EQ(Walk(key, true), reversed);
      // A wholly null key value is not in the key to be found.
      std::string record;
      const std::string nulls = c.segments == 1 ? "  " : std::string("  \0\0", 4);
      EXPECT_EQ(h.Get(kGetEqual, block, key, nulls, record, kNullKeyRecordLength), kKeyNotFound);
    }
    std::string stat(16 + 16 * 4, ' ');
    std::string key(64, ' ');
    ASSERT_EQ(h.Call(kStat, block, stat, key, 0), 0);
    EXPECT_EQ(Long(stat, 6), kNullKeyRecords);  // every record is in the file
    for (int s = 0; s < 2 * c.segments; ++s)
      EXPECT_EQ(Long(stat, 16 + 16 * s + 6), c.distinct) << "segment entry " << s;
    ASSERT_EQ(h.Close(block), 0);
  }
}

}  // namespace
}  // namespace hv::engine::testing
