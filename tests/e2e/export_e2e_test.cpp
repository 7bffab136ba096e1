// End-to-end runs of the built hvexport (headless) in suite directories made
// by hand: the text files are compared byte for byte with what the suite's
// data files must give.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "testing/test_suite.h"

namespace hv {
namespace {

using testing::Chars;
using testing::Currency;
using testing::Int16;
using testing::Int32;

// NUMBER OF FIELDS is the highest field number. The records come to 40 bytes for PROPERTY (6 + 24
// + 2 + 8), 24 for CUSTOMER and 14 for METERS. The type X of the Kind field is not a known one,
// which a test below relies on.
const char* const kDictionary =
    "Definitions for the export's end-to-end runs.\r\n"
    "DEFINE FILE NAME: PROPERTY\r\n"
    "DEFINE FILE PATH: 6\r\n"
    "DEFINE PAGE SIZE: 1024\r\n"
    "DEFINE NUMBER OF FIELDS: 3\r\n"
    "DEFINE FIELD(0): Property Id; 6; PROPID(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): Address; 24; ADDR(1); C; C; ; 2\r\n"
    "DEFINE FIELD(2): Year Built; 2; YEAR(0); I; N; 0000; 3\r\n"
    "DEFINE FIELD(3): Assessed Value; 8; VALUE(0); $; N; #,##0.00; 4\r\n"
    "DEFINE KEY(0) Property Id\r\n"
    "DEFINE KEY SEGMENT(Property Id): 0; 0;\r\n"
    "DEFINE FILE NAME: CUSTOMER\r\n"
    "DEFINE PAGE SIZE: 1024\r\n"
    "DEFINE NUMBER OF FIELDS: 1\r\n"
    "DEFINE FIELD(0): Customer No; 8; CUSTNO(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): Last Name; 16; LNAME(1); C; C; ; 2\r\n"
    "DEFINE KEY(0) Customer No\r\n"
    "DEFINE KEY SEGMENT(Customer No): 0; 0;\r\n"
    "The meters' definition names parameter 3 (empty: the current directory).\r\n"
    "DEFINE FILE NAME: METERS\r\n"
    "DEFINE FILE PATH: 3\r\n"
    "DEFINE PAGE SIZE: 1024\r\n"
    "DEFINE NUMBER OF FIELDS: 2\r\n"
    "DEFINE FIELD(0): Meter No; 8; METER(0); C; C; ; 1\r\n"
    "DEFINE FIELD(1): Reading; 4; READ(0); L; N; #0; 2\r\n"
    "DEFINE FIELD(2): Kind; 2; KIND(0); X; C; ; 3\r\n"
    "DEFINE KEY(0) Meter No\r\n"
    "DEFINE KEY SEGMENT(Meter No): 0; 0;\r\n";

// The value is in ten-thousandths: 12500000 is exported as 1,250.00.
std::string Property(const std::string& id, const std::string& address, int16_t year,
                     int64_t value) {
  return Chars(id, 6) + Chars(address, 24) + Int16(year) + Currency(value);
}
// The two bytes WM fill the Kind field. Its type is unknown, and the expected texts show the
// meter's number in that column instead.
std::string Meter(const std::string& number, int32_t reading) {
  return Chars(number, 8) + Int32(reading) + "WM";
}

// Each value, the last included, is followed by a tab. The address loses its outer blanks and its
// CR and LF become a blank each, while a tab inside it stays, so P-002's line has one tab more.
// Amounts are justified to the eight places of #,##0.00.
const std::string kPropertyText =
    "PROPERTY ID\tADDRESS\tYEAR BUILT\tASSESSED VALUE\t\r\n"
    "P-001\t12 MAIN ST  APT 4\t1955\t1,250.00\t\r\n"
    "P-002\tA\tB\t1990\t   75.50\t\r\n"
    "P-003\t\t2011\t    0.00\t\r\n";

// A suite, hvexport run in it, and what the run left behind.
struct ExportRun : ::testing::Test {
  // The records go in out of key order, so the sorted text shows that the export reads by key.
  // CUSTOMER has no records and must give a header line only.
  ExportRun() : suite(kDictionary) {
    suite.MakeDataFile("PROPERTY", {Property("P-003", "", 2011, 0),
                                    Property("P-001", "  12 MAIN ST\r\nAPT 4  ", 1955, 12500000),
                                    Property("P-002", "A\tB", 1990, 755000)});
    suite.MakeDataFile("CUSTOMER", {});
  }
  // Runs hvexport headless in the suite; `prefix` is shell text put before
  // it (limits, a next program to pass control to).
  void Run(const std::string& prefix = "") {
    // The variables are unset so that the caller's environment cannot steer the run. The prefix
    // runs in the same subshell as hvexport, so its limits and exports apply to hvexport but not
    // to cat. Standard error is joined to the pipe before standard output goes to run.out, so only
    // messages reach run.err. PIPESTATUS gives hvexport's status rather than cat's and needs bash.
    const std::string script =
        "cd '" + suite.dir() +
        "' || exit 99\n"
        "unset HV_HOME_DIR HV_RETURN_DIR HV_RETURN_PROGRAM HV_PROGRAM_TITLE HV_PROGRAM_PATH "
        "HV_DRIVER_NAME HV_DEVICE_NAME VOKDEVICE VOKDRIVER HV_PRINTER_PATH\n"
        "export HV_SCREEN=headless HV_DEVICE_NAME='" +
        suite.dir() +
        "LIST.TXT'\n"
        // Standard error passes through a pipe, out of reach of a size limit.
        "( " +
        prefix + "\nexec '" HVEXPORT_PATH "' </dev/null 2>&1 >'" + suite.dir() +
        "run.out' ) | cat >'" + suite.dir() + "run.err'\nexit ${PIPESTATUS[0]}\n";
    suite.Write("run.sh", script);
    const int rc = std::system(("bash '" + suite.dir() + "run.sh'").c_str());
    // A failed ASSERT leaves only this helper, not the test. The status then keeps its former
    // value, -1 before the first run, so the test's own check fails too.
    ASSERT_TRUE(WIFEXITED(rc));
    status = WEXITSTATUS(rc);
    err = suite.Read("run.err");
  }
  bool Has(const std::string& text) const { return err.find(text) != std::string::npos; }
  // Whether a temporary file of DATA/name is left.
  bool TemporaryLeft(const std::string& name) const {
    for (const auto& e : std::filesystem::directory_iterator(suite.dir() + "DATA"))
      if (e.path().filename().string().starts_with(name + ".new")) return true;
    return false;
  }
  // The next program: notes that it ran and ends with status 7.
  std::string NextProgram() {
    // Status 7 differs from the 0 and 1 that hvexport itself ends with in these tests, so seeing
    // it shows that control was passed on. The returned text is meant as Run's prefix.
    suite.Write("bin/NEXT", "#!/bin/sh\necho ran >'" + suite.dir() + "next.ran'\nexit 7\n");
    std::filesystem::permissions(suite.dir() + "bin/NEXT", std::filesystem::perms::owner_all);
    return "export HV_HOME_DIR='" + suite.dir() + "' HV_RETURN_DIR='" + suite.dir() +
           "bin/' HV_RETURN_PROGRAM=NEXT";
  }

