// hvtool salvage on a damage corpus made here from every genuine fixture:
// pages overwritten (an early, a middle and the last data page, ten random
// pages), a tail cut off, control records zeroed, the page tables damaged,
// a variable page destroyed. For each: every record of the new file is a
// record of the original (or, where the report names its variable part
// broken, that record's fixed part), every record on an untouched page is
// there, the report's counts are those counted here, and the damaged file
// is unchanged.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>

#include "apps/hvtool/data/salvage.h"
#include "apps/hvtool/data/salvage_test_support.h"
#include "engine/sqlite_util.h"
#include "genuine/bytes.h"
#include "genuine/genuine_file.h"
#include "genuine/reader.h"
#include "genuine/salvage_reader.h"
#include "testing/fakes.h"
#include "testing/genuine_fixtures.h"
#include "testing/synthetic_genuine_file.h"

namespace hv::tool {
namespace {

using salvage_testing::Count;
using salvage_testing::NewRecords;
using salvage_testing::Slurp;

// The undamaged fixture: its records (whole) by slot offset, and its pages.
struct Original {
  std::string bytes;
  uint32_t pageSize = 0;
  bool v6 = false;
  std::map<uint64_t, std::string> records;  // slot offset -> whole record
  std::vector<uint32_t> dataPages;
  engine::FileLayout layout;
  bool variable = false;
  uint32_t pointerOffset = 0;  // of the variable-part pointer in a slot
};

Original ReadOriginal(const std::string& path) {
  Original o;
  o.bytes = Slurp(path);
  genuine::Reader r;
  EXPECT_EQ(r.Open(path), 0) << r.message();
  o.pageSize = r.layout().pageSize;
  o.v6 = r.layout().format == genuine::Format::kV6;
  o.layout = genuine::EngineLayoutOf(r.layout());
  o.variable = r.layout().variable;
  o.pointerOffset = r.layout().VariablePointerOffset();
  std::vector<uint32_t> addresses;
  r.Scan([&](uint32_t a, const uint8_t*) { addresses.push_back(a); });
  for (uint32_t a : addresses) {
    std::string whole;
    EXPECT_EQ(r.ReadWhole(a, whole), 0);
    o.records[a] = whole;
  }
  genuine::SalvageReader s;
  EXPECT_EQ(s.Open(path, {}), 0) << s.message();
  o.dataPages = s.DataPages();
  return o;
}

struct Damage {
  std::string name;
  std::set<uint32_t> pages;  // pages destroyed (or cut off)
  size_t cutTo = 0;          // the file cut to this size, 0 not cut
  bool withDefinition = false;
  bool readable = true;       // the salvage reads records at all
  bool breaksChains = false;  // a variable page destroyed
};

// The pages a salvage must name as skipped: the data pages destroyed or
// cut off (5.x: every page destroyed or cut off, as each carries its number).
long long SkippedPages(const Original& o, const Damage& d) {
  const std::set<uint32_t> data(o.dataPages.begin(), o.dataPages.end());
  long long n = 0;
  for (uint32_t p : d.pages) n += !o.v6 || data.count(p) > 0 ? 1 : 0;
  if (d.cutTo > 0) {
    const auto kept = static_cast<uint32_t>(d.cutTo / o.pageSize);
    const auto pages = static_cast<uint32_t>(o.bytes.size() / o.pageSize);
    for (uint32_t p = kept; p < pages; ++p) n += !o.v6 || data.count(p) > 0 ? 1 : 0;
  }
  return n;
}

struct Outcome {
  SalvageResult result;
  std::vector<std::string> records;
};

Outcome Salvage(const testing::TempDir& dir, const std::string& damagedPath, const Original& o,
                const Damage& d) {
  const std::string before = Slurp(damagedPath);
  SalvageRequest request;
  request.source = damagedPath;
  request.destination = dir.path() + d.name + ".NEW";
  request.definition = d.withDefinition ? &o.layout : nullptr;
  Outcome out;
  out.result = SalvageFile(request);
  EXPECT_EQ(Slurp(damagedPath), before) << d.name << ": the damaged file changed";
  if (out.result.exitStatus != 2) out.records = NewRecords(request.destination);
  if (out.result.exitStatus == 2)
    EXPECT_FALSE(std::filesystem::exists(request.destination + ".salvage.txt"));
  else
    EXPECT_EQ(Slurp(request.destination + ".salvage.txt"), out.result.report);
  return out;
}

// The checks every damage gets.
void Check(const Original& o, const Damage& d, const Outcome& out) {
  SCOPED_TRACE(d.name + "\n" + out.result.report);
  if (!d.readable) {
    EXPECT_EQ(out.result.exitStatus, 2);
    return;
  }
  ASSERT_NE(out.result.exitStatus, 2);
  const uint32_t fixed = o.layout.recordLength;
  std::multiset<std::string> whole, fixedParts;
  for (const auto& [offset, record] : o.records) {
    whole.insert(record);
    fixedParts.insert(record.substr(0, fixed));
  }
  // No invented record.
  size_t cut = 0;
  std::multiset<std::string> got(out.records.begin(), out.records.end());
  for (const std::string& r : out.records) {
    if (whole.count(r) > 0) continue;
    EXPECT_TRUE(r.size() == fixed && fixedParts.count(r) > 0) << "a record not in the original";
    ++cut;
  }
  // Nothing readable lost.
  size_t untouched = 0;
  for (const auto& [offset, record] : o.records) {
    const auto page = static_cast<uint32_t>(offset / o.pageSize);
    const bool lost = d.pages.count(page) > 0 || (d.cutTo > 0 && offset + o.pageSize > d.cutTo);
    if (lost) continue;
    ++untouched;
    EXPECT_TRUE(got.count(record) > 0 || got.count(record.substr(0, fixed)) > 0)
        << "record at " << offset << " lost";
  }
  const std::string& report = out.result.report;
  EXPECT_EQ(Count(report, "records recovered"), static_cast<long long>(out.records.size()));
  EXPECT_EQ(Count(report, "records with a broken variable part"), static_cast<long long>(cut));
  EXPECT_EQ(Count(report, "records in doubt"), 0);
  EXPECT_EQ(Count(report, "pages skipped"), SkippedPages(o, d));
  if (d.breaksChains) {
    EXPECT_GT(cut, 0u);
  }
  EXPECT_GE(out.records.size(), untouched);
  const bool intact = out.records.size() == o.records.size() && cut == 0;
  if (Count(report, "records the file claims") >= 0) {
    EXPECT_EQ(Count(report, "records lost"),
              static_cast<long long>(o.records.size() - out.records.size()));
  }
  if (!intact) {
    EXPECT_EQ(out.result.exitStatus, 1);
  }
}

class SalvageCorpus : public ::testing::TestWithParam<const char*> {};

// Overwrites page p of bytes with fill (0x100: random bytes).
void Overwrite(std::string& bytes, uint32_t pageSize, uint32_t p, int fill, std::mt19937& random) {
  for (size_t i = 0; i < pageSize && size_t{p} * pageSize + i < bytes.size(); ++i)
    bytes[size_t{p} * pageSize + i] =
        static_cast<char>(fill == 0x100 ? static_cast<int>(random() & 0xFF) : fill);
}

std::vector<Damage> DamagesOf(const Original& o) {
  std::vector<Damage> out;
  const std::vector<uint32_t>& data = o.dataPages;
  if (!data.empty()) {
    out.push_back({"early", {data.front()}});
    out.push_back({"middle", {data[data.size() / 2]}});
    out.push_back({"last", {data.back()}});
  }
  const auto pages = static_cast<uint32_t>(o.bytes.size() / o.pageSize);
  std::mt19937 random(27);
  const uint32_t first = o.v6 ? 4 : 1;  // not the control records or the first tables
  // Ten pages may take a collating sequence: the definition gives the keys.
  Damage ten{"random", {}, 0, true};
  while (pages > first + 10 && ten.pages.size() < 10)
    ten.pages.insert(first + static_cast<uint32_t>(random() % (pages - first)));
  if (!ten.pages.empty()) out.push_back(ten);
  if (o.variable) {
    // The variable page of the longest record (6.x: every page with its
    // logical number): records whose parts lie there keep their fixed parts.
    Damage chain{"chain", {}, 0, false, true, true};
    uint64_t longest = 0;
    for (const auto& [offset, record] : o.records)
      if (record.size() > o.records.at(longest == 0 ? offset : longest).size()) longest = offset;
    const auto* slot = reinterpret_cast<const uint8_t*>(o.bytes.data()) + longest;
    const uint32_t target = genuine::PageNumber24(slot + o.pointerOffset);
    for (uint32_t p = first; p < pages; ++p) {
      const auto* h = reinterpret_cast<const uint8_t*>(o.bytes.data()) + size_t{p} * o.pageSize;
      if (o.v6 ? h[1] == 'V' && genuine::HeaderPageNumber(h) == target : p == target)
        chain.pages.insert(p);
    }
    if (longest > 0 && !chain.pages.empty()) out.push_back(chain);
  }
  Damage tail{"tail", {}};
  tail.cutTo = o.bytes.size() - o.pageSize - o.pageSize / 2;
  out.push_back(tail);
  return out;
}

TEST_P(SalvageCorpus, EveryIntactRecordOutOfEachDamage) {
  HV_GENUINE_FIXTURE(path, GetParam());
  const Original o = ReadOriginal(path);
  testing::TempDir dir;
  std::mt19937 random(7);
  int fill = 0xFF;
  for (const Damage& d : DamagesOf(o)) {
    std::string bytes = o.bytes;
    for (uint32_t p : d.pages) {
      Overwrite(bytes, o.pageSize, p, d.name == "random" ? 0x100 : fill, random);
      fill = fill == 0xFF ? 0 : 0xFF;
    }
    if (d.cutTo > 0) bytes.resize(d.cutTo);
    const std::string damaged = dir.Write(d.name + ".DAT", bytes);
    Check(o, d, Salvage(dir, damaged, o, d));
  }
}

TEST_P(SalvageCorpus, ControlRecordsAndPageTablesDamaged) {
  HV_GENUINE_FIXTURE(path, GetParam());
  const Original o = ReadOriginal(path);
  testing::TempDir dir;
  std::mt19937 random(7);
  // The first copy zeroed: a 6.x file reads the second; a 5.x file (one
  // copy) and MULTIACS (its second copy is zeros) cannot be read without
  // the definition.
  std::string first = o.bytes;
  Overwrite(first, o.pageSize, 0, 0, random);
  genuine::Layout second;
  std::string why;
  const bool secondSound =
      o.v6 &&
      genuine::ParseControlRecord(reinterpret_cast<const uint8_t*>(o.bytes.data()) + o.pageSize,
                                  o.pageSize, genuine::Format::kV6, second, why) == 0;
  Damage d{"first", {}, 0, false, secondSound};
  Outcome out = Salvage(dir, dir.Write("first.DAT", first), o, d);
  Check(o, d, out);
  if (secondSound) {
    EXPECT_EQ(out.result.exitStatus, 0) << out.result.report;
  }
  // Both copies zeroed, the definition given: every record, the count unknown.
  std::string both = first;
  if (o.v6) Overwrite(both, o.pageSize, 1, 0, random);
  d = {"both", {}, 0, true, true};
  out = Salvage(dir, dir.Write("both.DAT", both), o, d);
  Check(o, d, out);
  EXPECT_EQ(out.records.size(), o.records.size());
  EXPECT_EQ(out.result.exitStatus, 1) << "the count cannot be checked";
  if (!o.v6) return;
  // The page tables damaged: the pages found by their headers.
  std::string tables = o.bytes;
  Overwrite(tables, o.pageSize, 2, 0xFF, random);
  Overwrite(tables, o.pageSize, 3, 0, random);
  d = {"tables", {}, 0, false, true};
  out = Salvage(dir, dir.Write("tables.DAT", tables), o, d);
  Check(o, d, out);
  EXPECT_EQ(out.records.size(), o.records.size());
  EXPECT_EQ(out.result.exitStatus, 0) << out.result.report;
}

TEST(Salvage, AccountsWithOneDataPageDestroyedKeepEveryOtherCrc) {
  HV_GENUINE_FIXTURE(path, "WCCACMS2.DAT");
  HV_GENUINE_FIXTURE(crcPath, "WCCACMS2.crc");
  const Original o = ReadOriginal(path);
  testing::TempDir dir;
  std::mt19937 random(1);
  std::string bytes = o.bytes;
  const uint32_t page = o.dataPages[o.dataPages.size() / 3];
  Overwrite(bytes, o.pageSize, page, 0, random);
  size_t onPage = 0;
  for (const auto& [offset, record] : o.records) onPage += offset / o.pageSize == page ? 1 : 0;
  const Damage d{"accounts", {page}};
  const Outcome out = Salvage(dir, dir.Write("WCCACMS2.DAT", bytes), o, d);
  ASSERT_EQ(out.result.exitStatus, 1) << out.result.report;
  std::map<unsigned, uint32_t> crcs;
  std::ifstream in(crcPath);
  unsigned key = 0;
  std::string crc;
  while (in >> key >> crc) crcs[key] = static_cast<uint32_t>(std::stoul(crc, nullptr, 16));
  ASSERT_EQ(crcs.size(), 7639u);
  ASSERT_GT(onPage, 0u);
  EXPECT_EQ(out.records.size(), 7639u - onPage);
  unsigned previous = 0;
  for (const std::string& r : out.records) {
    const unsigned k = ReadLE16(reinterpret_cast<const uint8_t*>(r.data()));
    EXPECT_GT(k, previous) << "key 0 order";
    previous = k;
    ASSERT_EQ(crcs.count(k), 1u);
    EXPECT_EQ(genuine::fixtures::Crc32Mpeg2(r), crcs[k]) << "key " << k;
  }
}

// A file whose unique key 0 repeats (as a page read twice would make it):
// the first record of each value goes into the new file, the others into
// NEW.duplicates, named in the report; nothing else is left beside them.
TEST(Salvage, RecordsRepeatingAUniqueKeyAreSetApartAndNamed) {
  for (const genuine::Format format : {genuine::Format::kPre6, genuine::Format::kV6}) {
    testing::TempDir dir;
    genuine::SyntheticFile spec;
    spec.format = format;
    spec.pageSize = 512;
    spec.recordLength = 16;
    genuine::KeySegment key0;
    key0.offset = 0;
    key0.length = 4;
    key0.flags = genuine::kKeyBinary;
    spec.segments = {key0};
    auto record = [](size_t i, std::string& out) {
      out.assign(16, static_cast<char>('a' + i % 26));
      const size_t value = i / 3 == 5 ? 5 : i;  // records 15, 16, 17 share key 5 with record 5
      for (int b = 0; b < 4; ++b) out[b] = static_cast<char>(value >> (8 * (3 - b)));
    };
    const std::string path = dir.path() + "REPEATS.DAT";
    genuine::WriteSyntheticFile(path, spec, 40, record);
    SalvageRequest request{path, dir.path() + "NEW.DAT", nullptr, false};
    const SalvageResult result = SalvageFile(request);
    SCOPED_TRACE(result.report);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(Count(result.report, "records recovered"), 37);
    EXPECT_EQ(Count(result.report, "records set apart"), 3);
    EXPECT_EQ(Count(result.report, "records lost"), 0);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"NEW.DAT", "NEW.DAT.duplicates",
                                               "NEW.DAT.salvage.txt", "REPEATS.DAT"}));
    const std::vector<std::string> kept = NewRecords(request.destination);
    ASSERT_EQ(kept.size(), 37u);
    std::string first, hex;
    record(5, first);
    EXPECT_EQ(kept[5], first) << "the first record of key 5 stays";
    for (size_t i : {15u, 16u, 17u}) {
      std::string r;
      record(i, r);
      for (unsigned char c : r) {
        static const char kDigits[] = "0123456789ABCDEF";
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
      }
      hex += '\n';
    }
    EXPECT_EQ(Slurp(request.destination + ".duplicates"), hex);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SalvageCorpus,
                         ::testing::Values("MBBSEMU.DAT", "VARIABLE.DAT", "MBMGEPLT.DAT",
                                           "GALTELA.DAT", "WGSMENU2.DAT", "WCCACMS2.DAT",
                                           "MULTIACS.DAT"),
                         [](const auto& test) {
                           std::string n = test.param;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
}  // namespace hv::tool
