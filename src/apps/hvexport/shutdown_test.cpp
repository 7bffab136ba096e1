#include "apps/hvexport/shutdown.h"

#include <gtest/gtest.h>

#include "testing/export_test_run.h"
#include "testing/fakes.h"

namespace hv {
namespace {

TEST(Shutdown, ClosesEverythingAndResetsTheScreenWhenControlIsNotPassed) {
  testing::TempDir dir;
  PosixFileSystem files{dir.path()};  // relative names below dir
  testing::TestPlatform tp{nullptr, &files};
  hv::Run run(tp.platform);
  run.env.channels.Open(1, dir.Write("slot1", "x"), ChannelMode::kInput);
  run.env.channels.Open(channel::kExportText, dir.path() + "RATES.TXT", ChannelMode::kOutput);
  run.env.channels.Write(channel::kExportText, "partial\t\r\n");
  run.env.grid.fg = 14;
  run.env.grid.bg = 1;
  run.env.grid.border = 3;
  run.env.grid.Write("something");
  run.env.handOver.returnDir = "/nowhere/";
  run.env.handOver.returnProgram = "MENU";
  run.env.device.deviceName = "LIST.TXT";

  EXPECT_EQ(Shutdown(run), 0);
  EXPECT_FALSE(run.env.channels.IsOpen(1));
  EXPECT_FALSE(run.env.channels.IsOpen(channel::kExportText));
  EXPECT_EQ(dir.Read("RATES.TXT"), "partial\t\r\n") << "written text is kept";
  EXPECT_EQ(tp.shell.replacedWith, std::vector<std::string>{"/nowhere/MENU"});
  EXPECT_EQ(tp.shell.env["HV_DEVICE_NAME"], "LIST.TXT");
  EXPECT_EQ(tp.shell.env.size(), 7u);
  EXPECT_EQ(run.env.grid.fg, 7);
  EXPECT_EQ(run.env.grid.bg, 0);
  EXPECT_EQ(run.env.grid.border, 0);
  EXPECT_EQ(run.env.grid.RowText(1), std::string(80, ' '));
  EXPECT_EQ(run.env.grid.At(1, 1).attr, 0x07);
  EXPECT_EQ(run.env.grid.At(25, 80).attr, 0x07);

  run.fatalReported = true;
  EXPECT_EQ(Shutdown(run), 1);
}

// The last look for a stop signal comes just before control passes on, with
// the stop signals held: a stop that came after the last file still ends
// the run by the signal, reported where the run's files are, not in the
// home directory the hand-over had changed to.
TEST(Shutdown, AStopAtTheLastLookIsReportedAndControlIsNotPassed) {
  testing::TempDir dir;
  dir.Write("home/placeholder", "");
  dir.Write("DATA/placeholder", "");
  PosixFileSystem files{dir.path()};
  testing::TestRun t(nullptr, &files);
  t.SetParam(6, "DATA/");
  t.run.env.handOver.homeDir = "home";
  t.run.env.handOver.returnDir = dir.path();
  t.run.env.handOver.returnProgram = "MENU";
  t.tp.shell.stopAtHold = 15;

  EXPECT_EQ(Shutdown(t.run), 128 + 15);
  EXPECT_TRUE(t.tp.shell.replacedWith.empty()) << "control was passed on";
  EXPECT_NE(dir.Read("DATA/VOKERROR.DAT").find("\" 143\""), std::string::npos);
  EXPECT_FALSE(files.Exists("home/DATA/VOKERROR.DAT"));
  EXPECT_NE(
      t.tp.diagnostics.text.find("hvexport: stopped by SIGTERM; recorded in DATA/VOKERROR.DAT\n"),
      std::string::npos)
      << t.tp.diagnostics.text;
  EXPECT_EQ(t.tp.shell.handedBack, 0) << "a stopped run passes nothing on";
}

// Control that cannot be passed on: the stop signals were held for the
// last look, and every signal is given back before the program ends.
TEST(Shutdown, WithoutAHandOverTheSignalsAreGivenBackAtTheEnd) {
  testing::TempDir dir;
  PosixFileSystem files{dir.path()};
  testing::TestRun t(nullptr, &files);
  EXPECT_EQ(Shutdown(t.run), 0);
  EXPECT_GE(t.tp.shell.holds, 1);
  EXPECT_EQ(t.tp.shell.handedBack, 1);
  EXPECT_TRUE(t.tp.diagnostics.text.empty()) << t.tp.diagnostics.text;
}

}  // namespace
}  // namespace hv
