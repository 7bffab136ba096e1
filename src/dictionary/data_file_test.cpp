/*
 * Runs opens and creates against a scripted record manager, so that statuses and record lengths
 * can be set per test without a real data file. A fixture reads a small dictionary into slot 1 and
 * calls the function under test. The tests then compare the slot's model, the events the report
 * collected and the calls the manager recorded. Create tests reuse the open fixture. Events and
 * calls pile up over a test, so they are cleared before a later step is compared on its own.
 */
#include "dictionary/data_file.h"

#include <gtest/gtest.h>

#include "dictionary/create_file.h"
#include "dictionary/dictionary_reader.h"
#include "dictionary/post_create.h"
#include "testing/data_test_run.h"
#include "testing/dictionary_events.h"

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
  // Answers by operation number: 0 open, 1 close, 14 create, 15 stat, anything else 1. The data is
  // copied as it stood at the call, before a stat answer is written over it.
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
        // A failed create leaves exists as it was; createMakesIt false lets a create succeed with
        // no file to find after it.
        if (createStatus == 0) exists = createMakesIt;
        return createStatus;
      case 15:
        if (statStatus != 0) return statStatus;
        if (dataLength < statNeeds) return 22;
        // The length goes out low byte first: 40 is 0x28, 0x00. Only these two bytes of the answer
        // are written.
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
  // The word struct is needed because the method Call hides the type of the same name.
  std::vector<struct Call> calls;
  bool exists = true;
  bool createMakesIt = true;
  int16_t openStatus = 0;
  int16_t createStatus = 0;
  int16_t statStatus = 0;
  int16_t recLen = 0;
  uint16_t statNeeds = 0;  // bytes the stat answer takes
};

// NUMBER OF FIELDS holds the last field's number, counted from 0, so METERS has four fields of 10
// + 2 + 8 + 20 = 40 bytes and NOKEYS one of 6.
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

// The open's options: a missing file created, or not; a failure reported,
// or not; read-only.
OpenOptions Creating() {
  OpenOptions o;
  o.createMissing = true;
  return o;
}
OpenOptions Quiet() {
  OpenOptions o;
  o.reportFailure = false;
  return o;
}
OpenOptions ReadOnly() {
  OpenOptions o;
  o.mode = OpenMode::kReadOnly;
  return o;
}

struct OpenTest : ::testing::Test {
  ScriptedManager rm;
  testing::TestDataRun t{&rm};
  testing::DictionaryEvents events;
  testing::TempDir dir;
  std::string directory = dir.path();
  int16_t flag = 99;

  void SetUp() override { Define("METERS"); }
  // Writes the dictionary anew and reads one definition into slot 1, which puts back the
  // dictionary's name and fields after an earlier open or create changed them.
  void Define(const std::string& name) {
    ASSERT_TRUE(ReadDictionary(t.run, events, 1, dir.Write("HV6CRET.FYL", kDictionary), name,
                               ReadOptions{}));
  }
  void Open(const OpenOptions& options = Creating()) {
    flag = OpenDataFile(t.run, events, 1, directory, options);
  }
  const std::vector<std::string>& Events() const { return events.lines; }
  FileDef& File() { return t.run.model.fileDefs.at(1); }
  const std::string& Buffer() { return t.run.model.recordBuffers.at(1); }
};

TEST_F(OpenTest, TheRecordLengthFitsTheBufferAndTheFields) {
  struct Case {
    int16_t recLen;
    int16_t lastField;
    size_t buffer;
  };
  // The fields start at 0, 10, 12 and 20. At 19 the last start not above it is 12, so field 2 goes
  // too; at 5 only field 0 starts low enough, and the search stops at field 1.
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
  EXPECT_TRUE(Events().empty());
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
  // Start 10 of field 1 equals the length, so field 1 goes and field 0 alone is left.
  rm.recLen = 10;
  Open();
  EXPECT_EQ(File().lastField, 0);
}

TEST_F(OpenTest, AnOpenClosesFirstAndLeavesTheSlotReady) {
  rm.recLen = 40;
  Open(ReadOnly());
  ASSERT_EQ(flag, 0);
  ASSERT_GE(rm.calls.size(), 3u);
  EXPECT_EQ(rm.calls[0].op, 1);
  EXPECT_EQ(rm.calls[1].op, 0);
  EXPECT_EQ(rm.calls[1].key, directory + "METERS       " + '\0');
  EXPECT_EQ(rm.calls[1].keyNumber, -2);  // the option's mode, not the key number
  EXPECT_EQ(rm.calls[2].op, 15);
  EXPECT_EQ(t.run.model.keyBuffers.at(1), std::string(10, ' '));
  EXPECT_TRUE(t.run.env.channels.IsOpen(1));
}

