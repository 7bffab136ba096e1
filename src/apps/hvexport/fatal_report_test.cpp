/*
 * Checks how a fatal error is recorded: the text of the report line, the dialog, the closing of
 * open files and the append to VOKERROR.DAT. The tests share a run whose parameters, names and
 * clock are fixed, so a whole report line can be compared byte for byte. Most of them call
 * ReportFatalError and then read back the report, the shown messages or the diagnostics text. The
 * others build the line or the path directly.
 */
#include "apps/hvexport/fatal_report.h"

#include <gtest/gtest.h>

#include "apps/hvexport/error_report.h"
#include "testing/export_test_run.h"

namespace hv {
namespace {

// Parameter 6 holds the directory that receives the report, here the temporary one. As dir is
// declared before t, it is destroyed after it.
class FatalReportTest : public ::testing::Test {
 protected:
  FatalReportTest() {
    t.SetParam(4, "CITY OF HILLVIEW");
    t.SetParam(0, "Utility Billing");
    t.SetParam(1, "Month End");
    t.SetParam(6, dir.path());
    t.run.env.values.siteName = "Hillview";
    t.run.env.values.programTitle = "Export Data";
    t.tp.clock.now = DateTime{1996, 7, 4, 14, 3, 22};
  }
  std::string Report() { return dir.Read("VOKERROR.DAT"); }

  testing::TempDir dir;
  testing::TestRun t;
};

TEST_F(FatalReportTest, LineHoldsThirteenQuotedFieldsEndedByCrLf) {
  t.run.env.values.errorContext = "say \"hi\"";
  // Numbers of zero or more carry a leading space inside their quotes, and quotes within a field
  // are not doubled: say "hi" goes out as "say "hi"".
  EXPECT_EQ(ErrorReportLine(t.run.env, t.tp.clock.now, 61, 12, 7),
            "\"CITY OF HILLVIEW\",\"Utility Billing\",\"Month End\",\"Hillview\",\"07-04-1996\","
            "\"14:03:22\",\"Export Data\",\"Version 6.2.00\",\" 61\",\" 12\",\"say \"hi\"\",\"\","
            "\" 7\"\r\n");
  t.tp.clock.now = DateTime{2031, 12, 9, 0, 0, 5};
  const std::string late = ErrorReportLine(t.run.env, t.tp.clock.now, 250, 0, -1);
  EXPECT_NE(late.find(",\"12-09-2031\",\"00:00:05\","), std::string::npos) << late;
  EXPECT_NE(late.find(",\" 250\",\" 0\","), std::string::npos) << late;
  // The last seven characters are the comma, the quoted -1 and CR LF; a negative status has its
  // sign where the space would be.
  EXPECT_EQ(late.substr(late.size() - 7), ",\"-1\"\r\n");
}

TEST_F(FatalReportTest, BelowTwoHundredFiftyTheGeneralDialogShowsSixLines) {
  ReportFatalError(t.run, FatalError(61, 40));
  const std::string err = t.tp.diagnostics.text;
  // With ErrorContext empty and no operation in the error, nothing stands between the line number
  // and "recorded in".
  EXPECT_NE(err.find("hvexport: error 61 (disk full) at line 40, recorded in " + dir.path() +
                     "VOKERROR.DAT\n"),
            std::string::npos)
      << err;
  ASSERT_EQ(t.Shown(), std::vector<int>{126});
  const MessageArgs& a = t.log.shown[0].args;
  EXPECT_EQ(a[0], "General Error Message");
  EXPECT_EQ(a[1], "An unrecoverable error has occured!");
  EXPECT_EQ(a[2], "Record the following information....");
  EXPECT_EQ(a[3], "   Error Number:  61");
  EXPECT_EQ(a[4], "     Error Line:  40");
  EXPECT_EQ(a[5], "");
  EXPECT_EQ(a[6], "");
  EXPECT_NE(Report().find("\" 61\",\" 40\""), std::string::npos);
}

TEST_F(FatalReportTest, DataFileOpenFailureShowsNothingAndRecordsTheOpenStatus) {
  t.run.status = 12;
  ReportFatalError(t.run, FatalError(err::kDataFileOpen, 0));
  EXPECT_TRUE(t.Shown().empty());
  const std::string report = Report();
  // The 12 in the last field comes from run.status, not from the error.
  EXPECT_NE(report.find(",\" 250\",\" 0\",\"\",\"\",\" 12\"\r\n"), std::string::npos) << report;
}

TEST_F(FatalReportTest, EveryReportIsAppendedAndEarlierLinesStay) {
  t.run.status = 3;
  ReportFatalError(t.run, FatalError(70, 1));
  const std::string first = Report();
  t.tp.clock.now.second = 59;
  ReportFatalError(t.run, FatalError(250, 2));
  const std::string both = Report();
  ASSERT_EQ(both.substr(0, first.size()), first);
  // The second line must carry the changed clock and the unchanged status 3.
  EXPECT_EQ(both.substr(first.size()), ErrorReportLine(t.run.env, t.tp.clock.now, 250, 2, 3));
}

TEST_F(FatalReportTest, TheTextFileKeepsWhatWasWrittenBeforeTheFailure) {
  ASSERT_EQ(t.run.env.channels.Open(channel::kExportText, dir.path() + "PROPERTY.TXT",
                                    ChannelMode::kOutput),
            0);
  ASSERT_EQ(t.run.env.channels.Write(channel::kExportText, "NAME\t\r\nA\t\r\n"), 0);
  ReportFatalError(t.run, FatalError(5, 9));
  // CloseAll runs before the report is appended, so the buffered lines have reached the file by
  // the time it is read.
  EXPECT_FALSE(t.run.env.channels.IsOpen(channel::kExportText));
  EXPECT_EQ(dir.Read("PROPERTY.TXT"), "NAME\t\r\nA\t\r\n");
}

TEST_F(FatalReportTest, AReportThatCannotBeWrittenEndsWithAPlainMessage) {
  t.SetParam(6, dir.path() + "missing/");
  try {
    ReportFatalError(t.run, FatalError(61, 3));
    FAIL() << "no failure";
  } catch (const ReportFailed& e) {
    const std::string what = e.what();
    // The message carries two errors: 61 is the one that ended the run, 53 the one met when
    // opening the report in a directory that does not exist.
    EXPECT_NE(what.find("error 61 at line 3"), std::string::npos) << what;
    EXPECT_NE(what.find(dir.path() + "missing/VOKERROR.DAT"), std::string::npos) << what;
    EXPECT_NE(what.find("error 53 (file not found)"), std::string::npos) << what;
  }
}

TEST_F(FatalReportTest, AMissingDirectoryParameterPutsTheReportInTheCurrentDirectory) {
  // The fixture sets no parameter 40, so the path is the bare file name.
  t.run.env.values.errorLogParam = 40;
  EXPECT_EQ(ErrorReportPath(t.run.env), "VOKERROR.DAT");
  t.run.env.values.errorLogParam = 6;
  EXPECT_EQ(ErrorReportPath(t.run.env), dir.path() + "VOKERROR.DAT");
}

}  // namespace
}  // namespace hv
