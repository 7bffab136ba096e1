// Collating sequences kept in the create structure, and files of
// variable-length records (what genuine files converted to the engine's own
// format need).
#include <gtest/gtest.h>

#include "engine/file_layout.h"
#include "testing/engine_test_support.h"

namespace hv::engine::testing {
namespace {

// One key: a 4-byte string at position 1 compared through a table that
// makes lower-case letters upper case, duplicates allowed.
std::string UpperStructure() {
  std::string s = Structure(8, 1, {{1, 4, keyflag::kDuplicates | keyflag::kAltCollating}});
  std::string acs(265, '\0');
  acs[0] = static_cast<char>(0xAC);
  acs.replace(1, 8, "UPPER   ");
  for (int i = 0; i < 256; ++i) acs[9 + i] = static_cast<char>(std::toupper(i));
  return s + acs;
}

std::vector<std::string> Walk(Harness& h, std::string& block, size_t buffer) {
  std::vector<std::string> out;
  std::string record;
  int16_t status = h.Get(12, block, 0, "", record, buffer);
  while (status == 0) {
    out.push_back(record.substr(0, h.length));
    status = h.Get(6, block, 0, "", record, buffer);
  }
  EXPECT_EQ(status, 9);
  return out;
}

TEST(EngineExtras, CollatingSequencesOrderTheirKeysAndStayWithTheFile) {
  Harness h;
  ASSERT_EQ(h.Create("ACS.DAT", UpperStructure()), 0);
  std::string block(128, '\0');
  ASSERT_EQ(h.Open(block, "ACS.DAT"), 0);
  for (const char* r : {"b...1234", "A...1234", "a...1234", "B...1234"})
    ASSERT_EQ(h.Insert(block, r), 0);
  const std::vector<std::string> expected{"A...1234", "a...1234", "b...1234", "B...1234"};
  EXPECT_EQ(Walk(h, block, 8), expected);
  std::string record;
  ASSERT_EQ(h.Get(5, block, 0, "B...", record, 8), 0);  // any case finds the first
  EXPECT_EQ(record, "b...1234");
  h.Close(block);
  ASSERT_EQ(h.Open(block, "ACS.DAT"), 0);  // read back from the file
  EXPECT_EQ(Walk(h, block, 8), expected);
  FileLayout layout;
  const std::string s = UpperStructure();
  ASSERT_EQ(ParseCreateStructure(s.data(), s.size(), layout), 0);
  ASSERT_EQ(layout.collatings.size(), 1u);
  EXPECT_EQ(layout.collatings[0]->name, "UPPER");
  EXPECT_EQ(CreateStructureOf(layout), s);
  // A copy keeps the tables its segments point at.
  const FileLayout copy = layout;
  layout = FileLayout{};
  EXPECT_EQ(copy.keys[0].segments[0].collating[static_cast<uint8_t>('q')], 'Q');
  // The sequence missing, or without its mark.
  EXPECT_EQ(ParseCreateStructure(s.data(), s.size() - 1, layout), 25);
  std::string unmarked = s;
  unmarked[32] = 0;
  EXPECT_EQ(ParseCreateStructure(unmarked.data(), unmarked.size(), layout), 25);
}

TEST(EngineExtras, VariableLengthRecordsGiveWhatFitsTheBuffer) {
  Harness h;
  const std::string s = Structure(8, 1, {{1, 4, keyflag::kExtendedType, keytype::kUnsignedBinary}},
                                  1024, fileflag::kVariableLength);
  ASSERT_EQ(h.Create("VAR.DAT", s), 0);
  std::string block(128, '\0');
  ASSERT_EQ(h.Open(block, "VAR.DAT"), 0);
  const std::vector<std::string> records{std::string("\1\0\0\0fixd", 8),
                                         std::string("\2\0\0\0fixd", 8) + std::string(300, 'v'),
                                         std::string("\3\0\0\0fixd", 8) + "tail"};
  for (const std::string& r : records) ASSERT_EQ(h.Insert(block, r), 0);
  EXPECT_EQ(h.Insert(block, "short"), 22);  // the fixed part is the least
  EXPECT_EQ(Walk(h, block, 400), records);
  const auto cut = Walk(h, block, 10);
  ASSERT_EQ(cut.size(), 3u);
  EXPECT_EQ(cut[1], records[1].substr(0, 10));
  EXPECT_EQ(cut[2], records[2].substr(0, 10));
  std::string record;
  EXPECT_EQ(h.Get(12, block, 0, "", record, 7), 22);
  // Get direct gives what fits as well.
  ASSERT_EQ(h.Get(13, block, 0, "", record, 8), 0);
  std::string position(4, '\0'), key(255, ' ');
  ASSERT_EQ(h.Call(22, block, position, key, 0), 0);
  std::string direct = position + std::string(6, ' ');
  ASSERT_EQ(h.Call(23, block, direct, key, 0), 0);
  EXPECT_EQ(direct.substr(0, h.length), records[2].substr(0, 10));
  direct = position + std::string(3, ' ');
  EXPECT_EQ(h.Call(23, block, direct, key, 0), 22);
  h.Close(block);
}

}  // namespace
}  // namespace hv::engine::testing