TEST_F(OpenTest, AFailedOpenIsReportedUnlessQuiet) {
  rm.openStatus = 46;
  Open();
  EXPECT_EQ(flag, 46);
  EXPECT_EQ(Events(),
            std::vector<std::string>{"open failed: [METERS       ] status 46 in " + directory});
  EXPECT_EQ(rm.Count(15), 0);
  events.lines.clear();
  Open(Quiet());
  EXPECT_EQ(flag, 46);
  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(t.log.shown.empty());
}

TEST_F(OpenTest, AFileWithMoreKeySegmentsThanTheDictionaryNamesStillGivesItsLength) {
  rm.recLen = 40;
  // That makes 976 bytes; an offer of less gets 22 from the manager, and the open would report a
  // failed stat.
  rm.statNeeds = 16 + 16 * 60;  // sixty segments in the file, one in the dictionary
  Open();
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(File().recLen, 40);
  EXPECT_TRUE(Events().empty());
}

TEST_F(OpenTest, AFailedStatIsReportedAndLeavesTheRecordLength0) {
  rm.statStatus = 22;
  Open();
  // A failed stat does not fail the open, which still returns its own status 0.
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(Events(), std::vector<std::string>{"stat failed: RecLength [METERS       ] status 22"});
  EXPECT_EQ(File().recLen, 0);
}

TEST_F(OpenTest, AMissingFileIsCreatedAndOpenedWhenAsked) {
  rm.exists = false;
  rm.recLen = 40;
  Open(OpenOptions{});
  EXPECT_EQ(flag, 12);
  EXPECT_EQ(rm.Count(14), 0);
  events.lines.clear();
  Open(Creating());  // creates, and asks nothing
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(rm.Count(14), 1);
  EXPECT_EQ(File().name, "METERS.DAT   ");
  EXPECT_EQ(rm.calls.back().op, 15);
  EXPECT_TRUE(Events().empty());
}

TEST_F(OpenTest, ProgressIsReportedOnlyWhenAsked) {
  rm.exists = false;
  Open();
  EXPECT_TRUE(Events().empty());
  // The first open made the file and renamed the slot, so the file has to go missing again, and
  // the first progress line already shows METERS.DAT.
  rm.exists = false;
  OpenOptions progress = Creating();
  progress.showProgress = true;
  Open(progress);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(Events(), (std::vector<std::string>{"opening " + directory + "METERS.DAT   ",
                                                "creating [METERS.DAT   ]",
                                                "opening " + directory + "METERS.DAT   "}));
}

TEST_F(OpenTest, NoMoreThanTwoCreations) {
  rm.exists = false;
  // Open, create, open, create: the count reaches 2 and the loop gives 12 without a third open.
  rm.createMakesIt = false;  // created, yet never found
  Open(Creating());
  EXPECT_EQ(rm.Count(14), 2);
  EXPECT_EQ(flag, 12);
  EXPECT_EQ(Events(),
            std::vector<std::string>{"open failed: [METERS.DAT   ] status 12 in " + directory});
  rm.calls.clear();
  events.lines.clear();
  // A create status other than 0 or 3 ends the loop at once, and both the create and the open
  // report it.
  rm.createStatus = 18;  // cannot be created at all
  Open(Creating());
  EXPECT_EQ(rm.Count(14), 1);
  EXPECT_EQ(flag, 18);
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"create failed: [METERS.DAT   ] status 18",
                                      "open failed: [METERS.DAT   ] status 18 in " + directory}));
}

// The create's options: no question and no end report, or both.
CreateOptions Confirming() {
  CreateOptions o;
  o.confirmReplace = true;
  return o;
}

struct CreateTest : OpenTest {
  int16_t status = 99;
  void Create(const CreateOptions& options = CreateOptions{}) {
    status = CreateDataFile(t.run, events, 1, directory, options);
  }
};

