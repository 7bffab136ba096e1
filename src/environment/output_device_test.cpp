/*
 * Checks spool file naming and the opening of ports and files against an in-memory file system.
 * The driver's initialisation codes are set to ESC E in every DeviceRun, so the file contents show
 * whether they were sent and whether older text survived the open.
 */
#include "environment/output_device.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "testing/fakes.h"
#include "testing/memory_file_system.h"

namespace hv {
namespace {

// dir must come before tp, which keeps its address, and tp before run, which is built from its
// platform.
struct DeviceRun {
  DeviceRun() : run(tp.platform) {
    run.driver.codes[36] =
        "\x1b"
        "E";
  }
  testing::MemoryFileSystem dir;
  testing::TestPlatform tp{nullptr, &dir};
  RunEnv run;
};

TEST(NextSpoolFileName, FirstFreeSequenceOfThePrinter) {
  // Sequence 04 is the first gap for printer 1, although 105 exists; WinSpool.200 counts only for
  // printer 2.
  DeviceRun r;
  for (const char* name : {"WinSpool.100", "WinSpool.101", "WinSpool.102", "WinSpool.103",
                           "WinSpool.200", "WinSpool.105"})
    r.dir.Write(name, "");
  r.run.device.spoolNumber = 1;
  EXPECT_EQ(NextSpoolFileName(r.run), "WinSpool.104");
  EXPECT_EQ(r.run.device.spoolFile, "WinSpool.104");
  // The same printer again keeps the name, even once the file exists.
  r.dir.Write("WinSpool.104", "");
  EXPECT_EQ(NextSpoolFileName(r.run), "WinSpool.104");
  r.run.device.spoolNumber = 2;
  EXPECT_EQ(NextSpoolFileName(r.run), "WinSpool.201");
  // Number 0 is raised to 1. With the remembered name cleared the search starts again, and as 100
  // to 105 now all exist it ends at 106.
  r.run.device.spoolNumber = 0;
  r.run.device.spoolFile.clear();
  EXPECT_EQ(NextSpoolFileName(r.run), "WinSpool.106");
  EXPECT_EQ(r.run.device.spoolNumber, 1);
}

TEST(NextSpoolFileName, PastNinetyNineTheSequenceGrowsADigit) {
  DeviceRun r;
  // Takes 300 to 399, so the next sequence is 100 and the name ends in 3100.
  for (int i = 0; i < 100; ++i)
    r.dir.Write("WinSpool.3" + std::string(i < 10 ? "0" : "") + std::to_string(i), "");
  r.run.device.spoolNumber = 3;
  EXPECT_EQ(NextSpoolFileName(r.run), "WinSpool.3100");
}

// Without HV_PRINTER_PATH a port opens the null device, so the open succeeds on a machine with no
// printer.
TEST(OpenOutputDevice, PrinterPortsNeverStopTheRun) {
  DeviceRun r;
  r.run.device.deviceName = "LPT2:";
  OpenOutputDevice(r.run, "O", "Y");
  EXPECT_TRUE(r.run.channels.IsOpen(channel::kOutput));
  EXPECT_EQ(r.run.device.lineWidth, 255);
  EXPECT_EQ(r.run.driver.codes[3], "\r");
  EXPECT_EQ(DeviceHostPath(r.run, "LPT2:"), "\\DEV\\NUL");
  EXPECT_EQ(DeviceHostPath(r.run, "COM1: "), "\\DEV\\NUL");
  EXPECT_EQ(DeviceHostPath(r.run, "out.txt"), "out.txt");

  // HV_PRINTER_PATH names what ports stand for; it is appended to.
  r.tp.shell.env["HV_PRINTER_PATH"] = r.dir.path() + "printer.out";
  r.dir.Write("printer.out", "earlier job\r");
  // Mode O would replace a plain file, but a port is appended to: the earlier job stays, followed
  // by ESC E and the new line.
  OpenOutputDevice(r.run, "O", "Y");
  r.run.channels.Write(channel::kOutput, "line" + r.run.driver.codes[3]);
  r.run.channels.Close(channel::kOutput);
  EXPECT_EQ(r.dir.Read("printer.out"),
            "earlier job\r\x1b"
            "Eline\r");

  // The name ends in a colon and so is a port, but it has only four characters; both the width and
  // the line end look at the fifth.
  r.run.device.deviceName = "PRN:";
  OpenOutputDevice(r.run, "A", "N");
  EXPECT_EQ(r.run.device.lineWidth, 0) << "only LPT names get the width";
  EXPECT_EQ(r.run.driver.codes[3], "\r\n") << "the fifth character is not a colon";
}

TEST(OpenOutputDevice, FilesAreReplacedOrAppendedTo) {
  DeviceRun r;
  r.dir.Write("list.txt", "old\r\n");
  r.run.device.deviceName = "list.txt";
  // The appended text is lost again when SetupOutputDevice replaces the file, which leaves only
  // the initialisation codes.
  OpenOutputDevice(r.run, "A", "N");
  EXPECT_EQ(r.run.driver.codes[3], "\r\n");
  EXPECT_EQ(r.run.device.lineWidth, 0);
  r.run.channels.Write(channel::kOutput, "new\r\n");
  SetupOutputDevice(r.run);  // closes the first open, replaces, sends the codes
  r.run.channels.Close(channel::kOutput);
  EXPECT_EQ(r.dir.Read("list.txt"),
            "\x1b"
            "E");

  r.dir.Write("list.txt", "old\r\n");
  // Mode A with the codes requested: they follow the old text.
  OpenOutputDevice(r.run, "A", "Y");
  r.run.channels.Close(channel::kOutput);
  EXPECT_EQ(r.dir.Read("list.txt"),
            "old\r\n\x1b"
            "E");
}

TEST(OpenOutputDevice, AFileThatCannotBeOpenedIsAFatalError) {
  DeviceRun r;
  r.run.device.deviceName = "no/such/dir/list.txt";
  try {
    OpenOutputDevice(r.run, "A", "N");
    FAIL() << "expected a fatal error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.number(), err::kFileNotFound);
  }
  // The channel is closed before the open is tried, so a failure leaves it closed.
  EXPECT_FALSE(r.run.channels.IsOpen(channel::kOutput));
}

}  // namespace
}  // namespace hv
