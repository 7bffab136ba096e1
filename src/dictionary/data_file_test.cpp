#include "dictionary/data_file.h"

#include <gtest/gtest.h>

#include "dictionary/create_file.h"
#include "dictionary/dictionary_reader.h"
#include "dictionary/post_create.h"
#include "testing/data_test_run.h"

namespace hv {
namespace {

// A record manager that answers open, close, create and stat as a test
// sets it up, and records what it was asked.
class ScriptedManager : public RecordManager {
 public:
  struct Call {
    int16_t op;
    std::string key;
    int16_t keyNumber;
    std::string data;
  };
  int16_t Call(int16_t op, std::string& positionBlock, char* data, uint16_t& dataLength,
               std::string& key, int16_t keyNumber) override {
    calls.push_back({op, key, keyNumber, std::string(data, dataLength)});
    EXPECT_EQ(positionBlock.size(), 128u);
    switch (op) {
      case 0:
        return exists ? openStatus : 12;
      case 1:
        return 0;
      case 14:
        if (createStatus == 0) exists = createMakesIt;
        return createStatus;
      case 15:
        if (statStatus != 0) return statStatus;
        if (dataLength < statNeeds) return 22;
        data[0] = static_cast<char>(recLen & 0xFF);
        data[1] = static_cast<char>(recLen >> 8);
        return 0;
      default:
        return 1;
    }
  }
  int Count(int16_t op) const {
    int n = 0;
    for (const auto& c : calls) n += c.op == op;
    return n;
  }
  std::vector<struct Call> calls;
  bool exists = true;
  bool createMakesIt = true;
  int16_t openStatus = 0;
  int16_t createStatus = 0;
  int16_t statStatus = 0;
  int16_t recLen = 0;
  uint16_t statNeeds = 0;  // bytes the stat answer takes
};

const char* const kDictionary =
    "DEFINE FILE NAME: METERS\r\n"
    "DEFINE NUMBER OF FIELDS: 3\r\n"
    "DEFINE FIELD(0): Meter No; 10; METER(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): Size; 2; SIZE(0); I; N; 0000; 2\r\n"
    "DEFINE FIELD(2): Reading; 8; READ(0); $; N; #0.00; 3\r\n"
    "DEFINE FIELD(3): Notes; 20; NOTES(1); C; C; ; 4\r\n"
    "DEFINE KEY(0)\r\n"
    "DEFINE KEY SEGMENT(Meter No): 0; 0;\r\n"
    "DEFINE FILE NAME: NOKEYS.OLD\r\n"
    "DEFINE NUMBER OF FIELDS: 0\r\n"
    "DEFINE FIELD(0): Code; 6; CODE(0); C; C; ; 1\r\n";

struct OpenTest : ::testing::Test {
  ScriptedManager rm;
  testing::TestDataRun t{&rm};
  testing::TempDir dir;
  std::string directory = dir.path();
  int16_t flag = 99;

