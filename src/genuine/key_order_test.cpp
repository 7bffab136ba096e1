// The key order of a file sorted by several threads and by one against a
// plain sort of the same entries: keys that share their first
// eight bytes, keys shorter than eight bytes, keys of exactly sixteen, keys
// of 28 bytes whose first 24 are shared by thousands of records, and many
// duplicates, which must stay in address order.
#include "genuine/key_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "genuine/genuine_file.h"
#include "testing/fakes.h"
#include "testing/synthetic_genuine_file.h"

namespace hv::genuine {
namespace {

constexpr size_t kRecords = 70'000;

TEST(GenuineKeyOrder, ALargeFileSortsAsOneSortWould) {
  for (Format format : {Format::kPre6, Format::kV6}) {
    SCOPED_TRACE(static_cast<int>(format));
    SyntheticFile spec;
    spec.format = format;
    spec.pageSize = 4096;
    spec.recordLength = 40;
    KeySegment name, code, longHead, longTail, sixteen;
    name.length = 12;  // "PREFIXAB" then four bytes that decide, with duplicates
    name.flags = kKeyDuplicates;
    code.key = 1;
    code.offset = 12;
    code.length = 2;
    code.flags = kKeyDuplicates;
    // Key 2: bytes 0-7, then 16-35, of which 16-31 are the same everywhere:
    // two runs of 35,000 records share their first 24 key bytes.
    longHead.key = 2;
    longHead.length = 8;
    longHead.flags = kKeyDuplicates | kKeySegmented;
    longTail.key = 2;
    longTail.offset = 16;
    longTail.length = 20;
    longTail.flags = kKeyDuplicates;
    sixteen.key = 3;
    sixteen.length = 16;
    sixteen.flags = kKeyDuplicates;
    spec.segments = {name, code, longHead, longTail, sixteen};
    hv::testing::TempDir dir;
    const std::string path = dir.path() + "LARGE.DAT";
    WriteSyntheticFile(path, spec, kRecords, [](size_t i, std::string& r) {
      r.assign(40, ' ');
      r.replace(0, 8, i % 3 == 0 ? "PREFIXAA" : "PREFIXAB");
      const size_t v = (i * 7919) % 20'011;
      for (int b = 0; b < 4; ++b) r[8 + b] = static_cast<char>('0' + (v >> (4 * b)) % 16);
      r[12] = static_cast<char>('A' + i % 5);
      r[13] = static_cast<char>('a' + (i / 5) % 3);
      for (int b = 0; b < 2; ++b) r[14 + b] = static_cast<char>(i >> (8 * b));
      r.replace(16, 16, "SAMESIXTEENBYTES");
      const size_t w = (i * 31) % 97;
      r[32] = static_cast<char>('0' + w / 10);
      r[33] = static_cast<char>('0' + w % 10);
    });
    Reader reader;
    ASSERT_EQ(reader.Open(path), 0) << reader.message();
    const engine::FileLayout layout = EngineLayoutOf(reader.layout());
    for (size_t k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      std::vector<std::pair<std::string, uint32_t>> expected;
      std::string bytes;
      ASSERT_EQ(reader.Scan([&](uint32_t address, const uint8_t* record) {
        ASSERT_TRUE(
            engine::EncodeRecordKey(layout.keys[k], reinterpret_cast<const char*>(record), bytes));
        expected.emplace_back(bytes, address);
      }),
                0);
      std::sort(expected.begin(), expected.end());
      // Sorted by several threads (as a file of millions would be), and by one.
      for (size_t parallelFrom : {size_t{1} << 16, KeyOrder::kParallelFrom}) {
        SCOPED_TRACE(parallelFrom);
        KeyOrder order;
        ASSERT_EQ(order.Build(reader, layout.keys[k], parallelFrom), 0);
        ASSERT_EQ(order.size(), kRecords);
        size_t wrong = 0;
        for (size_t i = 0; i < kRecords; ++i)
          wrong += order.address(i) != expected[i].second ||
                   std::string(order.key(i), expected[i].first.size()) != expected[i].first;
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(order.Find(expected[12345].first, expected[12345].second), 12345u);
      }
    }
  }
}

}  // namespace
}  // namespace hv::genuine
