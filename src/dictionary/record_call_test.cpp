#include "dictionary/record_call.h"

#include <gtest/gtest.h>

#include "platform/little_endian.h"
#include "platform/record_codes.h"
#include "testing/data_test_run.h"

namespace hv {
namespace {

// Answers stat with a file of `records` records and the segment flags given
// (one 16-byte entry each, a continuing flag chaining them into one key);
// every other operation fails.
class StatAnswer : public RecordManager {
 public:
  int16_t Call(int16_t op, std::string& positionBlock, char* data, uint16_t& dataLength,
               std::string& key, int16_t keyNumber) override {
    (void)positionBlock;
    (void)key;
    (void)keyNumber;
    if (op != op::kStat) return 1;
    if (status != 0) return status;
    std::string answer(16 + 16 * segments.size(), '\0');
    WriteLE16(answer.data() + 4, keys);
    WriteLE32(answer.data() + 6, records);
    for (size_t s = 0; s < segments.size(); ++s)
      WriteLE16(answer.data() + 20 + 16 * s, segments[s]);
    if (dataLength < answer.size()) return status::kDataBufferTooShort;
    answer.copy(data, answer.size());
    dataLength = static_cast<uint16_t>(answer.size());
    return 0;
  }
  std::vector<uint16_t> segments;
  uint16_t keys = 0;
  uint32_t records = 7;
  int16_t status = 0;
};

TEST(KeyHoldsEveryRecord, OnlyAKeyWithoutANullSegmentHoldsEveryRecord) {
  constexpr uint16_t kNull = 0x0008, kChain = 0x0010, kAnyNull = 0x0200, kDup = 0x0001;
  struct Case {
    std::vector<uint16_t> segments;
    uint16_t keys;
    int16_t key;
    bool holds;
  };
  const Case cases[] = {
      {{0}, 1, 0, true},
      {{kDup}, 1, 0, true},  // duplicates leave nothing out
      {{kNull}, 1, 0, false},
      {{kAnyNull}, 1, 0, false},
      {{kNull | kAnyNull}, 1, 0, false},
      {{kChain, 0}, 1, 0, true},
      {{kChain, kNull}, 1, 0, false},  // a null flag on any segment of the key
      {{kNull, 0}, 2, 1, true},        // key 1 follows key 0's segment
      {{kChain | kNull, kNull, 0}, 2, 1, true},
      {{0, kChain, kAnyNull}, 2, 1, false},
      {{0}, 1, 1, false},  // no such key
      {{0}, 1, -1, false},
  };
  for (const Case& c : cases) {
    StatAnswer rm;
    rm.segments = c.segments;
    rm.keys = c.keys;
    testing::TestDataRun t{&rm};
    t.run.model.recordBuffers.at(1) = "kept";
    t.run.model.fileDefs.at(1).lastOperation = 6;
    int32_t records = -1;
    EXPECT_EQ(KeyHoldsEveryRecord(t.run, 1, c.key, records), c.holds)
        << "key " << c.key << " of " << c.segments.size() << " segments";
    if (c.key >= 0) {
      EXPECT_EQ(records, 7);
    }
    EXPECT_EQ(t.run.model.recordBuffers.at(1), "kept");
    EXPECT_EQ(t.run.model.fileDefs.at(1).lastOperation, 6);
    EXPECT_TRUE(t.Shown().empty());
  }
  // A stat that fails tells nothing, and shows nothing.
  StatAnswer rm;
  rm.segments = {0};
  rm.keys = 1;
  rm.status = 2;
  testing::TestDataRun t{&rm};
  int32_t records = -1;
  EXPECT_FALSE(KeyHoldsEveryRecord(t.run, 1, 0, records));
  EXPECT_TRUE(t.Shown().empty());
}

}  // namespace
}  // namespace hv
