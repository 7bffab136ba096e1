#include "apps/hvexport/file_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "apps/hvexport/export_file.h"
#include "apps/hvexport/fatal.h"
#include "engine/record_engine.h"
#include "testing/allocation_count.h"
#include "testing/export_test_run.h"
#include "testing/test_suite.h"

namespace hv {
namespace {

using testing::Chars;
using testing::Currency;
using testing::Int16;

const char* const kDictionary =
    "DEFINE FILE NAME: PROPERTY\r\n"
    "DEFINE FILE PATH: 6\r\n"
    "DEFINE PAGE SIZE: 1024\r\n"
    "DEFINE NUMBER OF FIELDS: 2\r\n"
    "DEFINE FIELD(0): Property Id; 6; PROPID(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): Year Built; 2; YEAR(0); I; N; 0000; 2\r\n"
    "DEFINE FIELD(2): Value; 8; VALUE(0); $; N; #,##0.00; 3\r\n"
    "DEFINE KEY(0) Property Id\r\n"
    "DEFINE KEY SEGMENT(Property Id): 0; 0;\r\n"
    "DEFINE FILE NAME: ZONES\r\n"
    "DEFINE PAGE SIZE: 1024\r\n"
    "DEFINE NUMBER OF FIELDS: 0\r\n"
    "DEFINE FIELD(0): Zone; 4; ZONE(0); C; C; ; 1\r\n"
    "DEFINE KEY(0) Zone\r\n"
    "DEFINE KEY SEGMENT(Zone): 1001; 32;\r\n"
    "DEFINE FILE NAME: CUSTOMER\r\n"
    "DEFINE PAGE SIZE: 1024\r\n"
    "DEFINE NUMBER OF FIELDS: 0\r\n"
    "DEFINE FIELD(0): Name; 10; NAME(1); C; C; ; 1\r\n"
    "DEFINE KEY(0) Name\r\n"
    "DEFINE KEY SEGMENT(Name): 0; 0;\r\n";

std::string Property(const std::string& id, int16_t year, int64_t value) {
  return Chars(id, 6) + Int16(year) + Currency(value);
}

const std::string kHeader = "PROPERTY ID\tYEAR BUILT\tVALUE\t\r\n";
const std::string kLines[] = {"P-001\t1955\t1,250.00\t\r\n", "P-002\t1990\t   75.50\t\r\n",
                              "P-003\t2011\t    0.00\t\r\n"};

// An engine that takes the names in its key buffers from the file system.
engine::EngineOptions NamesFrom(FileSystem& files) {
  engine::EngineOptions options;
  options.files = &files;
  return options;
}

// The engine, with every call of operation `failOp` after the first
// `callsBeforeFailure` answered by `failure` (as a damaged page or a lock
// held too long would).
class FailingNext : public RecordManager {
 public:
  explicit FailingNext(RecordManager& inner) : inner_(inner) {}
  int16_t Call(int16_t op, std::string& positionBlock, char* data, uint16_t& dataLength,
               std::string& key, int16_t keyNumber) override {
    if (op % 100 == failOp && failure != 0 && calls++ >= callsBeforeFailure) return failure;
    return inner_.Call(op, positionBlock, data, dataLength, key, keyNumber);
  }
  int16_t failure = 0;
  int16_t failOp = 6;
  int callsBeforeFailure = 0;
  int calls = 0;

