// What hvtool's commands say, and which exit status they give, when a user
// hands them the wrong thing: a directory where a file belongs, a file that
// is not a dictionary, a data file that is not there, a file where the output
// directory belongs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/hvtool/data/data_commands.h"
#include "apps/hvtool/data/info_commands.h"
#include "apps/hvtool/export/export_command.h"
#include "testing/fakes.h"

namespace hv::tool {
namespace {

// Two character fields of 6 and 10 bytes make a record of 16 bytes, the length the record-length
// test below relies on. Field 0 is the one key.
const char* const kDictionary =
    "DEFINE FILE NAME: ACCOUNTS\r\n"
    "DEFINE PAGE SIZE: 1024\r\n"
    "DEFINE NUMBER OF FIELDS: 1\r\n"
    "DEFINE FIELD(0): Account No; 6; ACCT(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): Name; 10; NAME(1); C; C; ; 2\r\n"
    "DEFINE KEY(0)\r\n"
    "DEFINE KEY SEGMENT(Account No): 100000000; 0;\r\n";

// Every test gets a new fixture, and so a directory and data file of its own. dir must stay
// declared first, since dict and data are made from it.
struct WrongInputTest : ::testing::Test {
  testing::TempDir dir;
  std::string dict = dir.Write("HV6CRET.FYL", kDictionary);
  std::string data = dir.path() + "ACCOUNTS.DAT";
  std::ostringstream out, err;