TEST_F(CreateTest, TheNameGainsDatAndTheStructureIsHandedOver) {
  Create();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(File().name, "METERS.DAT   ");
  // The last call is the close after the create, so the create is the one before it.
  const auto& create = rm.calls.at(rm.calls.size() - 2);
  ASSERT_EQ(create.op, 14);
  EXPECT_EQ(create.key, directory + "METERS.DAT   " + '\0');
  // Sixteen bytes of file specification and sixteen for the one key segment.
  EXPECT_EQ(create.data.size(), 32u);
  // The defined record length, 40, low byte first.
  EXPECT_EQ(create.data.substr(0, 2), std::string("\x28\x00", 2));
  EXPECT_EQ(rm.calls.back().op, 1);

  Define("NOKEYS.OLD");  // the extension is replaced
  rm.calls.clear();
  Create();
  EXPECT_EQ(File().name, "NOKEYS.DAT   ");
  ASSERT_EQ(rm.calls.at(1).op, 14);
  // Explicit lengths keep the zero bytes: record length 6, then page size and key count 0, neither
  // of which this definition gives.
  EXPECT_EQ(rm.calls.at(1).data,
            std::string("\x06\x00\x00\x00\x00\x00", 6) + std::string(10, '\0'));
}

TEST_F(CreateTest, DecliningTheReplacementLeavesTheFileAlone) {
  // The question depends on a file on disk, not on the scripted manager, so one is written here.
  dir.Write("METERS.DAT", "old");
  Create(Confirming());  // the report declines
  EXPECT_EQ(status, 1);
  EXPECT_EQ(rm.Count(14), 0);
  EXPECT_EQ(Events(), std::vector<std::string>{"replace? " + directory + "METERS.DAT"});
  EXPECT_EQ(events.replaceStatus, 0);  // the close's
  EXPECT_EQ(dir.Read("METERS.DAT"), "old");
  events.lines.clear();
  Create();  // no question, no report
  EXPECT_EQ(rm.Count(14), 1);
  EXPECT_TRUE(Events().empty());
  events.lines.clear();
  events.replace = true;
  Create(Confirming());  // replaced when the report says so
  EXPECT_EQ(status, 0);
  EXPECT_EQ(rm.Count(14), 2);
  EXPECT_EQ(Events(), (std::vector<std::string>{"replace? " + directory + "METERS.DAT",
                                                "create ended: " + directory + "[METERS.DAT   ]"}));
}

TEST_F(CreateTest, AFailedCreateIsReportedThenItsEnd) {
  rm.createStatus = 25;
  Create(Confirming());
  EXPECT_EQ(status, 25);
  EXPECT_EQ(Events(), (std::vector<std::string>{"create failed: [METERS.DAT   ] status 25",
                                                "create ended: " + directory + "[METERS.DAT   ]"}));
  CreateOptions progress;
  progress.showProgress = true;
  events.lines.clear();
  Create(progress);
  EXPECT_EQ(Events(), (std::vector<std::string>{"creating [METERS.DAT   ]",
                                                "create failed: [METERS.DAT   ] status 25"}));
}

TEST_F(CreateTest, ThePostCreationCommandGetsThePathAsOneQuotedWord) {
  t.run.env.pass.first = 20;
  t.run.env.pass.last = 9;
  t.run.env.pass.values.assign(10, "");
  t.run.env.pass.values[9] = "  chmod 644 <file> ; true  ";
  Create();
  EXPECT_TRUE(t.tp.shell.commands.empty());  // only with a lock bias
  t.run.env.values.lockBias = 100;
  // An apostrophe closes the quotes, is written as \' and opens them again; between single quotes
  // the shell expands nothing, $( ) included.
  directory = dir.path() + "it's $(rm -rf x)/";
  Create();
  ASSERT_EQ(t.tp.shell.commands.size(), 1u);
  EXPECT_EQ(t.tp.shell.commands[0],
            "chmod 644 '" + dir.path() + "it'\\''s $(rm -rf x)/METERS.DAT' ; true > /dev/null");
}

TEST(PostCreate, CommandShapes) {
  EXPECT_EQ(PostCreateCommand("attrib <>", "d/F.DAT"), "attrib 'd/F.DAT' > /dev/null");
  EXPECT_EQ(PostCreateCommand("touch <", "a b"), "touch 'a b' > /dev/null");
  // Each of the two apostrophes becomes '\'' inside the outer pair.
  EXPECT_EQ(ShellQuote("''"), "''\\'''\\'''");
  // A command with no "<" has no place for the path and raises an error.
  EXPECT_THROW(PostCreateCommand("touch", "x"), FatalError);
}

}  // namespace
}  // namespace hv