  void SetUp() override { Define("METERS"); }
  void Define(const std::string& name) {
    std::string options = "00301";
    ReadDictionary(t.run, flag, 1, dir.Write("HV6CRET.FYL", kDictionary), name, options);
    ASSERT_EQ(flag, 0);
  }
  void Open(std::string options = "00301") { OpenDataFile(t.run, flag, 1, directory, options); }
  FileDef& File() { return t.run.model.fileDefs.at(1); }
  const std::string& Buffer() { return t.run.model.recordBuffers.at(1); }
};

TEST_F(OpenTest, TheRecordLengthFitsTheBufferAndTheFields) {
  struct Case {
    int16_t recLen;
    int16_t lastField;
    size_t buffer;
  };
  const Case cases[] = {
      {40, 3, 40},              // as defined
      {35, 2, 35},              // shorter by less than the last field: it goes
      {20, 2, 20},              // exactly without the last field
      {19, 1, 19}, {5, 3, 40},  // shorter than field 0: nothing fits, nothing changes
      {60, 3, 60},              // longer: the buffer grows, the fields stay
  };
  for (const auto& c : cases) {
    Define("METERS");
    rm.recLen = c.recLen;
    Open();
    ASSERT_EQ(flag, 0);
    EXPECT_EQ(File().recLen, c.recLen);
    EXPECT_EQ(File().lastField, c.lastField) << c.recLen;
    EXPECT_EQ(Buffer(), std::string(c.buffer, ' ')) << c.recLen;
  }
  EXPECT_TRUE(t.log.shown.empty());
}

TEST_F(OpenTest, OpeningAgainRestoresTheFieldsOnlyWhenTheRecordIsShorter) {
  rm.recLen = 35;
  Open();
  EXPECT_EQ(File().lastField, 2);
  rm.recLen = 40;
  Open();
  EXPECT_EQ(File().lastField, 2);  // equal length: left as the first open left it
  rm.recLen = 39;
  Open();
  EXPECT_EQ(File().lastField, 2);
  rm.recLen = 10;
  Open();
  EXPECT_EQ(File().lastField, 0);
}

TEST_F(OpenTest, AnOpenClosesFirstAndLeavesTheSlotReady) {
  rm.recLen = 40;
  Open("00021");
  ASSERT_EQ(flag, 0);
  ASSERT_GE(rm.calls.size(), 3u);
  EXPECT_EQ(rm.calls[0].op, 1);
  EXPECT_EQ(rm.calls[1].op, 0);
  EXPECT_EQ(rm.calls[1].key, directory + "METERS       " + '\0');
  EXPECT_EQ(rm.calls[1].keyNumber, -2);  // digit 4 sets the open mode
  EXPECT_EQ(rm.calls[2].op, 15);
  EXPECT_EQ(t.run.model.keyBuffers.at(1), std::string(10, ' '));
  EXPECT_TRUE(t.run.channels.IsOpen(1));
}

TEST_F(OpenTest, AFailedOpenShows109UnlessQuiet) {
  rm.openStatus = 46;
  Open();
  EXPECT_EQ(flag, 46);
  ASSERT_EQ(t.Shown(), std::vector<int>{109});
  const auto& a = t.log.shown[0].args;
  EXPECT_EQ(a[0], "METERS       ");
  EXPECT_EQ(a[1], " 0");
  EXPECT_EQ(a[2], " 46");
  EXPECT_EQ(a[3], directory);
  EXPECT_EQ(t.run.msg.lastStatus, 46);
  EXPECT_EQ(rm.Count(15), 0);
  t.log.shown.clear();
  Open("00201");
  EXPECT_EQ(flag, 46);
  EXPECT_TRUE(t.log.shown.empty());
}

TEST_F(OpenTest, AFileWithMoreKeySegmentsThanTheDictionaryNamesStillGivesItsLength) {
  rm.recLen = 40;
  rm.statNeeds = 16 + 16 * 60;  // sixty segments in the file, one in the dictionary
  Open();
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(File().recLen, 40);
  EXPECT_TRUE(t.Shown().empty());
}

TEST_F(OpenTest, AFailedStatShows121AndLeavesTheRecordLength0) {
  rm.statStatus = 22;
  Open();
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(t.Shown(), std::vector<int>{121});
  EXPECT_EQ(t.log.shown[0].args[0], "RecLength");
  EXPECT_EQ(t.log.shown[0].args[2], " 15");
  EXPECT_EQ(t.log.shown[0].args[3], " 22");
  EXPECT_EQ(File().recLen, 0);
}

TEST_F(OpenTest, AMissingFileIsCreatedAndOpenedWhenAsked) {
  rm.exists = false;
  rm.recLen = 40;
  Open("00001");
  EXPECT_EQ(flag, 12);
  EXPECT_EQ(rm.Count(14), 0);
  t.log.shown.clear();
  Open("00301");  // digit 3 "3" creates; digit 5 "1" asks nothing
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(rm.Count(14), 1);
  EXPECT_EQ(File().name, "METERS.DAT   ");
  EXPECT_EQ(rm.calls.back().op, 15);
  EXPECT_TRUE(t.log.shown.empty());
}

TEST_F(OpenTest, NoMoreThanTwoCreations) {
  rm.exists = false;
  rm.createMakesIt = false;  // created, yet never found
  Open("00301");
  EXPECT_EQ(rm.Count(14), 2);
  EXPECT_EQ(flag, 12);
  EXPECT_EQ(t.Shown(), std::vector<int>{109});
  rm.calls.clear();
  t.log.shown.clear();
  rm.createStatus = 18;  // cannot be created at all
  Open("00301");
  EXPECT_EQ(rm.Count(14), 1);
  EXPECT_EQ(flag, 18);
  EXPECT_EQ(t.Shown(), (std::vector<int>{102, 109}));
}

struct CreateTest : OpenTest {
  int16_t status = 99;
  void Create(std::string options = "00001") {
    CreateDataFile(t.run, status, 1, directory, options);
  }
};

TEST_F(CreateTest, TheNameGainsDatAndTheStructureIsHandedOver) {
  Create();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(File().name, "METERS.DAT   ");
  const auto& create = rm.calls.at(rm.calls.size() - 2);
  ASSERT_EQ(create.op, 14);
  EXPECT_EQ(create.key, directory + "METERS.DAT   " + '\0');
  EXPECT_EQ(create.data.size(), 32u);
  EXPECT_EQ(create.data.substr(0, 2), std::string("\x28\x00", 2));
  EXPECT_EQ(rm.calls.back().op, 1);

  Define("NOKEYS.OLD");  // the extension is replaced
  rm.calls.clear();
  Create();
  EXPECT_EQ(File().name, "NOKEYS.DAT   ");
  ASSERT_EQ(rm.calls.at(1).op, 14);
  EXPECT_EQ(rm.calls.at(1).data,
            std::string("\x06\x00\x00\x00\x00\x00", 6) + std::string(10, '\0'));
}

TEST_F(CreateTest, DecliningTheReplacementLeavesTheFileAlone) {
  dir.Write("METERS.DAT", "old");
  Create("00000");  // headless: the question closes without "C"
  EXPECT_EQ(status, 1);
  EXPECT_EQ(rm.Count(14), 0);
  ASSERT_EQ(t.Shown(), std::vector<int>{123});
  EXPECT_EQ(t.log.shown[0].args[0], directory);
  EXPECT_EQ(t.log.shown[0].args[1], "METERS.DAT");
  EXPECT_EQ(dir.Read("METERS.DAT"), "old");
  t.log.shown.clear();
  Create("00001");  // digit 5 not "0": no question, no report
  EXPECT_EQ(rm.Count(14), 1);
  EXPECT_TRUE(t.log.shown.empty());
}

TEST_F(CreateTest, AFailedCreateShows102Then125) {
  rm.createStatus = 25;
  Create("00000");
  EXPECT_EQ(status, 25);
  ASSERT_EQ(t.Shown(), (std::vector<int>{102, 125}));
  EXPECT_EQ(t.log.shown[0].args[1], " 14");
  EXPECT_EQ(t.log.shown[0].args[2], " 25");
  EXPECT_EQ(t.run.msg.lastStatus, 25);
}

TEST_F(CreateTest, ThePostCreationCommandGetsThePathAsOneQuotedWord) {
  t.run.pass.first = 20;
  t.run.pass.last = 9;
  t.run.pass.values.assign(10, "");
  t.run.pass.values[9] = "  chmod 644 <file> ; true  ";
  Create();
  EXPECT_TRUE(t.tp.shell.commands.empty());  // only with a lock bias
  t.run.values.lockBias = 100;
  directory = dir.path() + "it's $(rm -rf x)/";
  Create();
  ASSERT_EQ(t.tp.shell.commands.size(), 1u);
  EXPECT_EQ(t.tp.shell.commands[0],
            "chmod 644 '" + dir.path() + "it'\\''s $(rm -rf x)/METERS.DAT' ; true > /dev/null");
}

TEST(PostCreate, CommandShapes) {
  EXPECT_EQ(PostCreateCommand("attrib <>", "d/F.DAT"), "attrib 'd/F.DAT' > /dev/null");
  EXPECT_EQ(PostCreateCommand("touch <", "a b"), "touch 'a b' > /dev/null");
  EXPECT_EQ(ShellQuote("''"), "''\\'''\\'''");
  EXPECT_THROW(PostCreateCommand("touch", "x"), FatalError);
}

}  // namespace
}  // namespace hv