 private:
  RecordManager& inner_;
};

// The host's files, with the text file named in fullFor written to a full
// device: its temporary file is made as any other, its writes fail.
class FullDeviceFor : public PosixFileSystem {
 public:
  using PosixFileSystem::PosixFileSystem;
  std::unique_ptr<File> OpenReplacement(const std::string& target, bool writeBehind,
                                        Replacement& made, int& error) override {
    std::unique_ptr<File> file = PosixFileSystem::OpenReplacement(target, writeBehind, made, error);
    if (file == nullptr || target != fullFor) return file;
    return Open("/dev/full", FileMode::kWrite, error);
  }
  std::string fullFor;
};

struct FileExportTest : ::testing::Test {
  FileExportTest() : suite(kDictionary), failing(engine), t(&failing, &files) {
    suite.MakeDataFile("PROPERTY", {Property("P-002", 1990, 755000), Property("P-003", 2011, 0),
                                    Property("P-001", 1955, 12500000)});
    suite.MakeDataFile("CUSTOMER", {Chars("ADAMS", 10), Chars("BAKER", 10)});
    t.SetParam(6, "DATA/");
  }
  void Export(const std::string& name) { ExportDataFile(t.run, name); }
  std::string Text(const std::string& name) { return suite.Read("DATA/" + name); }
  // The temporary text files left in the data directory.
  std::vector<std::string> TemporaryFiles() {
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(suite.dir() + "DATA"))
      if (e.path().filename().string().find(".TXT.new") != std::string::npos)
        left.push_back(e.path().filename().string());
    return left;
  }

