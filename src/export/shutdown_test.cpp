/*
 * Calls Shutdown twice on one Run, with a shell that records what it is asked to start and then
 * returns, so control comes back as it does when the next program cannot be started. The first
 * call checks the files, the handed-back values and the screen. The second, with fatalReported
 * set, checks the exit status.
 */
#include "export/shutdown.h"

#include <gtest/gtest.h>

#include "testing/fakes.h"

namespace hv {
namespace {

TEST(Shutdown, ClosesEverythingAndResetsTheScreenWhenControlIsNotPassed) {
  testing::TempDir dir;
  PosixFileSystem files{dir.path()};  // relative names below dir
  testing::TestPlatform tp{nullptr, &files};
  hv::Run run(tp.platform);
  run.channels.Open(1, dir.Write("slot1", "x"), ChannelMode::kInput);
  run.channels.Open(channel::kExportText, dir.path() + "RATES.TXT", ChannelMode::kOutput);
  run.channels.Write(channel::kExportText, "partial\t\r\n");
  run.grid.fg = 14;
  run.grid.bg = 1;
  run.grid.border = 3;
  run.grid.Write("something");
  run.handOver.returnDir = "/nowhere/";
  run.handOver.returnProgram = "MENU";
  run.device.deviceName = "LIST.TXT";

  EXPECT_EQ(Shutdown(run), 0);
  EXPECT_FALSE(run.channels.IsOpen(1));
  EXPECT_FALSE(run.channels.IsOpen(channel::kExportText));
  EXPECT_EQ(dir.Read("RATES.TXT"), "partial\t\r\n") << "written text is kept";
  EXPECT_EQ(tp.shell.replacedWith, std::vector<std::string>{"/nowhere/MENU"});
  EXPECT_EQ(tp.shell.env["HV_DEVICE_NAME"], "LIST.TXT");
  EXPECT_EQ(tp.shell.env.size(), 7u);
  EXPECT_EQ(run.grid.fg, 7);
  EXPECT_EQ(run.grid.bg, 0);
  EXPECT_EQ(run.grid.border, 0);
  EXPECT_EQ(run.grid.RowText(1), std::string(80, ' '));
  // Attribute 0x07 is background 0 and foreground 7; looking at both corners shows that the
  // clearing covered the whole grid.
  EXPECT_EQ(run.grid.At(1, 1).attr, 0x07);
  EXPECT_EQ(run.grid.At(25, 80).attr, 0x07);

  run.fatalReported = true;
  EXPECT_EQ(Shutdown(run), 1);
}

}  // namespace
}  // namespace hv
