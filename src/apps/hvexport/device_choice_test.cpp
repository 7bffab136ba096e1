// A device chosen with F9 during a run is the one handed to the next
// program, with its driver.
#include <gtest/gtest.h>

#include "apps/hvexport/startup.h"
#include "environment/codes.h"
#include "input/device_selection.h"
#include "platform/errors.h"
#include "screen/message_source.h"
#include "testing/fakes.h"

namespace hv {
namespace {

std::string Driver(const std::string& init) {
  std::string t = "\"Plain text printer\"\r\n";
  for (int k = 0; k < 28; ++k) t += k == 2 ? "6,7,1,15,4,14,11\r\n" : "0\r\n";
  for (int k = 0; k < 21; ++k) t += k == 19 ? "176 " : "0 ";
  t += "\r\n";
  for (int k = 28; k < 36; ++k) t += "0\r\n";
  std::string seq = std::to_string(init.size());
  for (unsigned char c : init) seq += "," + std::to_string(c);
  return t + seq + "\r\n";
}

TEST(DeviceChoice, ChosenInTheErrorDialogAndHandedBack) {
  testing::TempDir dir;
  PosixFileSystem files{dir.path()};  // relative names below dir
  testing::TestPlatform tp{nullptr, &files};
  hv::Run run(tp.platform);
  tp.shell.env = {
      {"HV_HOME_DIR", dir.path()}, {"HV_RETURN_DIR", dir.path()}, {"HV_RETURN_PROGRAM", "MENU"}};
  dir.Write("PCODE", Driver(""));
  dir.Write("LASER", Driver("\x1b"
                            "E"));
  // Parameters -11 to 6: the device lists, then the run's own.
  std::string pass = "\"6,-11\"\r\n\"ASCII(list.txt);LASER;Text file\"\r\n";
  for (int n = -10; n <= 6; ++n) pass += n == 6 ? "\"DATA/\"\r\n" : "\"\"\r\n";
  dir.Write("HVPASS", pass);
  dir.Write("DATA/RATES.DAT", "");
  std::vector<MessageText> messages;
  std::string bytes, error;
  ASSERT_TRUE(ParseMessageSource("@@ 128\nDevices\nEW$(0)\n<<RETURNMODE(4)\n", messages, error));
  ASSERT_TRUE(BuildMessageFile(messages, bytes, error));
  dir.Write("HVHELP.DAT", bytes);

  InstallDeviceSelection(run.screen);
  // The general error dialog: F9, the text file device with its path as
  // offered, then Esc closes the dialog.
  tp.keys.Add({key::kF9, "1", key::kEnter, key::kEsc});
  RunExport(run, [](hv::Run&, const std::string&) { RaiseError(err::kDataFileOpen); });
  EXPECT_TRUE(tp.keys.Empty());
  EXPECT_TRUE(run.fatalReported);
  EXPECT_EQ(tp.shell.env["HV_DEVICE_NAME"], "list.txt");
  EXPECT_EQ(tp.shell.env["HV_DRIVER_NAME"], "LASER");
  EXPECT_EQ(dir.Read("list.txt"),
            "\x1b"
            "E");
}

}  // namespace
}  // namespace hv
