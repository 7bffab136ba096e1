/*
 * Runs the whole export, or start-up alone, in a temporary directory on a fake platform, and
 * checks the exit status, the files, the screen and the environment left for the next program. A
 * test builds a Suite, writes the driver file PCODE and the passthru file HVPASS it wants to be
 * found, and starts the run through Go with a hook in place of the real export. The fake shell
 * records a hand-over and returns, so RunExport comes back with a status that can be checked. The
 * last test calls StartUp directly and has to fill in the hand-over title itself.
 */
#include "apps/hvexport/startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "apps/hvexport/export_summary.h"
#include "environment/codes.h"
#include "environment/immediate_end.h"
#include "platform/errors.h"
#include "testing/fakes.h"

namespace hv {
namespace {

// Gives the text of a driver file that start-up accepts: a quoted name, 28 lines of which the
// third holds seven numbers and the others 0, then 21 numbers on one line.
std::string Driver() {
  std::string t = "\"Plain text printer\"\r\n";
  for (int k = 0; k < 28; ++k) t += k == 2 ? "6,7,1,15,4,14,11\r\n" : "0\r\n";
  for (int k = 0; k < 21; ++k) t += k == 19 ? "176 " : "0 ";
  return t + "\r\n";
}

// Gives the text of a usable passthru file: one line with two numbers, then 13 quoted strings. The
// order counts, as the values have no names. The third string holds the options, and its twelfth
// character, 2, is what makes the version text read 6.2.00. The seventh is the data directory,
// relative to the suite directory.
std::string Passthru() {
  std::string t = "\"12,0\"\r\n";
  for (const char* p : {"Utility Billing", "Fiscal 2026", "0000000000020", "", "Town of Millbrook",
                        "", "DATA/", "Export", "", "", "", "", ""})
    t += std::string("\"") + p + "\"\r\n";
  return t;
}

// A suite directory and a Run started in it, the hand-over values in the
// recording shell's environment.
struct Suite {
  Suite() : run(tp.platform) {
    // Writing a file makes the home directory exist, so the change to it at shutdown can succeed.
    dir.Write("home/.keep", "");
    // No device or driver name is given, so the LPT1: and PCODE that a normal run hands on come
    // from the program itself.
    tp.shell.env = {{"HV_HOME_DIR", dir.path() + "home"},
                    {"HV_RETURN_DIR", dir.path()},
                    {"HV_RETURN_PROGRAM", "MENU"},
                    {"HV_PROGRAM_TITLE", "Export Data Files"},
                    {"HV_PROGRAM_PATH", dir.path() + "HVEXPORT"}};
  }
  // RunExport with a hook that records the files; true when it ended at once.
  bool Go(const DataFileExport& hook = {}) {
    try {
      exitStatus = RunExport(run, [&](Run& r, const std::string& name) {
        // The name is recorded before the hook runs, so a file whose hook throws is still in the
        // list.
        exported.push_back(name);
        if (hook) hook(r, name);
      });
    } catch (const ImmediateEnd& e) {
      // RunExport passes ImmediateEnd on without calling Shutdown, so the lines and the status can
      // only be taken from the exception.
      lines = e.lines();
      exitStatus = e.exitStatus();
      return true;
    }
    return false;
  }
  // The order of these members matters: files needs the path of dir, tp points to files, and run
  // is built on the platform of tp. They are destroyed in reverse, so run goes first.
  testing::TempDir dir;
  PosixFileSystem files{dir.path()};  // relative names below dir
  testing::TestPlatform tp{nullptr, &files};
  Run run;
  // A run ends with 0 or more, so -1 shows that no status was set.
  int exitStatus = -1;
  std::vector<std::string> lines, exported;
};

TEST(RunExport, MissingDriverEndsBeforeThePassthruFileIsRead) {
  Suite s;
  // If the passthru file were read first, its own error lines would appear instead of the one
  // about PCODE.
  s.dir.Write("HVPASS", "\"4");  // unusable too, but never read
  ASSERT_TRUE(s.Go());
  EXPECT_EQ(s.exitStatus, 2);
  EXPECT_EQ(s.lines, std::vector<std::string>{"PCODE file missing."});
  EXPECT_TRUE(s.tp.shell.replacedWith.empty()) << "no shutdown";
  EXPECT_EQ(s.tp.shell.env.count("HV_DEVICE_NAME"), 0u) << "nothing handed back";
}

TEST(RunExport, UnusablePassthruEndsWithoutShutdown) {
  Suite s;
  // HVPASS is not written, and the missing file is what gives error 53.
  s.dir.Write("PCODE", Driver());
  ASSERT_TRUE(s.Go());
  EXPECT_EQ(s.exitStatus, 2);
  EXPECT_EQ(s.lines, (std::vector<std::string>{"Passthru file unusable: HVPASS", "  Error#: 53"}));
  EXPECT_TRUE(s.tp.shell.replacedWith.empty());
}

TEST(RunExport, NormalRunHandsTheValuesToTheNextProgram) {
  Suite s;
  s.dir.Write("PCODE", Driver());
  s.dir.Write("HVPASS", Passthru());
  // RATES.DAT is written first but expected second, and ARCHIVE.DAT must not reach the hook: the
  // scan hands over known files in name order.
  s.dir.Write("DATA/RATES.DAT", "");
  s.dir.Write("DATA/ACCOUNTS.DAT", "");
  s.dir.Write("DATA/ARCHIVE.DAT", "");
  ASSERT_FALSE(s.Go());
  EXPECT_EQ(s.exported, (std::vector<std::string>{"ACCOUNTS.DAT", "RATES.DAT"}));
  EXPECT_EQ(s.tp.shell.replacedWith, std::vector<std::string>{s.dir.path() + "MENU"});
  auto& env = s.tp.shell.env;
  // Shutdown overwrites the hand-over's program path with return directory plus return program.
  // The run's own copy, taken at start-up and checked below, still names HVEXPORT.
  EXPECT_EQ(env["HV_PROGRAM_PATH"], s.dir.path() + "MENU");
  EXPECT_EQ(env["HV_DEVICE_NAME"], "LPT1:");
  EXPECT_EQ(env["HV_DRIVER_NAME"], "PCODE");
  EXPECT_EQ(env["HV_PROGRAM_TITLE"], "Export Data Files");
  EXPECT_EQ(env["HV_HOME_DIR"], s.dir.path() + "home");
  EXPECT_EQ(s.files.Directory(), s.dir.path() + "home/") << "the home directory is made current";
  EXPECT_EQ(s.exitStatus, 0) << "what the program ends with when control is not passed on";
  EXPECT_EQ(s.run.env.values.programPath, s.dir.path() + "HVEXPORT");
  EXPECT_EQ(s.run.env.values.versionText, "Version 6.2.00") << "option 12 is 2";
  EXPECT_EQ(s.run.env.values.lockBias, 300);
  EXPECT_EQ(s.run.screen.msg.helpFileName, "HVHELP.DAT");
  EXPECT_EQ(s.run.env.values.exportSeparator, '\t');
}

// Known files found but none exported, every one passed over for want of a
// usable definition (an empty or garbage dictionary): one line saying so
// once the terminal is the shell's again, and the run fails. One file
// exported is a run that succeeded, with the others passed over.
TEST(RunExport, NothingExportedForWantOfDefinitionsFails) {
  for (const bool oneExported : {false, true}) {
    Suite s;
    s.dir.Write("PCODE", Driver());
    s.dir.Write("HVPASS", Passthru());
    s.dir.Write("HV6CRET.FYL", "no definitions here\r\n");
    s.dir.Write("DATA/RATES.DAT", "");
    s.dir.Write("DATA/METERS.DAT", "");
    // The hook plays both outcomes of an export. In the second round METERS.DAT is passed over and
    // RATES.DAT counted, and that single count is enough for status 0.
    ASSERT_FALSE(s.Go([oneExported](hv::Run& r, const std::string& name) {
      if (oneExported && name == "RATES.DAT") {
        ++r.exportedFiles;
      } else {
        ReportPassedOver(r, name);
      }
    }));
    const std::string line = NoUsableDefinitionLine(s.dir.path() + "HV6CRET.FYL", "DATA/");
    // The wording is checked once in full here, so the search below cannot pass on a wrong line
    // that both sides share.
    EXPECT_EQ(line, "hvexport: the dictionary " + s.dir.path() +
                        "HV6CRET.FYL holds no usable definition of the known data files in DATA/; "
                        "nothing was exported");
    const bool said = s.tp.diagnostics.text.find(line) != std::string::npos;
    EXPECT_EQ(said, !oneExported) << s.tp.diagnostics.text;
    EXPECT_EQ(s.exitStatus, oneExported ? 0 : 1);
  }
}

// A stop signal after the last file, as the hand-over is prepared: the run
// ends by it all the same, and control is not passed on.
TEST(RunExport, AStopSignalAfterTheLastFileIsNotLost) {
  Suite s;
  s.dir.Write("PCODE", Driver());
  s.dir.Write("HVPASS", Passthru());
  s.dir.Write("DATA/RATES.DAT", "");
  // The fake signal 1 comes only when Shutdown holds the stop signals, which is after RunExport
  // has made its own check for one.
  s.tp.shell.stopAtHold = 1;
  ASSERT_FALSE(s.Go());
  EXPECT_EQ(s.exported, std::vector<std::string>{"RATES.DAT"});
  EXPECT_EQ(s.exitStatus, 128 + 1);
  EXPECT_TRUE(s.tp.shell.replacedWith.empty());
  EXPECT_NE(
      s.tp.diagnostics.text.find("hvexport: stopped by SIGHUP; recorded in DATA/VOKERROR.DAT"),
      std::string::npos)
      << s.tp.diagnostics.text;
  // The number is 128 + 1 = 129. The report is in the suite's DATA because Shutdown goes back from
  // the home directory before it records the stop; the path is relative.
  EXPECT_NE(s.dir.Read("DATA/VOKERROR.DAT").find("\" 129\""), std::string::npos);
}

TEST(RunExport, DeviceAndDriverChosenDuringTheRunAreHandedBack) {
  Suite s;
  s.dir.Write("PCODE", Driver());
  s.dir.Write("HVPASS", Passthru());
  s.dir.Write("DATA/RATES.DAT", "");
  // Start-up has already set both names when the hook runs, so the new ones reach the environment
  // only if Shutdown copies them back.
  ASSERT_FALSE(s.Go([](hv::Run& r, const std::string&) {
    r.env.device.deviceName = "WinSpool.300";
    r.env.driver.driverName = "LASER1";
  }));
  EXPECT_EQ(s.tp.shell.env["HV_DEVICE_NAME"], "WinSpool.300");
  EXPECT_EQ(s.tp.shell.env["HV_DRIVER_NAME"], "LASER1");
}

TEST(RunExport, FatalErrorIsReportedAndTheShutdownStillRuns) {
  Suite s;
  s.dir.Write("PCODE", Driver());
  s.dir.Write("HVPASS", Passthru());
  s.dir.Write("DATA/RATES.DAT", "");
  s.dir.Write("DATA/PROPERTY.DAT", "");
  // The error leaves the scan at its first file, PROPERTY.DAT, so RATES.DAT is never offered.
  ASSERT_FALSE(s.Go([](hv::Run&, const std::string&) { RaiseError(err::kDataFileOpen); }));
  EXPECT_EQ(s.exported, std::vector<std::string>{"PROPERTY.DAT"}) << "the scan stops";
  EXPECT_TRUE(s.run.fatalReported);
  EXPECT_EQ(s.exitStatus, 1);
  EXPECT_EQ(s.tp.shell.replacedWith, std::vector<std::string>{s.dir.path() + "MENU"});
}

TEST(RunExport, StandardLibraryFailuresAreFatalErrorsToo) {
  Suite s;
  s.dir.Write("PCODE", Driver());
  s.dir.Write("HVPASS", Passthru());
  s.dir.Write("DATA/RATES.DAT", "");
  s.tp.keys.Add(key::kEsc);  // closes the general error dialog
  // The name has nine characters, so at(99) throws std::out_of_range, which RunExport turns into a
  // fatal error with the subscript number.
  ASSERT_FALSE(s.Go([](hv::Run&, const std::string& name) { (void)name.at(99); }));
  EXPECT_TRUE(s.run.fatalReported);
  EXPECT_EQ(s.exitStatus, 1);
  EXPECT_EQ(s.tp.shell.replacedWith.size(), 1u) << "the shutdown ran";
}

TEST(RunExport, StartedWithoutHandOverValues) {
  Suite s;
  s.tp.shell.env.clear();
  s.dir.Write("PCODE", Driver());
  s.dir.Write("HVPASS", Passthru());
  // The directory exists but the scan counts no known file, which is reported without making the
  // run fail.
  s.dir.Write("DATA/NOTES", "");  // a data directory with no data file in it
  const auto before = std::filesystem::current_path();
  const std::string current = s.files.Directory();
  ASSERT_FALSE(s.Go());
  EXPECT_EQ(s.exitStatus, 0);
  EXPECT_EQ(s.files.Directory(), current) << "an empty home directory changes nothing";
  EXPECT_EQ(std::filesystem::current_path(), before);
  // Return directory and program are both empty, so the path joined from them is empty too.
  EXPECT_EQ(s.tp.shell.env["HV_PROGRAM_PATH"], "");
  EXPECT_EQ(s.run.env.grid.ToString(), ScreenGrid().ToString()) << "screen reset and cleared";
}

TEST(StartUp, ShowsTheHeadingAndTheWaitLine) {
  Suite s;
  s.dir.Write("PCODE", Driver());
  s.dir.Write("HVPASS", Passthru());
  // RunExport would receive this value from the environment before start-up; here that step is not
  // run.
  s.run.env.handOver.programTitle = "Export Data Files";
  StartUp(s.run);
  const auto row = [&](int r) { return s.run.env.grid.RowText(r); };
  EXPECT_NE(row(1).find("Town of Millbrook"), std::string::npos);
  EXPECT_NE(row(2).find("Export"), std::string::npos);
  EXPECT_NE(row(2).find("Utility Billing"), std::string::npos);
  EXPECT_NE(row(2).find("Fiscal 2026"), std::string::npos);
  // The version text is 14 characters long and starts in the third column.
  EXPECT_EQ(row(3).substr(2, 14), "Version 6.2.00");
  EXPECT_NE(row(3).find("Export Data Files"), std::string::npos);
  EXPECT_EQ(row(6).substr(0, 38), "Writing ASCII files, do not disturb...");
  EXPECT_EQ(s.run.env.grid.bg, 1) << "colour set 1 of the driver";
}

}  // namespace
}  // namespace hv
