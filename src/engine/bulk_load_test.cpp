// The bulk load gives the file that inserting the same records one by one
// gives (addresses, every key's order, the statistics), into empty files and
// files that already hold records; it refuses the record one by one would
// refuse first, and leaves the file as it was when it fails or is abandoned.
#include "engine/bulk_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <numeric>
#include <random>

#include "testing/engine_test_support.h"

namespace hv::engine {
namespace {

using testing::Harness;
using testing::Seg;

constexpr uint16_t kLength = 20;

// Key 0: bytes 1-6, left out when all zero; key 1: bytes 7-8, duplicates
// (unless unique1), left out when blank.
std::string Layout(bool unique1 = false) {
  return testing::Structure(
      kLength, 2,
      {Seg{1, 6, 0x0008}, Seg{7, 2, static_cast<uint16_t>(unique1 ? 0x0008 : 0x0009), 0, ' '}});
}

// Record n: a six-digit account (zero bytes for every 17th), a two-letter
// code (blank for every 5th) and filler.
std::string Record(int n) {
  std::string r(kLength, static_cast<char>('a' + n % 26));
  const std::string account = std::to_string(100000 + (n * 7919) % 900000);
  r.replace(0, 6, n % 17 == 0 ? std::string(6, '\0') : account);
  r[6] = n % 5 == 0 ? ' ' : static_cast<char>('A' + n % 7);
  r[7] = n % 5 == 0 ? ' ' : static_cast<char>('A' + n % 3);
  return r;
}

std::vector<int> Shuffled(int from, int count) {
  std::vector<int> v(static_cast<size_t>(count));
  std::iota(v.begin(), v.end(), from);
  std::shuffle(v.begin(), v.end(), std::mt19937(static_cast<unsigned>(from + count)));
  return v;
}

// Every key's walk (record and address per step) and the statistics.
std::string Picture(Harness& h, const std::string& name) {
  std::string block(128, ' ');
  EXPECT_EQ(h.Open(block, name), 0);
  std::string out;
  for (int16_t k = 0; k < 2; ++k) {
    std::string record;
    for (int16_t op = op::kGetFirst; h.Get(op, block, k, "", record, kLength) == 0;
         op = op::kGetNext) {
      std::string position(4, '\0'), key(255, ' ');
      EXPECT_EQ(h.Call(op::kGetPosition, block, position, key, k), 0);
      out += std::to_string(testing::Address(position)) + ":" + record + "\n";
    }
    out += "--\n";
  }
  std::string stat(16 + 16 * 2, '\0'), key(255, ' ');
  EXPECT_EQ(h.Call(op::kStat, block, stat, key, 0), 0);
  out += stat;
  h.Close(block);
  return out;
}

void InsertEach(Harness& h, const std::string& name, const std::vector<int>& numbers) {
  std::string block(128, ' ');
  ASSERT_EQ(h.Open(block, name), 0);
  std::string none, key(255, ' ');
  ASSERT_EQ(h.Call(op::kBegin, block, none, key, 0), 0);
  for (int n : numbers) ASSERT_EQ(h.Insert(block, Record(n)), 0) << n;
  ASSERT_EQ(h.Call(op::kEnd, block, none, key, 0), 0);
  h.Close(block);
}

TEST(BulkLoad, GivesTheFileThatInsertsOneByOneGive) {
  // Records already there: none, fewer than loaded (the address index is
  // rebuilt), more than loaded (its entries go in one by one).
  for (int existing : {0, 40, 700}) {
    SCOPED_TRACE(existing);
    Harness h;
    ASSERT_EQ(h.Create("ONE.DAT", Layout()), 0);
    ASSERT_EQ(h.Create("BULK.DAT", Layout()), 0);
    const std::vector<int> before = Shuffled(0, existing), added = Shuffled(existing, 300);
    InsertEach(h, "ONE.DAT", before);
    InsertEach(h, "BULK.DAT", before);
    InsertEach(h, "ONE.DAT", added);
    BulkLoad load;
    ASSERT_EQ(load.Begin(h.Path("BULK.DAT")), 0);
    for (int n : added) ASSERT_EQ(load.Add(Record(n).data(), kLength, n), 0);
    EXPECT_EQ(load.added(), added.size());
    ASSERT_EQ(load.Finish(), 0);
    const std::string expected = Picture(h, "ONE.DAT");
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'),
              2 * (existing + 300) + 2 - (existing + 300 + 16) / 17 - (existing + 300 + 4) / 5);
    EXPECT_EQ(Picture(h, "BULK.DAT"), expected);
  }
}

TEST(BulkLoad, RefusesTheFirstRecordOneByOneWouldRefuse) {
  struct Case {
    const char* what;
    bool unique1;
    std::function<void(std::vector<std::string>&)> change;
    int64_t refused;  // the tag (index) of the record refused
  };
  const Case cases[] = {
      {"key 0 repeats a loaded record", false, [](auto& r) { r[40].replace(0, 6, r[12], 0, 6); },
       40},
      {"key 0 repeats a record in the file", false,
       [](auto& r) { r[33].replace(0, 6, Record(1000), 0, 6); }, 33},
      {"the earlier of two keys' repeats", true,
       [](auto& r) {
         r[30].replace(0, 6, r[3], 0, 6);
         r[21].replace(6, 2, "QQ");
         r[25].replace(6, 2, "QQ");
       },
       25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    ASSERT_EQ(h.Create("F.DAT", Layout(c.unique1)), 0);
    std::vector<int> existing = {1000, 1003};
    if (c.unique1) existing = {1000};
    InsertEach(h, "F.DAT", existing);
    const std::string before = Picture(h, "F.DAT");
    std::vector<std::string> records;
    for (int n = 1; n <= 60; ++n) {
      records.push_back(Record(n));
      if (c.unique1) records.back().replace(6, 2, std::to_string(10 + n));
    }
    c.change(records);
    BulkLoad load;
    ASSERT_EQ(load.Begin(h.Path("F.DAT")), 0);
    for (size_t i = 0; i < records.size(); ++i)
      ASSERT_EQ(load.Add(records[i].data(), kLength, static_cast<int64_t>(i)), 0);
    EXPECT_EQ(load.Finish(), status::kDuplicateKey);
    EXPECT_EQ(load.refusedTag(), c.refused);
    EXPECT_EQ(Picture(h, "F.DAT"), before);
  }
}

TEST(BulkLoad, AnUnfinishedLoadLeavesTheFileAsItWas) {
  Harness h;
  ASSERT_EQ(h.Create("F.DAT", Layout()), 0);
  InsertEach(h, "F.DAT", {1, 2, 3});
  const std::string before = Picture(h, "F.DAT");
  {
    BulkLoad load;
    ASSERT_EQ(load.Begin(h.Path("F.DAT")), 0);
    for (int n = 10; n < 50; ++n) ASSERT_EQ(load.Add(Record(n).data(), kLength, n), 0);
    EXPECT_EQ(load.Add(Record(60).data(), kLength - 1, 60), status::kDataBufferTooShort);
  }
  EXPECT_EQ(Picture(h, "F.DAT"), before);
  // And a file that is not one of the engine's is not touched.
  std::ofstream(h.Path("TEXT.DAT")) << "not a data file\n";
  BulkLoad other;
  EXPECT_EQ(other.Begin(h.Path("TEXT.DAT")), status::kNotDataFile);
}

}  // namespace
}  // namespace hv::engine
