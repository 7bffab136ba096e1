// Null keys in genuine files: the key paths follow the file's own flags, so
// a key flagged null on all segments, on any segment, or both, leaves out
// the records the original record manager left out of it, in both formats,
// on key 0 and on a later key; stat answers with the file's own counts.
#include <gtest/gtest.h>

#include "genuine/genuine_file.h"
#include "testing/engine_test_support.h"
#include "testing/null_key_cases.h"
#include "testing/synthetic_genuine_file.h"

namespace hv::genuine {
namespace {

using engine::testing::Address;
using engine::testing::Harness;
using engine::testing::NameKey;
using hv::testing::kNullA;
using hv::testing::kNullB;
using hv::testing::kNullKeyRecordLength;
using hv::testing::kNullKeyRecords;
using hv::testing::NullKeyCase;
using hv::testing::NullKeyCases;
using hv::testing::NullKeyRecord;
using hv::testing::NullKeyRecordNumber;

constexpr int16_t kOpen = 0, kGetEqual = 5, kGetNext = 6, kGetPrevious = 7, kGetFirst = 12,
                  kGetLast = 13, kStat = 15;
constexpr int16_t kKeyNotFound = 4, kEndOfFile = 9;

// Keys 0 and 1 both have the case's definition; each segment stores the
// number of distinct values the original record manager counted.
SyntheticFile CaseFile(const NullKeyCase& c, Format format) {
  SyntheticFile spec;
  spec.format = format;
  spec.version = format == Format::kV6 ? 0x0600 : 0x0400;
  spec.pageSize = 512;
  spec.recordLength = kNullKeyRecordLength;
  for (int16_t k = 0; k < 2; ++k) {
    for (int s = 0; s < c.segments; ++s) {
      KeySegment seg;
      seg.key = k;
      seg.offset = static_cast<uint16_t>(2 * s);
      seg.length = 2;
      seg.flags = static_cast<uint16_t>(c.flags | kKeyDuplicates |
                                        (s + 1 < c.segments ? kKeySegmented : 0));
      seg.nullValue = s == 0 ? kNullA : kNullB;
      seg.distinctValues = c.distinct;
      spec.segments.push_back(seg);
    }
  }
  return spec;
}

struct GenuineNullKey : ::testing::Test {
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
  Harness h{WithGenuineFiles()};
  std::string block = std::string(128, '\0');
};

TEST_F(GenuineNullKey, EachRuleLeavesOutItsRecordsInBothFormats) {
  int file = 0;
  for (Format format : {Format::kV6, Format::kPre6}) {
    for (const NullKeyCase& c : NullKeyCases()) {
      SCOPED_TRACE(std::string(c.name) + (format == Format::kV6 ? ", 6.x" : ", 5.x"));
      const std::string path = h.Path("NULL" + std::to_string(file++) + ".DAT");
      WriteSyntheticFile(path, CaseFile(c, format), kNullKeyRecords,
                         [](size_t i, std::string& out) { out = NullKeyRecord(i); });
      std::string data(16, ' ');
      std::string name = NameKey(path);
      ASSERT_EQ(h.Call(kOpen, block, data, name, 0), 0);
      std::vector<int> reversed(c.kept.rbegin(), c.kept.rend());
      for (int16_t key = 0; key < 2; ++key) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Walk(key, false), c.kept);
        EXPECT_EQ(Walk(key, true), reversed);
        std::string record;
        const std::string nulls = c.segments == 1 ? "  " : std::string("  \0\0", 4);
        EXPECT_EQ(h.Get(kGetEqual, block, key, nulls, record, kNullKeyRecordLength), kKeyNotFound);
      }
      std::string stat(16 + 16 * 4, ' ');
      std::string key(64, ' ');
      ASSERT_EQ(h.Call(kStat, block, stat, key, 0), 0);
      EXPECT_EQ(Address(stat.substr(6, 4)), kNullKeyRecords);  // every record is in the file
      EXPECT_EQ(Address(stat.substr(16 + 6, 4)), c.distinct);
      EXPECT_EQ(Address(stat.substr(16 + 16 * c.segments + 6, 4)), c.distinct);
      ASSERT_EQ(h.Close(block), 0);
    }
  }
}

}  // namespace
}  // namespace hv::genuine
