// hvtool salvage of the engine's own files: a file of 20,000 records with
// pages of its record table destroyed (an early, a middle and the last
// leaf, ten random pages of any table's leaves), its tail cut off, its
// structure and counts lost (the definition given), its first page zeroed.
// Every record of the new file is one of the original, every record on a
// page left whole is there (counted by the pages' own cell counts), the
// report's counts are those counted here, and the damaged file is
// unchanged, with nothing left beside it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include "apps/hvtool/data/new_engine_file.h"
#include "apps/hvtool/data/salvage.h"
#include "apps/hvtool/data/salvage_test_support.h"
#include "engine/file_layout.h"
#include "engine/sqlite_util.h"
#include "testing/fakes.h"

namespace hv::tool {
namespace {

using salvage_testing::Count;
using salvage_testing::NewRecords;
using salvage_testing::Slurp;

constexpr size_t kRecords = 20000;
constexpr size_t kPage = 16384;  // the engine's files' page size

std::string Record(size_t i) {
  char key[16];
  std::snprintf(key, sizeof key, "M%09zu", (i * 7919) % 1000003);
  std::string r(key, 10);
  r += static_cast<char>(i % 7);  // key 1: duplicates
  r.append(89, static_cast<char>('a' + i % 26));
  return r;
}

engine::FileLayout Layout() {
  engine::FileLayout l;
  l.recordLength = 100;
  l.pageSize = 4096;
  engine::KeyDef k0, k1;
  k0.segments = {engine::KeySegment{}};
  k0.segments[0].offset = 0;
  k0.segments[0].length = 10;
  k0.length = 10;
  k1.segments = {engine::KeySegment{}};
  k1.segments[0].offset = 10;
  k1.segments[0].length = 1;
  k1.segments[0].flags = 0x0001;
  k1.length = 1;
  l.keys = {k0, k1};
  return l;
}

struct Original {
  std::string path, bytes;
  std::set<std::string> records;
  // Leaf pages (numbered from 1) of each table and index, with their cells.
  std::map<uint32_t, int64_t> k0Leaves;
  std::vector<uint32_t> leaves;         // of every table and index but the schema's
  std::vector<uint32_t> addressLeaves;  // of the address index (k0_id)
  uint32_t structurePage = 0, countsPage = 0;
};

const Original& TheOriginal() {
  static const Original* made = [] {
    auto* o = new Original;
    static testing::TempDir dir;
    o->path = dir.path() + "METERS.DAT";
    NewEngineFile file(o->path);
    EXPECT_EQ(file.Create(engine::CreateStructureOf(Layout())), 0);
    for (size_t i = 0; i < kRecords; ++i) {
      o->records.insert(Record(i));
      EXPECT_EQ(file.Insert(Record(i), static_cast<int64_t>(i)), 0);
    }
    EXPECT_EQ(file.Finish(), 0);
    o->bytes = Slurp(o->path);
    sqlite3* db = nullptr;
    EXPECT_EQ(engine::OpenConnection(o->path, SQLITE_OPEN_READONLY, &db), SQLITE_OK);
    engine::Statement s;
    EXPECT_EQ(s.Prepare(db,
                        "SELECT name, pageno, ncell FROM dbstat WHERE pagetype = 'leaf' AND "
                        "name != 'sqlite_schema' ORDER BY pageno"),
              SQLITE_OK);
    while (s.Step() == SQLITE_ROW) {
      const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
      const auto page = static_cast<uint32_t>(s.Int(1));
      if (name == "k0") o->k0Leaves[page] = s.Int(2);
      if (name == "k0_id") o->addressLeaves.push_back(page);
      if (name == "structure") o->structurePage = page;
      if (name == "counts") o->countsPage = page;
      if (name != "structure" && name != "counts") o->leaves.push_back(page);
    }
    s = engine::Statement();
    sqlite3_close(db);
    return o;
  }();
  return *made;
}

struct Damage {
  std::string name;
  std::set<uint32_t> pages;  // numbered from 1
  size_t cutTo = 0;
  bool withDefinition = false;
};

void Overwrite(std::string& bytes, uint32_t page, char fill) {
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>((page - 1) * kPage), kPage, fill);
}

void SalvageAndCheck(const Damage& d, char fill) {
  const Original& o = TheOriginal();
  testing::TempDir dir;
  std::string bytes = o.bytes;
  for (uint32_t p : d.pages) Overwrite(bytes, p, fill);
  if (d.cutTo > 0) bytes.resize(d.cutTo);
  const std::string damaged = dir.Write("DAMAGED.DAT", bytes);
  const engine::FileLayout layout = Layout();
  SalvageRequest request{damaged, dir.path() + "NEW.DAT", d.withDefinition ? &layout : nullptr,
                         false};
  const SalvageResult result = SalvageFile(request);
  SCOPED_TRACE(d.name + "\n" + result.report);
  EXPECT_EQ(Slurp(damaged), bytes) << "the damaged file changed";
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DAMAGED.DAT", "NEW.DAT", "NEW.DAT.salvage.txt"}));
  // The records on the leaves destroyed or cut off are all that is lost.
  int64_t lost = 0;
  for (const auto& [page, cells] : o.k0Leaves)
    if (d.pages.count(page) > 0 || (d.cutTo > 0 && page * kPage > d.cutTo)) lost += cells;
  // Nothing lost (the pages of other keys rebuilt) and the count checked: 0.
  ASSERT_EQ(result.exitStatus, lost > 0 || d.withDefinition ? 1 : 0);
  const std::vector<std::string> got = NewRecords(request.destination);
  const std::set<std::string> unique(got.begin(), got.end());
  EXPECT_EQ(unique.size(), got.size()) << "a record twice";
  for (const std::string& r : got)
    EXPECT_EQ(o.records.count(r), 1u) << "a record not in the original";
  EXPECT_EQ(static_cast<int64_t>(got.size()), static_cast<int64_t>(kRecords) - lost);
  EXPECT_EQ(Count(result.report, "records recovered"), static_cast<long long>(got.size()));
  EXPECT_EQ(Count(result.report, "records in doubt"), 0);
  if (!d.withDefinition) {
    EXPECT_EQ(Count(result.report, "records the file claims"), static_cast<long long>(kRecords));
    EXPECT_EQ(Count(result.report, "records lost"), lost);
  }
}

TEST(SalvageEngine, LeavesOfTheRecordTableDestroyed) {
  const Original& o = TheOriginal();
  ASSERT_GT(o.k0Leaves.size(), 10u);
  std::vector<uint32_t> leaves;
  for (const auto& [page, cells] : o.k0Leaves) leaves.push_back(page);
  SalvageAndCheck({"early", {leaves[1]}}, '\xFF');
  SalvageAndCheck({"middle", {leaves[leaves.size() / 2]}}, '\0');
  SalvageAndCheck({"last", {leaves.back()}}, '\xFF');
  // The address index damaged too: the walk still starts again after each
  // damaged leaf (its read errors end no work of the restart points).
  ASSERT_FALSE(o.addressLeaves.empty());
  SalvageAndCheck({"with-index", {leaves[3], leaves[leaves.size() / 2], o.addressLeaves.back()}},
                  '\0');
}

TEST(SalvageEngine, TenRandomLeavesAndATailCutOff) {
  const Original& o = TheOriginal();
  std::mt19937 random(27);
  Damage ten{"random", {}};
  while (ten.pages.size() < 10) ten.pages.insert(o.leaves[random() % o.leaves.size()]);
  SalvageAndCheck(ten, '\0');
  Damage tail{"tail", {}};
  tail.cutTo = o.bytes.size() - kPage - kPage / 2;
  SalvageAndCheck(tail, '\0');
  // Cut where the record table's last leaf begins: its records and every
  // page after it gone. (A leaf cut in half still gives the records whose
  // cells lie in the half that is left.)
  Damage deep{"deep", {}};
  deep.cutTo = (o.k0Leaves.rbegin()->first - 1) * kPage;
  SalvageAndCheck(deep, '\0');
}

TEST(SalvageEngine, StructureAndCountsLostTheDefinitionGivesTheKeys) {
  const Original& o = TheOriginal();
  ASSERT_NE(o.structurePage, 0u);
  SalvageAndCheck({"structure", {o.structurePage, o.countsPage}, 0, true}, '\0');
  EXPECT_NE(o.structurePage, 1u);
}

TEST(SalvageEngine, WithoutItsFirstPageAndNoRecoveryNothingIsWritten) {
  const Original& o = TheOriginal();
  testing::TempDir dir;
  std::string bytes = o.bytes;
  Overwrite(bytes, 1, '\0');
  const std::string damaged = dir.Write("DAMAGED.DAT", bytes);
  SalvageRequest request{damaged, dir.path() + "NEW.DAT", nullptr, false};
  const SalvageResult result = SalvageFile(request);
  EXPECT_EQ(Slurp(damaged), bytes);
  if (result.exitStatus != 2) {
    // A sqlite3 whose .recover works gets records back from the pages.
    for (const std::string& r : NewRecords(request.destination)) EXPECT_EQ(o.records.count(r), 1u);
    return;
  }
  EXPECT_FALSE(std::filesystem::exists(request.destination)) << result.report;
  EXPECT_NE(result.report.find("file: the engine's own file"), std::string::npos) << result.report;
  EXPECT_NE(result.report.find("not readable: "), std::string::npos) << result.report;
}

}  // namespace
}  // namespace hv::tool