  testing::TestSuite suite;
  int status = -1;
  std::string err;
};

TEST_F(ExportRun, ThreeRecordsGiveFourLinesAndAnEmptyFileOne) {
  // The data files' bytes are taken before the run to be compared with those after it.
  const std::string property = suite.Read("DATA/PROPERTY.DAT");
  const std::string customer = suite.Read("DATA/CUSTOMER.DAT");
  Run();
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(suite.Read("DATA/PROPERTY.TXT"), kPropertyText);
  EXPECT_EQ(suite.Read("DATA/CUSTOMER.TXT"), "CUSTOMER NO\tLAST NAME\t\r\n");
  // The summary counts record lines without the header: three here, although the text has four.
  EXPECT_TRUE(Has("hvexport: DATA/PROPERTY.DAT: 3 records, 3 lines written to DATA/PROPERTY.TXT\n"))
      << err;
  EXPECT_TRUE(Has("hvexport: DATA/CUSTOMER.DAT: 0 records, 0 lines written to DATA/CUSTOMER.TXT\n"))
      << err;
  // Reading changes no data file.
  EXPECT_EQ(suite.Read("DATA/PROPERTY.DAT"), property);
  EXPECT_EQ(suite.Read("DATA/CUSTOMER.DAT"), customer);
  // The error report appears only after a fatal error, so a good run must leave none.
  EXPECT_FALSE(suite.Exists("DATA/VOKERROR.DAT"));
}

TEST_F(ExportRun, ADefinitionMissingFromTheDictionaryIsPassedOverAndLaterFilesAreExported) {
  // INVOICE is listed before METERS and PROPERTY but not defined.
  suite.Write("DATA/INVOICE.DAT", "no definition");
  suite.MakeDataFile("METERS", {Meter("M-1", 7)});
  Run();
  // A missing definition is no fatal error: the run goes on and still ends with 0.
  EXPECT_EQ(status, 0) << err;
  EXPECT_FALSE(suite.Exists("DATA/INVOICE.TXT"));
  EXPECT_TRUE(Has("Definition Not Found\nFile: INVOICE\n")) << err;
  EXPECT_TRUE(Has("hvexport: DATA/INVOICE.DAT: not exported, no usable definition")) << err;
  EXPECT_TRUE(suite.Exists("DATA/METERS.TXT"));
  EXPECT_EQ(suite.Read("DATA/PROPERTY.TXT"), kPropertyText);
  EXPECT_EQ(suite.Read("DATA/INVOICE.DAT"), "no definition");
}

TEST_F(ExportRun, TheDataDirectorysFileIsExportedWhateverDirectoryTheDictionaryNames) {
  suite.MakeDataFile("METERS", {Meter("M-1", 7), Meter("M-2", 42)});
  // A decoy where the dictionary points (parameter 3, the current directory).
  std::filesystem::copy_file(suite.dir() + "DATA/METERS.DAT", suite.dir() + "METERS.DAT");
  suite.MakeDataFile("METERS", {Meter("M-9", 1)});
  // MakeDataFile writes into DATA, so the two files are exchanged through KEEP.DAT. Afterwards
  // DATA holds M-1 and M-2 and the decoy in the current directory holds M-9, so the text tells
  // which file was read.
  std::filesystem::rename(suite.dir() + "METERS.DAT", suite.dir() + "KEEP.DAT");
  std::filesystem::rename(suite.dir() + "DATA/METERS.DAT", suite.dir() + "METERS.DAT");
  std::filesystem::rename(suite.dir() + "KEEP.DAT", suite.dir() + "DATA/METERS.DAT");
  Run();
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(suite.Read("DATA/METERS.TXT"),
            "METER NO\tREADING\tKIND\t\r\nM-1\t 7\tM-1\t\r\nM-2\t42\tM-2\t\r\n");
  // The text must not appear beside the decoy either.
  EXPECT_FALSE(suite.Exists("METERS.TXT"));
  // The unlisted letter is reported while the definition is read.
  EXPECT_TRUE(Has("Unknown Data Type\nType: X\nIn: MaxDataTypes\n")) << err;
}

TEST_F(ExportRun, ANumberTooLongForItsPictureShowsTheMessageAndTheLineIsCompleted) {
  // The picture #0 has two places: 12345 does not fit, while -3 fills them exactly and gives no
  // message.
  suite.MakeDataFile("METERS", {Meter("M-1", 12345), Meter("M-2", -3)});
  Run();
  EXPECT_EQ(status, 0) << err;
  // The picture "#0" and its 23 blanks: the untrimmed text of the number.
  EXPECT_EQ(suite.Read("DATA/METERS.TXT"), "METER NO\tREADING\tKIND\t\r\nM-1\t12345" +
                                               std::string(23, ' ') +
                                               "\tM-1\t\r\nM-2\t-3\tM-2\t\r\n");
  EXPECT_TRUE(Has("*** Format Too Short ***\n  Format: #0\n    Type: L\n  Number: 12345\n")) << err;
}

TEST_F(ExportRun, ANumberTooLongForItsPictureIsFoundByFileRecordAndField) {
  // Key order M-1, M-2, M-3: the long numbers are the 2nd and 3rd records.
  suite.MakeDataFile("METERS", {Meter("M-3", -34), Meter("M-1", 7), Meter("M-2", 12345)});
  Run();
  EXPECT_EQ(status, 0) << err;
  EXPECT_TRUE(
      Has("*** Format Too Short ***\n  Format: #0\n    Type: L\n  Number: 12345\n"
          "hvexport: DATA/METERS.DAT: record 2 in key 0 order, field Reading\n"))
      << err;
  // M-3 was inserted first but is third by key, so the number in the message is the record's place
  // in key order. With its sign -34 takes three characters, one too many.
  EXPECT_TRUE(
      Has("  Number: -34\n"
          "hvexport: DATA/METERS.DAT: record 3 in key 0 order, field Reading\n"))
      << err;
  // M-1's reading of 7 fits its picture, so no message may name the first record.
  EXPECT_FALSE(Has("record 1 in key 0 order")) << err;
}

TEST_F(ExportRun, ADefinitionThatDoesNotFitItsFileIsNamedOnTheSummaryLine) {
  // CUSTOMER's records as a definition 4 bytes longer wrote them, and
  // PROPERTY's as one 2 bytes shorter.
  std::string longer = kDictionary;
  // Both replacements are as long as the text they replace, and only the field lengths change.
  // This dictionary writes CUSTOMER records of 28 bytes and PROPERTY records of 38.
  longer.replace(longer.find("Last Name; 16;"), 14, "Last Name; 20;");
  longer.replace(longer.find("Address; 24;"), 12, "Address; 22;");
  testing::TestSuite other(longer);
  other.MakeDataFile("CUSTOMER", {Chars("C-1", 8) + Chars("SMITH", 20)});
  other.MakeDataFile("PROPERTY",
                     {Chars("P-001", 6) + Chars("1 ELM ST", 22) + Int16(1990) + Currency(10000)});
  // The suite keeps its own dictionary and receives the other suite's data files, so definition
  // and file disagree.
  std::filesystem::copy_file(other.dataDir() + "CUSTOMER.DAT", suite.dataDir() + "CUSTOMER.DAT",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(other.dataDir() + "PROPERTY.DAT", suite.dataDir() + "PROPERTY.DAT",
                             std::filesystem::copy_options::overwrite_existing);
  suite.MakeDataFile("METERS", {Meter("M-1", 7)});
  Run();
  EXPECT_EQ(status, 0) << err;
  // The four bytes beyond the 24 of the definition do not show in the text.
  EXPECT_EQ(suite.Read("DATA/CUSTOMER.TXT"), "CUSTOMER NO\tLAST NAME\t\r\nC-1\tSMITH\t\r\n");
  EXPECT_TRUE(
      Has("hvexport: DATA/CUSTOMER.DAT: 1 record, 1 line written to DATA/CUSTOMER.TXT, "
          "definition HV6CRET.FYL CUSTOMER is 24 bytes, the file's records are 28\n"))
      << err;
  // Only the summary is checked for PROPERTY: with the address two bytes shorter, the year starts
  // at byte 29 of the file but at byte 31 of the definition, so the values do not line up.
  EXPECT_TRUE(
      Has("hvexport: DATA/PROPERTY.DAT: 1 record, 1 line written to DATA/PROPERTY.TXT, "
          "definition HV6CRET.FYL PROPERTY is 40 bytes, the file's records are 38\n"))
      << err;
  // The line break straight after the name shows that a definition that fits adds nothing to the
  // summary.
  EXPECT_TRUE(Has("hvexport: DATA/METERS.DAT: 1 record, 1 line written to DATA/METERS.TXT\n"))
      << err;
}

TEST_F(ExportRun, ADataFileThatCannotBeOpenedIsErrorTwoHundredFiftyAndControlIsPassedOn) {
  // CUSTOMER comes first and is exported completely; PROPERTY is no data file.
  suite.Write("DATA/PROPERTY.DAT", std::string(4096, 'x'));
  Run(NextProgram());
  // The 7 is the next program's status, so the failed open still ended in an orderly passing of
  // control.
  EXPECT_EQ(status, 7) << err;
  EXPECT_TRUE(suite.Exists("next.ran"));
  EXPECT_TRUE(Has("File Open Error\nFile: PROPERTY.DAT\nOperation: 0\nStatus: 30\nIn: DATA/\n"))
      << err;
  EXPECT_FALSE(Has("General Error Message")) << err;
  EXPECT_EQ(suite.Read("DATA/CUSTOMER.TXT"), "CUSTOMER NO\tLAST NAME\t\r\n");
  EXPECT_FALSE(suite.Exists("DATA/PROPERTY.TXT"));
  const std::string report = suite.Read("DATA/VOKERROR.DAT");
  // This has to be an ASSERT, since the substr below would throw on an empty report.
  ASSERT_FALSE(report.empty()) << err;
  EXPECT_NE(report.find(",\" 250\","), std::string::npos) << report;
  // The last eight characters are the comma, the quoted status with its leading blank, and CR LF.
  EXPECT_EQ(report.substr(report.size() - 8), ",\" 30\"\r\n") << report;
  // The first CR LF being the last two bytes shows that exactly one line was written.
  EXPECT_EQ(report.find("\r\n"), report.size() - 2) << "one line";
  EXPECT_EQ(suite.Read("DATA/PROPERTY.DAT"), std::string(4096, 'x'));
}

TEST_F(ExportRun, ATextFileThatCannotBeWrittenIsReportedAndTheEarlierOneIsKept) {
  // 300 records give about 2.4 KiB of text; the size limit allows 1 KiB.
  std::vector<std::string> meters;
  // The numbers M-1000 to M-1299 are distinct keys of equal length, and one-digit readings fit the
  // picture, so no other message interferes.
  for (int i = 0; i < 300; ++i) meters.push_back(Meter("M-" + std::to_string(1000 + i), i % 10));
  suite.MakeDataFile("METERS", meters);
  suite.Write("DATA/METERS.TXT", "the earlier complete export\r\n");
  // Writing past the limit raises SIGXFSZ, which would kill the process. The ignored signal stays
  // ignored across exec, so hvexport gets a failed write instead and can report it.
  Run("ulimit -f 1; trap '' XFSZ");
  EXPECT_EQ(status, 1) << err;
  EXPECT_TRUE(Has("Error Number:  61")) << err;
  EXPECT_TRUE(Has("hvexport: error 61 (disk full) at line ")) << err;
  EXPECT_TRUE(Has(", writing DATA/METERS.TXT, recorded in DATA/VOKERROR.DAT\n")) << err;
  EXPECT_TRUE(suite.Exists("DATA/CUSTOMER.TXT")) << "files before it are complete";
  // The earlier text survives because the new one is written under a temporary name first, which
  // must be gone as well.
  EXPECT_EQ(suite.Read("DATA/METERS.TXT"), "the earlier complete export\r\n");
  EXPECT_FALSE(TemporaryLeft("METERS.TXT"));
  const std::string report = suite.Read("DATA/VOKERROR.DAT");
  EXPECT_NE(report.find(",\" 61\","), std::string::npos) << report;
  EXPECT_NE(report.find(",\"writing DATA/METERS.TXT\",\"\","), std::string::npos) << report;
  EXPECT_FALSE(suite.Exists("DATA/PROPERTY.TXT")) << "the run ended at METERS";
}

TEST_F(ExportRun, TwoFatalRunsAppendTwoLines) {
  // METERS.TXT grows past the size limit; the report's lines stay below it.
  std::vector<std::string> meters;
  for (int i = 0; i < 300; ++i) meters.push_back(Meter("M-" + std::to_string(1000 + i), i % 10));
  suite.MakeDataFile("METERS", meters);
  Run("ulimit -f 1; trap '' XFSZ");
  EXPECT_EQ(status, 1) << err;
  EXPECT_TRUE(Has("Error Number:  61")) << err;
  const std::string first = suite.Read("DATA/VOKERROR.DAT");
  // The comparisons after the second run rest on this first line, so the test stops here if it is
  // not a single complete one.
  ASSERT_EQ(first.find("\r\n"), first.size() - 2) << first;
  Run("ulimit -f 1; trap '' XFSZ");
  EXPECT_EQ(status, 1) << err;
  const std::string both = suite.Read("DATA/VOKERROR.DAT");
  // The first line must stand unchanged at the start; the search beyond it then finds exactly one
  // more line ending.
  EXPECT_EQ(both.substr(0, first.size()), first);
  EXPECT_EQ(both.find("\r\n", first.size()), both.size() - 2) << both;
  EXPECT_NE(both.find(",\" 61\",", first.size()), std::string::npos) << both;
}

TEST_F(ExportRun, AReportThatCannotBeWrittenEndsAtOnceNamingTheError) {
  suite.Write("DATA/PROPERTY.DAT", "not a data file");
  // A directory under the report's name makes opening it for writing fail for any user, root
  // included, which permission bits would not do.
  std::filesystem::create_directory(suite.dir() + "DATA/VOKERROR.DAT");
  Run(NextProgram());
  // A status of 7 would mean that the next program ran after all.
  EXPECT_EQ(status, 1) << err;
  EXPECT_FALSE(suite.Exists("next.ran")) << "no shutdown, so control is not passed on";
  // With no report on disk, standard error is the only place left that names the original error,
  // 250, and the one the report itself gave, 70.
  EXPECT_TRUE(Has("hvexport: error 250 at line ")) << err;
  EXPECT_TRUE(
      Has("could not be recorded: the error report DATA/VOKERROR.DAT gave error 70 "
          "(permission denied)\n"))
      << err;
}

}  // namespace
}  // namespace hv