  // Makes the data file with hvtool's own load, one record in it. The ASSERT keeps a test's body
  // from running when that fails, and clearing out lets the tests compare it from empty.
  void SetUp() override {
    std::istringstream in("ACCOUNT NO\tNAME\t\r\nA-0001\tJones\t\r\n");
    ASSERT_EQ(RunLoad(dict, "ACCOUNTS", data, "tsv", 0, in, "in.txt", out, err), 0) << err.str();
    out.str("");
  }
  std::string Said() const { return err.str(); }
};

// Covers two reports of the same mistake: RunTables and RunSchema say what is wrong with the
// dictionary itself, while RunCreate, which looks for one definition, also names the definition it
// did not find.
TEST_F(WrongInputTest, ADictionaryThatIsADirectoryOrHoldsNoDefinitionFails) {
  const std::string notDictionary = dir.Write("NOTES.TXT", "DATA/\r\nLPT1:\r\n");
  struct Case {
    std::string dictionary, said;
  };
  for (const Case& c : {Case{dir.path(), "is a directory"},
                        Case{notDictionary, "holds no definition"}, Case{data, "holds no"}}) {
    err.str("");
    EXPECT_EQ(RunTables(c.dictionary, "", out, err), 1) << c.dictionary;
    EXPECT_NE(Said().find(c.said), std::string::npos) << Said();
    // Emptied between the two commands, so that what RunTables said cannot satisfy the check on
    // RunSchema.
    err.str("");
    EXPECT_EQ(RunSchema(c.dictionary, {}, SchemaOptions{}, "", out, err), 1) << c.dictionary;
    EXPECT_NE(Said().find(c.said), std::string::npos) << Said();
  }
  EXPECT_EQ(out.str(), "");
  // A definition read from them names the dictionary it is not in.
  err.str("");
  EXPECT_EQ(RunCreate(dir.path(), "ACCOUNTS", dir.path() + "X.DAT", 0, out, err), 1);
  EXPECT_NE(Said().find("dictionary " + dir.path() + " is a directory"), std::string::npos)
      << Said();
  err.str("");
  EXPECT_EQ(RunCreate(notDictionary, "ACCOUNTS", dir.path() + "X.DAT", 0, out, err), 1);
  EXPECT_NE(Said().find("no definition of ACCOUNTS in the dictionary " + notDictionary),
            std::string::npos)
      << Said();
}

// A directory opened as a stream yields no bytes, just as an empty file does, so the load must
// tell the two apart and must not report zero records as done.
TEST_F(WrongInputTest, LoadFromADirectoryIsAFailureNotAnEmptyInput) {
  for (const std::string format : {"tsv", "hex"}) {
    std::ifstream input(dir.path(), std::ios::binary);
    // The test rests on the open succeeding; where it failed, RunLoad would meet another fault
    // than the one meant here.
    ASSERT_TRUE(input.is_open());
    err.str("");
    EXPECT_EQ(
        RunLoad(dict, "ACCOUNTS", dir.path() + "NEW.DAT", format, 0, input, dir.path(), out, err),
        1)
        << format;
    EXPECT_NE(Said().find("cannot be read"), std::string::npos) << Said();
    EXPECT_EQ(out.str(), "");
    // Both formats load to the same name, so this check also gives the second round a clean start.
    EXPECT_FALSE(std::ifstream(dir.path() + "NEW.DAT").is_open()) << "the created file stayed";
  }
}

TEST_F(WrongInputTest, AMissingDataFileIsNotExportedAndTheOthersAre) {
  ExportOptions o;
  // The missing file comes first on purpose: the export must go on past it to ACCOUNTS.DAT and
  // still end with status 1.
  o.inputs = {dir.path() + "NOSUCH.DAT", data};
  o.dictionary = dict;
  EXPECT_EQ(RunExport(o, out, err), 1);
  EXPECT_NE(Said().find(dir.path() + "NOSUCH.DAT not exported completely: not found"),
            std::string::npos)
      << Said();
  // With no output named, the text lands beside the data file, and it equals the text SetUp
  // loaded.
  EXPECT_EQ(dir.Read("ACCOUNTS.TXT"), "ACCOUNT NO\tNAME\t\r\nA-0001\tJones\t\r\n");
}

TEST_F(WrongInputTest, AFileGivenAsTheOutputDirectoryIsNamedAsNotADirectory) {
  ExportOptions o;
  o.inputs = {data};
  o.output = dict;
  // Status 2, where a data file that is missing gives 1: the options are refused before any export
  // begins.
  EXPECT_EQ(RunExport(o, out, err), 2);
  EXPECT_NE(Said().find("the output directory " + dict + " is not a directory"), std::string::npos)
      << Said();
  err.str("");
  // A missing output directory is reported, not created.
  o.output = dir.path() + "nosuch";
  EXPECT_EQ(RunExport(o, out, err), 2);
  EXPECT_NE(Said().find("does not exist"), std::string::npos) << Said();
  // The other way round: a directory where the database file belongs.
  err.str("");
  o.output = dir.path();
  o.format.format = Format::kSqlite;
  EXPECT_EQ(RunExport(o, out, err), 2);
  EXPECT_EQ(Said(), "hvtool: export: " + dir.path() + " is a directory: name the database file\n");
}

// txt is hvexport's own text file: raw values would make it another file.
// Nothing is written; UTF-8 text is taken.
TEST_F(WrongInputTest, RawValuesAreRefusedForTxt) {
  ExportOptions o;
  o.inputs = {data};
  o.dictionary = dict;
  o.format.style = ValueStyle::kRaw;
  EXPECT_EQ(RunExport(o, out, err), 2);
  EXPECT_EQ(Said(),
            "hvtool: export: txt is hvexport's own text file, its numbers through their "
            "pictures: raw values are for the other formats\n");
  // The refusal must come before the output is opened, or an empty ACCOUNTS.TXT would be left
  // behind.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "ACCOUNTS.TXT"));
  err.str("");
  o.format.style = ValueStyle::kFormatted;
  o.format.utf8 = true;
  EXPECT_EQ(RunExport(o, out, err), 0) << Said();
  // The record holds only ASCII, so its UTF-8 text has the same bytes as the default export.
  EXPECT_EQ(dir.Read("ACCOUNTS.TXT"), "ACCOUNT NO\tNAME\t\r\nA-0001\tJones\t\r\n");
}

TEST_F(WrongInputTest, ADefinitionOfAnotherRecordLengthIsNamedOnTheFilesLine) {
  // A file of 20-byte records read by a definition of 16 bytes.
  const std::string wide = dir.path() + "WIDE.DAT";
  // The 20 asks for a record length other than the definition's 6 + 10 = 16, and the new file
  // holds no records.
  ASSERT_EQ(RunCreate(dict, "ACCOUNTS", wide, 20, out, err), 0) << Said();
  out.str("");
  ExportOptions o;
  o.inputs = {wide};
  o.dictionary = dict;
  o.definition = "ACCOUNTS";
  // Differing lengths are no failure: the export ends with 0 and adds a note to the file's line.
  EXPECT_EQ(RunExport(o, out, err), 0) << Said();
  EXPECT_EQ(out.str(),
            wide + ": 0 records to " + dir.path() +
                "WIDE.TXT (definition ACCOUNTS is 16 bytes, the file's records are 20)\n");
  out.str("");
  o.inputs = {data};
  // Without a named definition the export finds the fitting one itself; both lengths are 16, so
  // the line carries no note.
  o.definition.clear();
  EXPECT_EQ(RunExport(o, out, err), 0) << Said();
  EXPECT_EQ(out.str(), data + ": 1 records to " + dir.path() + "ACCOUNTS.TXT\n");
}

TEST_F(WrongInputTest, AnOutputThatCannotBeWrittenIsNamedAsTheUserNamedIt) {
  // A directory where the output goes: named as what it is.
  const std::string out_dir = dir.path() + "out/";
  // Makes out/ and, inside it, a directory with the very name the export wants to write. The
  // output directory itself is therefore valid, and the failure comes at the file, with status 1
  // and not 2.
  std::filesystem::create_directories(out_dir + "ACCOUNTS.TXT");
  ExportOptions o;
  o.inputs = {data};
  o.dictionary = dict;
  o.output = out_dir;
  EXPECT_EQ(RunExport(o, out, err), 1);
  EXPECT_NE(Said().find("not exported completely: cannot write " + out_dir +
                        "ACCOUNTS.TXT (it is a directory)"),
            std::string::npos)
      << Said();
}

TEST_F(WrongInputTest, ADirectoryGivenAsADataFileIsNamedAsOne) {
  EXPECT_EQ(RunCount({data, dir.path()}, out, err), 1);
  // With several paths each count carries its path, while a single path gives the bare number, as
  // the test of blanks in a path shows. The good file is counted although the other fails.
  EXPECT_EQ(out.str(), data + ": 1\n");
  EXPECT_EQ(Said(), "hvtool: count: " + dir.path() + " is a directory, not a data file\n");
  err.str("");
  EXPECT_EQ(RunDump(dir.path(), 0, false, out, err), 1);
  EXPECT_EQ(Said(), "hvtool: dump: " + dir.path() + " is a directory, not a data file\n");
}

// Blanks stand in both the directory and the file name, so a cut at either one would show.
TEST_F(WrongInputTest, APathWithBlanksIsTakenAsItIs) {
  std::filesystem::create_directory(dir.path() + "My Data");
  const std::string blanks = dir.path() + "My Data/NEW ACCOUNTS.DAT";
  std::istringstream in("ACCOUNT NO\tNAME\t\r\nA-0001\tJones\t\r\nA-0002\tSmith\t\r\n");
  EXPECT_EQ(RunLoad(dict, "ACCOUNTS", blanks, "tsv", 0, in, "in.txt", out, err), 0) << Said();
  out.str("");
  EXPECT_EQ(RunCount({blanks}, out, err), 0) << Said();
  EXPECT_EQ(out.str(), "2\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "My")) << "the path was cut at a blank";
  // Exactly one entry: a path cut at the second blank would have left a file NEW here.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() + "My Data"),
                          std::filesystem::directory_iterator()),
            1);
}

// Count and dump must give the same reason for the same path, each behind its own prefix. The
// whole text is compared, so anything more on the error stream fails too.
TEST_F(WrongInputTest, APathThatCannotBeTakenIsNamedForWhatItIs) {
  const std::string notDirectory = dir.Write("AFILE", "a file where a directory belongs");
  // A name of 304 characters is over the 255 that common file systems take for one component.
  const std::string tooLong = dir.path() + std::string(300, 'n') + ".DAT";
  const std::pair<std::string, std::string> cases[] = {
      // The record manager takes the blanks at a name's end for its padding.
      {data + " ", "the data file's path \"" + data +
                       " \" is empty or ends with a blank, which the record manager cannot take"},
      {notDirectory + "/ACCOUNTS.DAT", notDirectory + "/ACCOUNTS.DAT not found: " + notDirectory +
                                           "/ is not a directory (a regular file)"},
      {tooLong, tooLong + " cannot be reached: its path is too long"},
      {dir.path() + "NOSUCH.DAT", dir.path() + "NOSUCH.DAT not found"}};
  for (const auto& [path, said] : cases) {
    err.str("");
    EXPECT_EQ(RunCount({path}, out, err), 1) << path;
    EXPECT_EQ(Said(), "hvtool: count: " + said + "\n");
    err.str("");
    EXPECT_EQ(RunDump(path, 0, false, out, err), 1) << path;
    EXPECT_EQ(Said(), "hvtool: dump: " + said + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists(data + " ")) << "a file was made for the name";
}

}  // namespace
}  // namespace hv::tool