  testing::TestSuite suite;
  FullDeviceFor files{suite.dir()};  // relative names below the suite, for the engine too
  engine::RecordEngine engine{NamesFrom(files)};
  FailingNext failing;
  testing::TestRun t;
};

TEST_F(FileExportTest, TheScreenShowsTheRecordsDoneOfTheFilesRecords) {
  t.tp.keys.pollsMayRunDry = true;
  Export("PROPERTY.DAT");
  const std::string row = t.run.env.grid.RowText(11);
  EXPECT_EQ(row.substr(0, 40), std::string(40, static_cast<char>(219)));
  EXPECT_EQ(row.substr(40, 18), "  3 of 3 records  ");
  EXPECT_EQ(t.run.env.grid.RowText(10), std::string(80, ' '));
}

TEST_F(FileExportTest, EveryRecordInKeyOrderEachLineEndedByCrLf) {
  t.tp.keys.pollsMayRunDry = true;
  const std::string before = suite.Read("DATA/PROPERTY.DAT");
  Export("PROPERTY.DAT");
  EXPECT_EQ(Text("PROPERTY.TXT"), kHeader + kLines[0] + kLines[1] + kLines[2]);
  EXPECT_EQ(suite.Read("DATA/PROPERTY.DAT"), before);
  EXPECT_TRUE(t.Shown().empty());
}

TEST_F(FileExportTest, TheScreenNamesTheFileAndShowsTheLastRecordsValue) {
  t.tp.keys.pollsMayRunDry = true;
  Export("PROPERTY.DAT");
  const std::string row8 = t.run.env.grid.RowText(8);
  const std::string row9 = t.run.env.grid.RowText(9);
  EXPECT_EQ(row8.substr(0, 23), " Currently Processing: ");
  EXPECT_EQ(row8.substr(24, 8), "P-003   ");
  EXPECT_EQ(row9.substr(0, 33), "            File Name:  PROPERTY ");
}

TEST_F(FileExportTest, EscOrCtrlCEndsTheFileBeforeTheNextLineAndLaterFilesAreComplete) {
  for (const std::string abortKey : {"\x1b", "\x03"}) {
    t.tp.keys.Add({"", abortKey});
    t.tp.keys.pollsMayRunDry = false;
    Export("PROPERTY.DAT");
    EXPECT_TRUE(t.tp.keys.Empty());
    EXPECT_EQ(Text("PROPERTY.TXT"), kHeader + kLines[0]) << int(abortKey[0]);
    EXPECT_EQ(t.run.env.values.quitAnswer, "Y");
    // The next file starts afresh and is exported to its end.
    t.tp.keys.pollsMayRunDry = true;
    Export("CUSTOMER.DAT");
    EXPECT_EQ(Text("CUSTOMER.TXT"), "NAME\t\r\nADAMS\t\r\nBAKER\t\r\n");
    EXPECT_EQ(t.run.env.values.quitAnswer, "");
  }
}

TEST_F(FileExportTest, EscOnTheFirstPollLeavesTheHeaderOnly) {
  t.tp.keys.Add("\x1b");
  Export("PROPERTY.DAT");
  EXPECT_EQ(Text("PROPERTY.TXT"), kHeader);
}

TEST_F(FileExportTest, OtherKeysAreDroppedAndTheExportGoesOn) {
  t.tp.keys.Add({"a", std::string("\0;", 2), std::string("\0\x01", 2)});
  Export("PROPERTY.DAT");
  EXPECT_TRUE(t.tp.keys.Empty());
  EXPECT_EQ(Text("PROPERTY.TXT"), kHeader + kLines[0] + kLines[1] + kLines[2]);
}

TEST_F(FileExportTest, AnEmptyFileGivesTheHeaderLineOnly) {
  suite.MakeDataFile("CUSTOMER", {});
  Export("CUSTOMER.DAT");
  EXPECT_EQ(Text("CUSTOMER.TXT"), "NAME\t\r\n");
  EXPECT_TRUE(t.Shown().empty());
}

TEST_F(FileExportTest, AnExistingTextFileIsReplaced) {
  t.tp.keys.pollsMayRunDry = true;
  suite.Write("DATA/CUSTOMER.TXT", std::string(5000, 'x'));
  Export("CUSTOMER.DAT");
  EXPECT_EQ(Text("CUSTOMER.TXT"), "NAME\t\r\nADAMS\t\r\nBAKER\t\r\n");
}

TEST_F(FileExportTest, RecordsCostNoAllocationOnceTheExportRuns) {
  // The allocations of an export of a file do not grow with its records.
  t.tp.keys.pollsMayRunDry = true;
  t.tp.platform.headless = false;  // no summary, whose statistics allocate
  uint64_t cost[3] = {0, 0, 0};
  int n = 0;
  for (int records : {5, 20, 200}) {  // the first grows the run's tables
    std::vector<std::string> rows;
    for (int i = 0; i < records; ++i)
      rows.push_back(Property("P" + std::to_string(10000 + i), static_cast<int16_t>(i), i * 100));
    suite.MakeDataFile("PROPERTY", rows);
    const uint64_t before = testing::AllocationCount();
    Export("PROPERTY.DAT");
    cost[n++] = testing::AllocationCount() - before;
  }
  EXPECT_EQ(cost[2], cost[1]);
}

TEST_F(FileExportTest, AHeadlessRunSaysHowManyRecordsTheFileHoldsAndWhyLinesAreMissing) {
  // A blank zone holds only the null value, so key 0 leaves that record out.
  suite.MakeDataFile("ZONES", {Chars("NW", 4), Chars("", 4), Chars("SE", 4)});
  t.tp.keys.Add({"", "", "", "\x1b"});
  t.tp.keys.pollsMayRunDry = true;
  ExportDataFile(t.run, "ZONES.DAT");
  ExportDataFile(t.run, "PROPERTY.DAT");
  const std::string err = t.tp.diagnostics.text;
  EXPECT_EQ(Text("ZONES.TXT"), "ZONE\t\r\nNW\t\r\nSE\t\r\n");
  EXPECT_EQ(err,
            "hvexport: DATA/ZONES.DAT: 3 records, 2 lines written to DATA/ZONES.TXT, 1 record not "
            "in key 0 (a null key value leaves a record out)\n"
            "hvexport: DATA/PROPERTY.DAT: 3 records, 1 line written to DATA/PROPERTY.TXT, aborted "
            "by the user (2 records not written)\n");
}

TEST_F(FileExportTest, ATextFileThatCannotBeWrittenIsAFatalErrorWithItsNumberAndContext) {
  t.tp.keys.pollsMayRunDry = true;
  // The lines of one go to a full device, the other's text file is a
  // directory; the earlier text file stays as it was.
  files.fullFor = "DATA/PROPERTY.TXT";
  std::filesystem::create_directory(suite.dir() + "DATA/CUSTOMER.TXT");
  suite.Write("DATA/PROPERTY.TXT", "earlier property lines\r\n");
  for (const auto& [name, number, context] :
       {std::tuple{"PROPERTY.DAT", 61, "writing DATA/PROPERTY.TXT"},
        std::tuple{"CUSTOMER.DAT", 70, "creating DATA/CUSTOMER.TXT (a directory)"}}) {
    t.log.shown.clear();
    try {
      Export(name);
      FAIL() << name << " exported";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.number(), number) << name;
      EXPECT_EQ(t.run.env.values.errorContext, context);
      HandleFatalError(t.run, e);
    }
    ASSERT_EQ(t.Shown(), std::vector<int>{126}) << name;
    EXPECT_EQ(t.log.shown[0].args[3], "   Error Number:  " + std::to_string(number));
    EXPECT_EQ(t.log.shown[0].args[5], context);
  }
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
  EXPECT_EQ(Text("PROPERTY.TXT"), "earlier property lines\r\n");
  EXPECT_TRUE(std::filesystem::is_directory(suite.dir() + "DATA/CUSTOMER.TXT"));
  const std::string report = suite.Read("DATA/VOKERROR.DAT");
  EXPECT_NE(report.find("\" 61\",\""), std::string::npos) << report;
  EXPECT_NE(report.find(",\"writing DATA/PROPERTY.TXT\",\"\","), std::string::npos) << report;
  EXPECT_NE(report.find("\r\n") + 2, report.size()) << "two lines: " << report;
  EXPECT_NE(report.find("\" 70\""), std::string::npos) << report;
  EXPECT_NE(report.find(",\"creating DATA/CUSTOMER.TXT (a directory)\",\"\","), std::string::npos)
      << report;
}

