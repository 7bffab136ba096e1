/*
 * Runs the reader over small dictionaries written on the spot and checks what each leaves in file
 * slot 1 and which events it reports. A test writes the text, may preset the run, reads a name,
 * then looks at the result, the events and the model. The run lives as long as the test, so a
 * second read meets what the first left in the slot, and several tests depend on that. Failed
 * reads are told apart by the error number in the closing report.
 */
#include "dictionary/dictionary_reader.h"

#include <gtest/gtest.h>

#include "environment/text_ops.h"
#include "testing/data_test_run.h"
#include "testing/dictionary_events.h"

namespace hv {
namespace {

// A reader run with a dictionary written into a temporary directory.
struct ReaderTest : ::testing::Test {
  // Shared by the Read calls of one test; GoogleTest builds a new fixture for the next test, so
  // nothing carries over.
  testing::TestDataRun t;
  testing::DictionaryEvents events;
  testing::TempDir dir;
  std::string dict;
  bool read = false;

  void Write(const std::string& text) { dict = dir.Write("HV6CRET.FYL", text); }
  // Reads into slot 1, the one the accessors below look at. Events pile up over calls until a test
  // clears them.
  void Read(const std::string& name, const ReadOptions& options = ReadOptions{}) {
    read = ReadDictionary(t.run, events, 1, dict, name, options);
  }
  const std::vector<std::string>& Events() const { return events.lines; }
  FileDef& File() { return t.run.model.fileDefs.at(1); }
  FieldDef& Field(int k) { return t.run.model.fieldDefs.at(1, k); }
  KeyDef& Key(int k) { return t.run.model.keyDefs.at(1, k); }
};

const char* const kTwoKeys =
    "DEFINE FILE NAME: METERS\r\n"
    "DEFINE SCREEN PROMPT: Meters\r\n"
    "DEFINE FILE PATH: 6\r\n"
    "DEFINE PAGE SIZE: 1024.5\r\n"
    "DEFINE FILE FLAGS: 101\r\n"
    "DEFINE ALLOCATION SIZE: 2.5\r\n"
    "DEFINE NUMBER OF FIELDS: 3\r\n"
    "DEFINE FIELD(0): Meter No; 10; METER(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): Size; 2; SIZE(2); I; N; 000000; 2\r\n"
    "DEFINE FIELD(2): Reading; 8; READ(1); $; N; #,##0.00; 3\r\n"
    "DEFINE FIELD(3): Account; 6; ACCT(1); C; C; ; 4\r\n"
    "DEFINE KEY(0) Meter No\r\n"
    "DEFINE KEY SEGMENT(Meter No): 10000; 0;\r\n"
    "DEFINE KEY SEGMENT(Size): 100000011; 32; 14\r\n"
    "DEFINE KEY(1) Account and reading\r\n"
    "DEFINE KEY SEGMENT(Reading+Account): 1; 0;\r\n"
    "DEFINE FILE NAME: OTHER\r\n"
    "DEFINE NUMBER OF FIELDS: 0\r\n";

TEST_F(ReaderTest, ATwoKeyFileGivesItsLayoutKeysAndCreateStructure) {
  Write(kTwoKeys);
  // Set before the read because keyLength adds up only the segments of this key: 14 bytes for key
  // 1, where key 0 would give 12.
  File().keyNumber = 1;
  Read("METERS");
  ASSERT_TRUE(read);
  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(t.log.shown.empty());
  EXPECT_EQ(File().name, "METERS       ");
  EXPECT_EQ(File().prompt, "Meters" + std::string(24, ' '));
  EXPECT_EQ(File().pageSize, 1024);  // 1024.5 to the even neighbour
  EXPECT_EQ(File().allocPages, 2);
  EXPECT_EQ(File().fileFlags, 5);
  EXPECT_EQ(File().pathParam, 6);
  EXPECT_EQ(File().lastField, 3);
  EXPECT_EQ(File().definedRecLen, 26);
  EXPECT_EQ(File().keyCount, 2);
  EXPECT_EQ(File().lastSegment, 2);
  EXPECT_EQ(File().keyLength, 14);
  EXPECT_EQ(Field(2).position, 13);
  EXPECT_EQ(Field(3).position, 21);
  EXPECT_EQ(Field(1).picture, "000000" + std::string(19, ' '));
  EXPECT_EQ(Key(0).length, 12);
  // A C segment shows its length in bytes, another type the width of its picture: Size has 2
  // bytes, but its picture 000000 gives I6.
  EXPECT_EQ(Key(0).typeList, "/C10/I6" + std::string(13, ' '));
  EXPECT_EQ(Key(0).highPattern.substr(0, 12), std::string(9, '\xFF') + "\x7F\xFF\x7F");
  EXPECT_EQ(Key(0).highPattern.substr(12), std::string(208, ' '));
  EXPECT_EQ(Key(1).typeList, "/$8" + std::string(17, ' '));

  std::string structure = t.run.model.fileSpecs.at(1);
  for (int s = 0; s <= 2; ++s) structure += t.run.model.keySegSpecs.at(1, s);
  // Numbers stand low byte first: 1a 00 is the record length 26, 00 04 the page size 1024. In the
  // Size row 03 01 is the binary flag text 100000011, or 259, and 0e and 20 are its 14 and 32. The
  // last row's type 1 follows from the letter $, as its line leaves that item blank. The length 64
  // is passed because a plain literal would end at its first zero byte.
  const std::string expected(
      "\x1a\x00\x00\x04\x02\x00\x00\x00\x00\x00\x05\x00\x00\x00\x02\x00"   // file
      "\x01\x00\x0a\x00\x10\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"   // Meter No
      "\x0b\x00\x02\x00\x03\x01\x00\x00\x00\x00\x0e\x20\x00\x00\x00\x00"   // Size
      "\x0d\x00\x0e\x00\x01\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00",  // Reading+Account
      64);
  EXPECT_EQ(structure, expected);

  // The value tables are sized and the character values have their widths.
  EXPECT_EQ(t.run.model.charValues.at(1, 0), std::string(10, ' '));
  EXPECT_EQ(t.run.model.charValues.at(1, 1), std::string(6, ' '));
  // Bounds are the highest slot numbers named, not counts: SIZE(2) alone gives 2.
  EXPECT_EQ(t.run.model.intValues.bound(), 2);
  EXPECT_EQ(t.run.model.currencyValues.bound(), 1);
  EXPECT_FALSE(t.run.env.channels.IsOpen(1));
}

TEST_F(ReaderTest, TheHeaderAndProgressAreAskedForOnlyByTheOptions) {
  Write(kTwoKeys);
  Read("METERS");
  EXPECT_TRUE(Events().empty());
  ReadOptions progress;
  progress.showProgress = true;
  Read("METERS", progress);
  EXPECT_EQ(Events(), std::vector<std::string>{"reading METERS"});
  events.lines.clear();
  ReadOptions header;
  header.drawHeader = true;
  Read("METERS", header);
  EXPECT_EQ(Events(), std::vector<std::string>{"header"});
}

TEST_F(ReaderTest, TheFirstDefinitionWhoseNameOccursInTheSoughtNameWins) {
  // Order in the file decides, not the closest match: RATE and RATES both occur in invrates,
  // whatever the case, and RATE stands first. Length 3 shows that its lines were used.
  Write(
      "DEFINE FILE NAME: RATE\r\nDEFINE NUMBER OF FIELDS: 0\r\n"
      "DEFINE FIELD(0): First; 3; A(0); C; C; ; 1\r\n"
      "DEFINE FILE NAME: RATES\r\nDEFINE NUMBER OF FIELDS: 0\r\n"
      "DEFINE FIELD(0): Second; 4; A(0); C; C; ; 1\r\n");
  Read("invrates");
  ASSERT_TRUE(read);
  EXPECT_EQ(File().name, "RATE         ");
  EXPECT_EQ(Field(0).length, 3);
}

TEST_F(ReaderTest, AnEmptyDefinitionNameMatchesAnyName) {
  // An empty text occurs in any name, so this definition fits whatever is sought.
  Write(
      "DEFINE FILE NAME:\r\nDEFINE NUMBER OF FIELDS: 0\r\n"
      "DEFINE FIELD(0): Only; 5; A(0); C; C; ; 1\r\n");
  Read("ANYTHING");
  EXPECT_TRUE(read);
  EXPECT_EQ(File().name, std::string(13, ' '));
  EXPECT_EQ(File().definedRecLen, 5);
}

TEST_F(ReaderTest, ADefinitionWithNoLinesKeepsTheSlotButForTheResets) {
  Write(std::string(kTwoKeys) + "DEFINE FILE NAME: EMPTY");
  // Fills the slot first, so the checks can tell values that are reset from values left by METERS.
  Read("METERS");
  ASSERT_TRUE(read);
  Read("EMPTY");
  ASSERT_TRUE(read);
  EXPECT_EQ(File().name, "EMPTY        ");
  EXPECT_EQ(File().definedRecLen, 0);
  EXPECT_EQ(File().keyCount, 0);
  EXPECT_EQ(File().keyLength, 0);
  // -1 lets the first segment line of the next definition take number 0.
  EXPECT_EQ(File().lastSegment, -1);
  EXPECT_EQ(File().lastField, 3);
  EXPECT_EQ(File().pageSize, 1024);
  EXPECT_EQ(Field(3).name, "Account        ");
}

TEST_F(ReaderTest, ASecondReadWithFewerKeysLeavesTheLaterKeysBehind) {
  Write(std::string(kTwoKeys) +
        "DEFINE FILE NAME: SMALL\r\nDEFINE NUMBER OF FIELDS: 0\r\n"
        "DEFINE FIELD(0): Code; 4; A(0); C; C; ; 1\r\n"
        "DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(Code): 0; 0;\r\n");
  Read("METERS");
  Read("SMALL");
  ASSERT_TRUE(read);
  EXPECT_EQ(File().keyCount, 1);
  EXPECT_EQ(Key(0).typeList, "/C4" + std::string(17, ' '));
  // The old key 1 is still in the table, so keyCount, not the table, tells which keys belong to
  // the file.
  EXPECT_EQ(Key(1).typeList, "/$8" + std::string(17, ' '));
  EXPECT_EQ(t.run.model.fileSpecs.at(1).substr(0, 6),
            std::string("\x04\x00\x00\x04\x01\x00", 6));  // page size kept
}

TEST_F(ReaderTest, AFieldOutOfOrderIsReportedThenTheHandlersFailure) {
  // The leading x belongs to no definition but is counted, which puts the field line at 4. The
  // first field has to be number 0, so 1 is out of order.
  Write(
      "x\r\nDEFINE FILE NAME: BAD\r\nDEFINE NUMBER OF FIELDS: 1\r\n"
      "DEFINE FIELD(1): One; 4; A(0); C; C; ; 1\r\n");
  Read("BAD");
  EXPECT_FALSE(read);
  ASSERT_EQ(Events(),
            (std::vector<std::string>{"field out of order at line 4", "failed: error 201"}));
  const DefinitionFault& fault = events.faults.at(0);
  EXPECT_EQ(fault.refusal, "");
  EXPECT_EQ(fault.lineCount, 4);
  EXPECT_EQ(fault.line, "DEFINE FIELD(1): One; 4; A(0); C; C; ; 1");
  EXPECT_EQ(fault.errorNumber, 201);
}

TEST_F(ReaderTest, QuietOptionSuppressesOnlyTheHandlersFailure) {
  // Field 1 is next in order but the last field is 0, so the report says beyond the last, not out
  // of order.
  Write(
      "DEFINE FILE NAME: BAD\r\nDEFINE NUMBER OF FIELDS: 0\r\n"
      "DEFINE FIELD(0): One; 4; A(0); C; C; ; 1\r\n"
      "DEFINE FIELD(1): Two; 4; A(0); C; C; ; 1\r\n");
  ReadOptions quiet;
  quiet.reportFailure = false;
  Read("BAD", quiet);
  EXPECT_FALSE(read);
  EXPECT_EQ(Events(), std::vector<std::string>{"field beyond the last at line 4"});
  events.lines.clear();
  Read("NOWHERE", quiet);
  EXPECT_FALSE(read);
  EXPECT_EQ(Events(), std::vector<std::string>{"missing NOWHERE"});
}

TEST_F(ReaderTest, ANameNotInTheDictionaryIsReportedMissingThenFailed) {
  Write(kTwoKeys);
  Read("CUSTOMER");
  EXPECT_FALSE(read);
  ASSERT_EQ(Events(), (std::vector<std::string>{"missing CUSTOMER", "failed: error 201"}));
  EXPECT_EQ(events.faults.at(0).lineCount, 18);
}

TEST_F(ReaderTest, AMissingDictionaryIsError53) {
  // Assigned without Write, so the path leads to no file and the open itself fails.
  dict = dir.path() + "NONE.FYL";
  Read("METERS");
  EXPECT_FALSE(read);
  ASSERT_EQ(Events(), std::vector<std::string>{"failed: error 53"});
}

TEST_F(ReaderTest, APassthruLengthComesFromTheParameterOrTheBrackets) {
  t.run.env.pass.first = 20;
  t.run.env.pass.last = 9;
  t.run.env.pass.values.assign(10, "");
  Write(
      "DEFINE FILE NAME: P\r\nDEFINE NUMBER OF FIELDS: 0\r\n"
      "DEFINE FIELD(0): Name; pt$(3)[10]; A(0); C; C; ; 1\r\n");
  // A text that reads as 0 falls back to the 10 in square brackets, be it empty, blank or abc. 7.5
  // rounds to its even neighbour 8.
  const std::pair<std::string, int> cases[] = {{"", 10},    {"   ", 10}, {"0", 10},
                                               {"abc", 10}, {"24", 24},  {" 7.5 ", 8}};
  for (const auto& [param, length] : cases) {
    t.run.env.pass.values[3] = param;
    Read("P");
    ASSERT_TRUE(read) << param;
    EXPECT_EQ(Field(0).length, length) << param;
  }
}

// In the first case B starts at byte 5 and A ends at 4, so the length is 1 + 4 - 1 - 5 + 1 = 0, an
// invalid argument. In the second no key exists yet, so key -1 is looked up, outside the table.
TEST_F(ReaderTest, RefusalsEndInTheHandler) {
  // Each definition line breaks the definition in its own way; the error
  // number that the closing report carries says how.
  const std::pair<std::string, int> cases[] = {
      {"DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(B+A): 0; 0;", 5},  // first after last
      {"DEFINE KEY SEGMENT(A): 0; 0;", 9},                     // segment before any key
      {"DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(A: 0; 0;", 5},     // no ")"
      {"DEFINE FIELD(2): C; 1; X(0); I; N; ; 1", 201},         // too short for "I"
      {"DEFINE FIELD(2): C; 4; X(-1); L; N; ; 1", 9},          // negative value slot
      {"DEFINE FIELD(2): C; 99999; X(0); C; C; ; 1", 6},       // too large
      {"DEFINE FIELD(2): C; 1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20", 9},
  };
  for (const auto& [line, error] : cases) {
    // Two good fields come first, so the added line is what fails; last field number 2 leaves room
    // for FIELD(2).
    Write(
        "DEFINE FILE NAME: F\r\nDEFINE NUMBER OF FIELDS: 2\r\n"
        "DEFINE FIELD(0): A; 4; A(0); C; C; ; 1\r\n"
        "DEFINE FIELD(1): B; 4; B(1); C; C; ; 1\r\n" +
        line + "\r\n");
    events.lines.clear();
    events.faults.clear();
    Read("F");
    EXPECT_FALSE(read) << line;
    // Only the refusal of a field too short for its type has no report of
    // its own, so the closing report says why.
    EXPECT_EQ(Events(), std::vector<std::string>{"failed: error " + std::to_string(error)}) << line;
    ASSERT_EQ(events.faults.size(), 1u) << line;
    EXPECT_EQ(events.faults.back().errorNumber, error) << line;
    EXPECT_EQ(events.faults.back().refusal.empty(), error != 201) << line;
  }
  EXPECT_EQ(events.faults.back().line.substr(0, 15), "DEFINE FIELD(2)");
}

TEST_F(ReaderTest, AnUnlistedTypeLetterIsKeptAndItsKeyTypeIs255) {
  Write(
      "DEFINE FILE NAME: T\r\nDEFINE NUMBER OF FIELDS: 1\r\n"
      "DEFINE FIELD(0): Odd; 3; A(7); X; C; ; 1\r\n"
      "DEFINE FIELD(1): Code; 2; B(0); C; C; ; 1\r\n"
      "DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(Odd): 0; 0;\r\n");
  // The letter is met twice: by the field line, and by the segment line, which needs a key type
  // because its third item is blank.
  Read("T");
  ASSERT_TRUE(read);
  EXPECT_EQ(Events(), (std::vector<std::string>{"unlisted type X in MaxDataTypes",
                                                "unlisted type X in KeyType%"}));
  EXPECT_EQ(Field(0).dataType, 'X');
  EXPECT_EQ(t.run.model.maxCharSlot, 0);
  // KeyType gives -1 and the specification keeps its low byte, 255.
  EXPECT_EQ(static_cast<unsigned char>(t.run.model.keySegSpecs.at(1, 0)[10]), 255);
}

TEST_F(ReaderTest, AnUnknownSegmentFieldIsReportedThenTheFailure) {
  // Blanks around the names are dropped before the lookup, so Code is found and Nothing is the one
  // reported.
  Write(
      "DEFINE FILE NAME: K\r\nDEFINE NUMBER OF FIELDS: 0\r\n"
      "DEFINE FIELD(0): Code; 2; B(0); C; C; ; 1\r\n"
      "DEFINE KEY(0)\r\nDEFINE KEY SEGMENT(Code + Nothing ): 0; 0;\r\n");
  Read("K");
  EXPECT_FALSE(read);
  EXPECT_EQ(Events(), (std::vector<std::string>{"no field [Nothing        ] in [K            ]",
                                                "failed: error 201"}));
}

TEST_F(ReaderTest, EveryDefinitionOfTheDemoSuiteReadsCleanly) {
  dict = HV_SOURCE_DIR "/samples/demo/HV6CRET.FYL";
  const char* names[] = {"PROPERTY", "CUSTOMER", "ACCOUNTS", "ACNTRATE", "METERS",
                         "INVOICE",  "HVDETAIL", "HVSUBDTL", "HV2GL",    "RATES",
                         "RATEDTL",  "INVCHIST", "INVCRATE", "RATELBL",  "RATECLS"};
  for (const char* name : names) {
    Read(name);
    EXPECT_TRUE(read) << name;
    // Catches a definition taken by mistake because its shorter name occurs in the sought one.
    EXPECT_EQ(TrimText(Trim::kTrailing, File().name), name);
    EXPECT_GT(File().keyCount, 0) << name;
    // keyNumber is still 0, so keyLength has to be that of key 0.
    EXPECT_EQ(File().keyLength, Key(0).length) << name;
  }
  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(t.log.shown.empty());
}

}  // namespace
}  // namespace hv
