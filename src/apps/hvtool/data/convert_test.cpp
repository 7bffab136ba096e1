/*
 * Checks conversion from two sides. The first test converts fixture files and compares statistics
 * and the walk of every key between the genuine and the converted file, both opened through the
 * same harness. The second builds small synthetic files and provokes refusals in one shared
 * directory, whose listing shows whether anything was left behind. Its steps depend on each other:
 * the damaged file is made from the bytes of an earlier one, and the closing list names the files
 * of all steps.
 */
#include "apps/hvtool/data/convert.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "genuine/genuine_file.h"
#include "testing/engine_test_support.h"
#include "testing/genuine_fixtures.h"
#include "testing/synthetic_genuine_file.h"

namespace hv::tool {
namespace {

using engine::testing::Harness;
using engine::testing::NameKey;

// Sorted because readdir promises no order. Names that start with a dot are left out, and a
// directory that cannot be opened gives an empty list.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> out;
  DIR* d = ::opendir(dir.c_str());
  while (dirent* e = d != nullptr ? ::readdir(d) : nullptr)
    if (e->d_name[0] != '.') out.push_back(e->d_name);
  if (d != nullptr) ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

// A file that cannot be opened reads as an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every record of a key path in order, whole (data buffers of 4096 bytes).
std::vector<std::string> Walk(Harness& h, const std::string& path, int16_t key) {
  std::string block(128, '\0');
  std::string data(16, ' ');
  std::string name = NameKey(path);
  EXPECT_EQ(h.Call(0, block, data, name, -2), 0) << path;
  std::vector<std::string> out;
  std::string record;
  int16_t status = h.Get(12, block, key, "", record, 4096);
  while (status == 0) {
    // Only the first h.length bytes belong to the record; the rest of the 4096-byte buffer would
    // spoil the comparison of two walks.
    out.push_back(record.substr(0, h.length));
    status = h.Get(6, block, key, "", record, 4096);
  }
  // Status 9, the end of the file, tells a complete walk from one broken off by some other status.
  EXPECT_EQ(status, 9);
  h.Close(block);
  return out;
}

TEST(Convert, EveryFixtureKeepsItsRecordsInEveryKeysOrder) {
  for (const char* file : {"MBBSEMU.DAT", "VARIABLE.DAT", "MBMGEPLT.DAT", "GALTELA.DAT",
                           "WGSMENU2.DAT", "WCCACMS2.DAT", "MULTIACS.DAT"}) {
    SCOPED_TRACE(file);
    HV_GENUINE_FIXTURE(path, file);
    Harness h(genuine::WithGenuineFiles());
    const std::string converted = h.Path("CONVERTED.DAT");
    const ConvertOutcome out = ConvertGenuineFile(path, converted, false);
    ASSERT_TRUE(out.done) << out.message;
    // A single name in the directory means that the temporary file was renamed and not left beside
    // the result.
    EXPECT_EQ(Names(h.dir.path()), std::vector<std::string>{"CONVERTED.DAT"});
    // The converted file is the engine's own, with the same layout.
    std::string block(128, '\0');
    ASSERT_EQ(h.Open(block, "CONVERTED.DAT"), 0);
    std::string stat(4096, '\0'), genuineStat(4096, '\0'), key(255, ' ');
    ASSERT_EQ(h.Call(15, block, stat, key, 0), 0);
    // Saved now because the calls below set h.length again.
    const uint16_t statLength = h.length;
    h.Close(block);
    // An SQLite database file begins with these letters, so the result is not just a copy of the
    // genuine file.
    ASSERT_EQ(Slurp(converted).substr(0, 6), "SQLite");
    ASSERT_EQ(h.Call(0, block, genuineStat, (key = NameKey(path)), 0), 0);
    ASSERT_EQ(h.Call(15, block, genuineStat, key, 0), 0);
    // The statistics take 16 bytes for the file and 16 for each key segment, so equal lengths mean
    // equally many segments.
    ASSERT_EQ(h.length, statLength);
    // Record length, page size, keys, records, file flags, segments (the
    // counts of distinct values are the engine's own).
    for (size_t at : {0, 2, 4, 6, 10})
      EXPECT_EQ(stat.substr(at, 2), genuineStat.substr(at, 2)) << at;
    // One round for each segment. For the first, at 16, bytes 16 to 21 and 26 to 27 are compared,
    // and the count in bytes 22 to 25 is passed over.
    for (size_t at = 16; at < statLength; at += 16) {
      EXPECT_EQ(stat.substr(at, 6), genuineStat.substr(at, 6)) << at;
      EXPECT_EQ(stat.substr(at + 10, 2), genuineStat.substr(at + 10, 2)) << at;
    }
    h.Close(block);
    // Read as unsigned, so that a count above 127 would not turn negative and skip the loop.
    const int keys = static_cast<uint8_t>(stat[4]);
    for (int16_t k = 0; k < keys; ++k) {
      SCOPED_TRACE(k);
      const auto original = Walk(h, path, k);
      // Both walks could miss the same records and still agree; the count from the conversion
      // rules that out.
      EXPECT_EQ(original.size(), out.records);
      EXPECT_EQ(Walk(h, converted, k), original);
    }
  }
}

// A description of a file with 512-byte pages, 16-byte records and one key of a single 4-byte
// segment. The tests vary only the key's flags and type.
genuine::SyntheticFile OneKey(uint16_t flags, uint8_t type = 0) {
  genuine::SyntheticFile spec;
  spec.format = genuine::Format::kPre6;
  spec.pageSize = 512;
  spec.recordLength = 16;
  genuine::KeySegment s;
  s.length = 4;
  s.flags = flags;
  s.extendedType = type;
  spec.segments = {s};
  return spec;
}

TEST(Convert, AllOrNothing) {
  hv::testing::TempDir dir;
  const std::string target = dir.path() + "OUT.DAT";
  // Two records with the same value on a key that allows no duplicates: the
  // second is refused and nothing is left behind.
  const std::string twice = dir.path() + "TWICE.DAT";
  // Record 5 is padded to "k005", and record 20 is given the same value in place of "k020"; the
  // other 28 records differ from each other.
  genuine::WriteSyntheticFile(twice, OneKey(0), 30, [](size_t i, std::string& out) {
    out =
        i == 20 ? "k005" : "k" + std::string(3 - std::to_string(i).size(), '0') + std::to_string(i);
  });
  ConvertOutcome out = ConvertGenuineFile(twice, target, false);
  EXPECT_FALSE(out.done);
  // The text is the same whether the insert or the finishing of the file finds the duplicate, so
  // the test holds for both.
  EXPECT_NE(out.message.find("status 5"), std::string::npos) << out.message;
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"TWICE.DAT"});
  // A key of a type the engine cannot order.
  const std::string dated = dir.path() + "DATED.DAT";
  // Refused by the check of the keys, before a temporary file is made.
  genuine::WriteSyntheticFile(dated, OneKey(0x0100, 3), 3,
                              [](size_t i, std::string& r) { r = std::to_string(i); });
  out = ConvertGenuineFile(dated, target, false);
  EXPECT_FALSE(out.done);
  EXPECT_NE(out.message.find("key 0 has a type"), std::string::npos) << out.message;
  // Not a genuine file; a damaged one.
  const std::string text = dir.Write("TEXT.DAT", "just some text, not records");
  out = ConvertGenuineFile(text, target, false);
  EXPECT_EQ(out.message, text + ": not a genuine record-manager file");
  std::string bytes = Slurp(twice);
  // The file still holds the 30 records written above, so the count and the contents now disagree.
  bytes[0x1C] = 99;  // the record count
  const std::string damaged = dir.Write("DAMAGED.DAT", bytes);
  out = ConvertGenuineFile(damaged, target, false);
  EXPECT_NE(out.message.find("control record says 99"), std::string::npos) << out.message;
  EXPECT_FALSE(out.done);
  // An existing destination stays unless --replace.
  const std::string good = dir.path() + "GOOD.DAT";
  genuine::WriteSyntheticFile(good, OneKey(1), 12,
                              [](size_t i, std::string& r) { r = "g" + std::to_string(i); });
  // Plain text is enough here, because an existing destination is only looked up and not opened as
  // a data file.
  dir.Write("OUT.DAT", "keep me");
  out = ConvertGenuineFile(good, target, false);
  EXPECT_FALSE(out.done);
  EXPECT_EQ(Slurp(target), "keep me");
  // A directory is not replaced, --replace or not, and is named before any work.
  for (const bool replace : {false, true}) {
    out = ConvertGenuineFile(good, dir.path(), replace);
    EXPECT_FALSE(out.done);
    EXPECT_EQ(out.message, dir.path() + " is a directory: name the new data file itself");
  }
  out = ConvertGenuineFile(good, target, true);
  ASSERT_TRUE(out.done) << out.message;
  EXPECT_EQ(out.records, 12u);
  // After four refused sources, three refused destinations and one success, only the sources and
  // OUT.DAT remain, so no attempt left a temporary file.
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"DAMAGED.DAT", "DATED.DAT", "GOOD.DAT",
                                                         "OUT.DAT", "TEXT.DAT", "TWICE.DAT"}));
}

}  // namespace
}  // namespace hv::tool