TEST_F(FileExportTest, AWalkThatFailsPartWayIsShownReportedCountedAndKeepsTheEarlierText) {
  t.tp.keys.pollsMayRunDry = true;
  suite.Write("DATA/PROPERTY.TXT", "the earlier export\r\n");
  failing.failure = 2;
  failing.callsBeforeFailure = 1;
  Export("PROPERTY.DAT");
  const std::string err = t.tp.diagnostics.text;
  // Shown as a failed record operation: the key of the last record read,
  // the file, get next, the status, explained through STATUS LINK.
  ASSERT_EQ(t.Shown(), std::vector<int>{121});
  const MessageArgs& a = t.log.shown[0].args;
  EXPECT_EQ(a[0], "P-002 ");
  EXPECT_EQ(a[1], "PROPERTY.DAT ");
  EXPECT_EQ(a[2], " 6");
  EXPECT_EQ(a[3], " 2");
  EXPECT_EQ(t.run.failedFiles, 1);
  EXPECT_EQ(t.run.status, 2);
  EXPECT_EQ(t.run.env.values.errorContext, "");
  EXPECT_EQ(Text("PROPERTY.TXT"), "the earlier export\r\n");
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
  const std::string report = suite.Read("DATA/VOKERROR.DAT");
  EXPECT_NE(report.find(",\" 251\",\" "), std::string::npos) << report;
  EXPECT_NE(report.find(",\"reading DATA/PROPERTY.DAT\",\"\",\" 2\"\r\n"), std::string::npos)
      << report;
  EXPECT_EQ(err,
            "Record Manager Error\nKey: P-002\nFile: PROPERTY.DAT\nOperation: 6\nStatus: 2\n"
            "hvexport: DATA/PROPERTY.DAT: 3 records, the walk stopped at status 2 after 2 lines "
            "(1 record not written); DATA/PROPERTY.TXT is left as it was; hvtool salvage "
            "DATA/PROPERTY.DAT --output SAVED/PROPERTY.DAT saves its readable records\n")
      << err;

  // The scan goes on: the next file is exported whole.
  failing.failure = 0;
  Export("CUSTOMER.DAT");
  EXPECT_EQ(Text("CUSTOMER.TXT"), "NAME\t\r\nADAMS\t\r\nBAKER\t\r\n");
}

