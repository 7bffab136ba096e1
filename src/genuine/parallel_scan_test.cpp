// The scan and the key order built by several threads, each its own range of
// pages, against one thread and against a plain sort: files with
// duplicates, deleted records, null keys, long keys, one key for all and
// few records; a file cut short, one with a record more than its count
// and one with a damaged page, on one thread and on several.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "genuine/genuine_file.h"
#include "genuine/key_order.h"
#include "genuine/reader.h"
#include "platform/record_codes.h"
#include "testing/fakes.h"
#include "testing/genuine_fixtures.h"
#include "testing/synthetic_genuine_file.h"

namespace hv::genuine {
namespace {

constexpr uint16_t kLength = 40;
// Several threads where the machine has them, and one.
constexpr size_t kSeveral = 1, kOne = ~size_t{0};

KeySegment Segment(uint16_t offset, uint16_t length, uint16_t flags) {
  KeySegment s;
  s.offset = offset;
  s.length = length;
  s.flags = flags;
  return s;
}

struct Case {
  const char* name;
  Format format;
  size_t records;
  std::vector<KeySegment> key;  // key 0
  std::set<size_t> deleted;
};

// Record i: bytes 0-3 a number with many duplicates, 4-23 the same
// everywhere, 24-31 a number with few, 32-33 blank for every third record.
void Record(size_t i, std::string& r) {
  r.assign(kLength, 'x');
  const size_t dup = (i * 7919) % 37, few = (i * 104729) % 4001;
  for (int b = 0; b < 4; ++b) r[b] = static_cast<char>('0' + (dup >> (2 * b)) % 4);
  r.replace(4, 20, "TWENTYSHAREDBYTES...");
  for (int b = 0; b < 8; ++b) r[24 + b] = static_cast<char>('a' + (few >> (2 * b)) % 4);
  if (i % 3 == 0) r.replace(32, 2, "  ");
}

std::set<size_t> EveryNth(size_t n, size_t count) {
  std::set<size_t> out;
  for (size_t i = 0; i < count; i += n) out.insert(i);
  return out;
}

std::set<size_t> FirstOf(size_t n) {
  std::set<size_t> out;
  for (size_t i = 0; i < n; ++i) out.insert(i);
  return out;
}

std::vector<Case> Cases() {
  const uint16_t dup = kKeyDuplicates;
  KeySegment null = Segment(32, 2, dup | kKeyNull);
  null.nullValue = ' ';
  return {
      {"DuplicatesAndDeleted5", Format::kPre6, 6000, {Segment(0, 4, dup)}, EveryNth(7, 6000)},
      {"DuplicatesAndFreed6", Format::kV6, 6000, {Segment(0, 4, dup)}, EveryNth(7, 6000)},
      {"NullKeys", Format::kV6, 6000, {null}, {}},
      {"LongKeys",
       Format::kPre6,
       6000,
       {Segment(0, 4, dup | kKeySegmented), Segment(4, 20, dup | kKeySegmented),
        Segment(24, 8, dup)},
       {}},
      {"OneKeyForAll", Format::kV6, 3000, {Segment(4, 12, dup)}, {}},
      {"FewRecords", Format::kPre6, 100, {Segment(24, 8, dup)}, {}},
      // The first three quarters deleted: the first parts hold no record.
      {"LastPartOnly", Format::kPre6, 6000, {Segment(0, 4, dup)}, FirstOf(4500)},
  };
}

std::string WriteCase(const Case& c, const hv::testing::TempDir& dir) {
  SyntheticFile spec;
  spec.format = c.format;
  spec.pageSize = 512;
  spec.recordLength = kLength;
  spec.segments = c.key;
  const std::string path = dir.path() + c.name + ".DAT";
  WriteSyntheticFile(path, spec, c.records, Record, c.deleted);
  return path;
}

using Scanned = std::vector<std::pair<uint32_t, std::string>>;

Scanned ScanOf(Reader& reader, unsigned parts, int16_t& status) {
  const std::vector<uint32_t> bounds = reader.SplitPages(parts);
  std::vector<Scanned> each(bounds.size() - 1);
  status = reader.ScanParts(bounds, [&](unsigned part, uint32_t address, const uint8_t* record) {
    each[part].emplace_back(address, std::string(reinterpret_cast<const char*>(record), kLength));
  });
  Scanned all;
  for (const Scanned& s : each) all.insert(all.end(), s.begin(), s.end());
  return all;
}

TEST(GenuineParallelScan, EveryPartingScansAsOneScan) {
  hv::testing::TempDir dir;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Reader reader;
    ASSERT_EQ(reader.Open(WriteCase(c, dir)), 0) << reader.message();
    int16_t status = -1;
    const Scanned one = ScanOf(reader, 1, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(one.size(), c.records - c.deleted.size());
    for (unsigned parts = 2; parts <= 5; ++parts) {
      SCOPED_TRACE(parts);
      const std::vector<uint32_t> bounds = reader.SplitPages(parts);
      ASSERT_EQ(bounds.size(), parts + 1u);
      EXPECT_TRUE(std::is_sorted(bounds.begin(), bounds.end()));
      EXPECT_LT(bounds[1], bounds[parts]);  // not all in the first part
      EXPECT_EQ(ScanOf(reader, parts, status), one);
      EXPECT_EQ(status, 0);
    }
  }
}

TEST(GenuineParallelScan, TheKeyOrderOfSeveralThreadsIsTheOrderOfOne) {
  hv::testing::TempDir dir;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Reader reader;
    ASSERT_EQ(reader.Open(WriteCase(c, dir)), 0) << reader.message();
    const engine::KeyDef key = EngineLayoutOf(reader.layout()).keys[0];
    // The records the key holds, sorted by key bytes and then by address.
    std::vector<std::pair<std::string, uint32_t>> expected;
    std::string bytes;
    ASSERT_EQ(reader.Scan([&](uint32_t address, const uint8_t* record) {
      if (engine::EncodeRecordKey(key, reinterpret_cast<const char*>(record), bytes))
        expected.emplace_back(bytes, address);
    }),
              0);
    std::sort(expected.begin(), expected.end());
    if (std::string(c.name) == "NullKeys") {
      EXPECT_EQ(expected.size(), c.records * 2 / 3);  // every third one left out
    }
    for (size_t parallelFrom : {kSeveral, kOne}) {
      SCOPED_TRACE(parallelFrom);
      KeyOrder order;
      ASSERT_EQ(order.Build(reader, key, parallelFrom), 0);
      ASSERT_EQ(order.size(), expected.size());
      size_t wrong = 0;
      for (size_t i = 0; i < expected.size(); ++i)
        wrong += order.address(i) != expected[i].second ||
                 std::string(order.key(i), key.length) != expected[i].first;
      EXPECT_EQ(wrong, 0u);
    }
  }
}

// A 5.x file of 512-byte pages (all its data pages after the first) that
// the test holds open for writing, so that the reader holds no lease and a
// change goes through at once.
struct HeldFile {
  hv::testing::TempDir dir;
  std::string path;
  int writer = -1;
  explicit HeldFile(size_t records) {
    const Case c{"HELD", Format::kPre6, records, {Segment(0, 4, kKeyDuplicates)}, {}};
    path = WriteCase(c, dir);
    writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  }
  ~HeldFile() {
    if (writer >= 0) ::close(writer);
  }
};

TEST(GenuineParallelScan, AFileCutShortBeforeTheBuildGivesDamage) {
  for (size_t parallelFrom : {kSeveral, kOne}) {
    SCOPED_TRACE(parallelFrom);
    HeldFile held(6000);
    ASSERT_GE(held.writer, 0);
    Reader reader;
    ASSERT_EQ(reader.Open(held.path), 0) << reader.message();
    ASSERT_TRUE(reader.mapped());
    ASSERT_FALSE(reader.leased());
    const engine::KeyDef key = EngineLayoutOf(reader.layout()).keys[0];
    // Cut in the third quarter: the pages past the cut fault in the mapping.
    const off_t size = ::lseek(held.writer, 0, SEEK_END);
    ASSERT_EQ(::ftruncate(held.writer, size / 8 * 5 / 512 * 512), 0);
    KeyOrder order;
    EXPECT_EQ(order.Build(reader, key, parallelFrom), status::kIoError);
    EXPECT_EQ(reader.message().rfind("damaged genuine file: cannot read data page ", 0), 0u)
        << reader.message();
    EXPECT_FALSE(reader.mapped());
    // Read with pread from then on, which finds the same.
    EXPECT_EQ(order.Build(reader, key, parallelFrom), status::kIoError);
    EXPECT_EQ(reader.message().rfind("damaged genuine file: cannot read data page ", 0), 0u)
        << reader.message();
  }
}

TEST(GenuineParallelScan, ARecordMoreThanTheOpenCountedFailsTheBuild) {
  for (size_t parallelFrom : {kSeveral, kOne}) {
    SCOPED_TRACE(parallelFrom);
    HeldFile held(6001);
    ASSERT_GE(held.writer, 0);
    Reader reader;
    ASSERT_EQ(reader.Open(held.path), 0) << reader.message();
    const engine::KeyDef key = EngineLayoutOf(reader.layout()).keys[0];
    uint32_t last = 0;
    ASSERT_EQ(reader.Scan([&](uint32_t address, const uint8_t*) { last = address; }), 0);
    // A record written into the never used slot after the last one.
    const uint32_t next = last + reader.layout().physicalLength;
    ASSERT_LE(next % 512 + reader.layout().physicalLength, 512u);
    const std::string record(reader.layout().physicalLength, '7');
    ASSERT_EQ(::pwrite(held.writer, record.data(), record.size(), next),
              static_cast<ssize_t>(record.size()));
    KeyOrder order;
    EXPECT_EQ(order.Build(reader, key, parallelFrom), status::kIoError);
  }
}

TEST(GenuineParallelScan, TheOpenCountsALargeFileOnSeveralThreads) {
  // 30,000 records of 40 bytes, over 2,500 data pages: counted in parts.
  HeldFile held(30'000);
  ASSERT_GE(held.writer, 0);
  {
    Reader reader;
    ASSERT_EQ(reader.Open(held.path), 0) << reader.message();
    EXPECT_EQ(reader.layout().recordCount, 30'000u);
  }
  // The page numbers of two data pages damaged, one in each half: the open
  // names the first.
  for (uint32_t page : {700u, 2400u}) {
    const char bad[4] = {'\x7F', '\x7F', '\x7F', '\x7F'};
    ASSERT_EQ(::pwrite(held.writer, bad, 4, off_t{page} * 512), 4);
  }
  Reader damaged;
  EXPECT_EQ(damaged.Open(held.path), status::kIoError);
  EXPECT_EQ(damaged.message(),
            "damaged genuine file: data page 700 does not carry its page number");
}

TEST(GenuineParallelScan, EveryFixtureScansAlikeInParts) {
  for (const char* name : {"MBBSEMU.DAT", "VARIABLE.DAT", "MBMGEPLT.DAT", "GALTELA.DAT",
                           "WGSMENU2.DAT", "WCCACMS2.DAT", "MULTIACS.DAT"}) {
    SCOPED_TRACE(name);
    HV_GENUINE_FIXTURE(path, name);
    Reader reader;
    ASSERT_EQ(reader.Open(path), 0) << reader.message();
    std::vector<uint32_t> one;
    ASSERT_EQ(reader.Scan([&](uint32_t address, const uint8_t*) { one.push_back(address); }), 0);
    for (unsigned parts = 2; parts <= 4; ++parts) {
      const std::vector<uint32_t> bounds = reader.SplitPages(parts);
      std::vector<std::vector<uint32_t>> each(parts);
      ASSERT_EQ(reader.ScanParts(bounds, [&](unsigned part, uint32_t address,
                                             const uint8_t*) { each[part].push_back(address); }),
                0);
      std::vector<uint32_t> all;
      for (const auto& e : each) all.insert(all.end(), e.begin(), e.end());
      EXPECT_EQ(all, one) << parts;
    }
  }
}

}  // namespace
}  // namespace hv::genuine
