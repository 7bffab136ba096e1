// Opening and creating files through the real record engine.
#include <gtest/gtest.h>

#include "dictionary/data_file.h"
#include "dictionary/dictionary_reader.h"
#include "engine/record_engine.h"
#include "testing/data_test_run.h"
#include "testing/dictionary_events.h"

namespace hv {
namespace {

// The two layouts share their first 12 bytes (10 + 2); NEWLAYOUT adds 8 for a record of 20.
const char* const kDictionary =
    "DEFINE FILE NAME: OLDLAYOUT\r\n"
    "DEFINE PAGE SIZE: 512\r\n"
    "DEFINE NUMBER OF FIELDS: 1\r\n"
    "DEFINE FIELD(0): Code; 10; CODE(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): Count; 2; COUNT(0); I; N; 0; 2\r\n"
    "DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(Code): 0; 0;\r\n"
    "DEFINE FILE NAME: NEWLAYOUT\r\n"
    "DEFINE PAGE SIZE: 512\r\n"
    "DEFINE NUMBER OF FIELDS: 2\r\n"
    "DEFINE FIELD(0): Code; 10; CODE(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): Count; 2; COUNT(0); I; N; 0; 2\r\n"
    "DEFINE FIELD(2): Added; 8; ADDED(1); C; C; ; 3\r\n"
    "DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(Code): 0; 0;\r\n";

// Members are built in this order: t takes the address of rm, and dict and directory need dir.
struct EngineOpenTest : ::testing::Test {
  engine::RecordEngine rm;
  testing::TestDataRun t{&rm};
  testing::DictionaryEvents events;
  testing::TempDir dir;
  std::string dict = dir.Write("HV6CRET.FYL", kDictionary);
  std::string directory = dir.path();
  int16_t flag = 99;

  // Fills slot 1 again with the name and lengths of the chosen definition; a failed read would
  // stop the test here.
  void Define(const std::string& name) {
    ReadOptions quiet;
    quiet.reportFailure = false;
    ASSERT_TRUE(ReadDictionary(t.run, events, 1, dict, name, quiet));
  }
  FileDef& File() { return t.run.model.fileDefs.at(1); }
};

TEST_F(EngineOpenTest, AMissingFileIsCreatedThenOpened) {
  Define("OLDLAYOUT");
  // Without createMissing the engine's status 12 comes straight back and no file is made.
  flag = OpenDataFile(t.run, events, 1, directory, OpenOptions{});
  EXPECT_EQ(flag, 12);
  EXPECT_EQ(events.lines,
            std::vector<std::string>{"open failed: [OLDLAYOUT    ] status 12 in " + directory});
  OpenOptions creating;
  creating.createMissing = true;
  flag = OpenDataFile(t.run, events, 1, directory, creating);
  EXPECT_EQ(flag, 0);
  // The create renamed the slot; nine letters and ".DAT" fill the 13 characters, so no blanks
  // follow.
  EXPECT_EQ(File().name, "OLDLAYOUT.DAT");
  EXPECT_TRUE(t.tp.files.Exists(directory + "OLDLAYOUT.DAT"));
  EXPECT_EQ(File().recLen, 12);
  EXPECT_EQ(t.run.model.recordBuffers.at(1).size(), 12u);
  EXPECT_EQ(CloseDataFile(t.run, 1), 0);
}

TEST_F(EngineOpenTest, AFileOfAnOlderShorterLayoutIsReadWithTheFieldsItHolds) {
  Define("OLDLAYOUT");
  OpenOptions creating;
  creating.createMissing = true;
  flag = OpenDataFile(t.run, events, 1, directory, creating);
  ASSERT_EQ(flag, 0);
  Define("NEWLAYOUT");
  // The new definition named the slot NEWLAYOUT; this points it back at the 12-byte file made
  // above.
  File().name = "OLDLAYOUT.DAT";
  flag = OpenDataFile(t.run, events, 1, directory, creating);
  ASSERT_EQ(flag, 0);
  EXPECT_EQ(File().recLen, 12);
  // Field 2 starts at byte 20 - 8 = 12, which is not below the record length of 12, so it is
  // dropped.
  EXPECT_EQ(File().lastField, 1);
  EXPECT_EQ(t.run.model.recordBuffers.at(1).size(), 12u);
}

}  // namespace
}  // namespace hv