TEST_F(FileExportTest, AWalkThatFailsAtItsStartIsAFailureToo) {
  t.tp.keys.pollsMayRunDry = true;
  failing.failure = 85;
  failing.failOp = 23;  // get direct, where the cursor's Start makes the first record current
  Export("PROPERTY.DAT");
  ASSERT_EQ(t.Shown(), std::vector<int>{121});
  EXPECT_EQ(t.log.shown[0].args[2], " 23");
  EXPECT_EQ(t.log.shown[0].args[3], " 85");
  EXPECT_EQ(t.run.failedFiles, 1);
  EXPECT_FALSE(std::filesystem::exists(suite.dir() + "DATA/PROPERTY.TXT"));
}

TEST_F(FileExportTest, AWalkThatEndsEarlyOverAKeyThatLeavesNoRecordOutIsAFailure) {
  // The record manager finds the end of the file at once (a damaged page can
  // do that): over PROPERTY's key 0, which has no null segment, the three
  // records must have been there, so the walk ended early.
  t.tp.keys.pollsMayRunDry = true;
  suite.Write("DATA/PROPERTY.TXT", "the earlier export\r\n");
  failing.failure = 9;
  failing.failOp = 12;  // get first, where the range starts
  Export("PROPERTY.DAT");
  ASSERT_EQ(t.Shown(), std::vector<int>{121});
  EXPECT_EQ(t.log.shown[0].args[2], " 12") << "the operation of the walk, not the stat after it";
  EXPECT_EQ(t.log.shown[0].args[3], " 9");
  EXPECT_EQ(t.run.failedFiles, 1);
  EXPECT_EQ(Text("PROPERTY.TXT"), "the earlier export\r\n");
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
  const std::string report = suite.Read("DATA/VOKERROR.DAT");
  EXPECT_NE(report.find(",\" 251\",\" "), std::string::npos) << report;
  EXPECT_NE(report.find(",\"reading DATA/PROPERTY.DAT\",\"\",\" 9\"\r\n"), std::string::npos)
      << report;
  const std::string err = t.tp.diagnostics.text;
  EXPECT_NE(err.find("hvexport: DATA/PROPERTY.DAT: 3 records, the record manager ended the walk "
                     "after 0 lines (3 records not written, although key 0 leaves no record "
                     "out); DATA/PROPERTY.TXT is left as it was; hvtool salvage DATA/PROPERTY.DAT "
                     "--output SAVED/PROPERTY.DAT saves its readable records\n"),
            std::string::npos)
      << err;

  // Over a key that may leave records out (ZONES' key 0 has a null value)
  // missing records cannot be told from null keys: the export stands.
  t.log.shown.clear();
  t.tp.diagnostics.text.clear();
  failing.calls = 0;
  suite.MakeDataFile("ZONES", {Chars("NW", 4), Chars("SE", 4)});
  Export("ZONES.DAT");
  EXPECT_TRUE(t.Shown().empty());
  EXPECT_EQ(t.run.failedFiles, 1) << "only PROPERTY's";
  EXPECT_EQ(Text("ZONES.TXT"), "ZONE\t\r\n");
  EXPECT_EQ(t.tp.diagnostics.text,
            "hvexport: DATA/ZONES.DAT: 2 records, 0 lines written to DATA/ZONES.TXT, 2 records "
            "not in key 0 (a null key value leaves a record out)\n");

  // A walk that ends where it should is no failure.
  failing.failure = 0;
  t.tp.diagnostics.text.clear();
  Export("PROPERTY.DAT");
  EXPECT_EQ(t.run.failedFiles, 1);
  EXPECT_EQ(t.tp.diagnostics.text,
            "hvexport: DATA/PROPERTY.DAT: 3 records, 3 lines written to DATA/PROPERTY.TXT\n");
}

}  // namespace
}  // namespace hv
