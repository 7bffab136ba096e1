#include "input/device_selection.h"

#include <gtest/gtest.h>

#include "environment/codes.h"
#include "environment/colour_sets.h"
#include "environment/output_device.h"
#include "screen/key_wait.h"
#include "screen/message_source.h"
#include "screen/primitives.h"
#include "testing/message_log.h"
#include "testing/screen_test_support.h"

namespace hv {
namespace {

using testing::kSet1;
using testing::kSet2;

// Set 3, the path entry's: normal 15 on 3.
const std::string kSet3("\x0F\x03\x00\x0B\x0E\x0A", 6);
// Set 1 of the drivers the devices name: normal 2 on 0, highlight 1 on 6.
const std::string kDeviceSet1("\x02\x00\x01\x06\x03\x0F", 6);

// Writes the byte count and then each byte as a decimal number: ESC @ 2 becomes "3,27,64,50", and
// an empty string becomes "0". The loop variable is unsigned so that a byte of 128 or more does
// not come out as a negative number.
std::string Sequence(const std::string& bytes) {
  std::string s = std::to_string(bytes.size());
  for (unsigned char c : bytes) s += "," + std::to_string(c);
  return s + "\r\n";
}

// A driver file: entry 0 marks it, the three colour sets, entry 36 the
// initialisation codes, fill character '.'.
std::string DriverText(char marker, const std::string& init) {
  std::string t = "\"test driver\"\r\n";
  // The sequences come in two runs, 0 to 27 here and 28 to 36 below, with one line of 21 numbers
  // between them. Moving an entry across that line would shift what the loader reads.
  for (int k = 0; k < 28; ++k) {
    t += Sequence(k == 0   ? std::string(1, marker)
                  : k == 2 ? kDeviceSet1
                  : k == 4 ? kSet2
                  : k == 5 ? kSet3
                           : "");
  }
  // Number 19 of the line, counted from 0, is the fill character: 46 is the code of '.'.
  for (int k = 0; k < 21; ++k) t += k == 19 ? "46 " : "0 ";
  t += "\r\n";
  for (int k = 28; k <= 36; ++k) t += Sequence(k == 36 ? init : "");
  return t;
}

// The device list: window of six lines, any key closes it.
const char kMessages[] =
    "@@ 128\n"
    "Output Devices\n"
    "EW$(0)\nEW$(1)\nEW$(2)\nEW$(3)\nEW$(4)\nEW$(5)\n"
    "<<RETURNMODE(4);LENGTH(6);WIDTH(50)\n"
    "@@ 129\n"
    "Output path\n"
    "The path of the text file to write.\n";

// Keeps every grid shown before a key wait.
struct RecordingPresenter : Presenter {
  void Present(const ScreenGrid& grid, bool force) override {
    // Only forced presents are kept, and each as a copy, so later drawing on the live grid does
    // not alter what a test looks at.
    if (force) shown.push_back(grid);
  }
  std::vector<ScreenGrid> shown;
};

struct DeviceTest : ::testing::Test {
  DeviceTest() {
    run.env.pass.first = 0;
    run.env.pass.last = 9;
    run.env.pass.values.assign(30, "");
    run.msg.helpFileName = "HVHELP.DAT";
    std::vector<MessageText> messages;
    std::string bytes, error;
    EXPECT_TRUE(ParseMessageSource(kMessages, messages, error)) << error;
    EXPECT_TRUE(BuildMessageFile(messages, bytes, error)) << error;
    dir.Write("HVHELP.DAT", bytes);
    dir.Write("DRV2", DriverText('2', "\x1b@2"));

    run.env.driver.driverName = "START";
    run.env.driver.codes[0] = "S";
    run.env.driver.codes[2] = kSet1;
    run.env.driver.codes[4] = kSet2;
    run.env.driver.codes[5] = kSet3;
    run.env.driver.codes[36] = "S-INIT";
    run.env.values.fieldFillChar = '.';
    SelectColourSet(run.env, 1);
    run.env.device.deviceName = "before.txt";
    OpenOutputDevice(run.env, "A", "N");
    run.env.channels.Write(channel::kOutput, "kept|");
    InstallDeviceSelection(run);
    MoveCursor(run.env.grid, 10, 30);
  }
  void TearDown() override { EXPECT_TRUE(tp.keys.Empty()) << "keys left unread"; }

  void Devices(std::initializer_list<std::string> lists) {
    int n = -11;
    for (const auto& l : lists) run.env.pass.At(n--) = l;
  }
  void Keys(std::initializer_list<std::string> keys) { tp.keys.Add(keys); }
  void Type(const std::string& chars) {
    for (char c : chars) tp.keys.Add(std::string(1, c));
  }
  int Beeps() const { return tp.speaker.beeps; }
  std::string Screen() const {
    std::string s;
    for (int r = 1; r <= 25; ++r) s += run.env.grid.RowText(r) + run.env.grid.RowAttrs(r) + "\n";
    return s;
  }
  // What the device file holds once the output channel is closed.
  std::string Written(const std::string& name) {
    run.env.channels.Close(channel::kOutput);
    return dir.Read(name);
  }
  // The first grid shown with the path entry's frame text at row `boxRow`.
  const ScreenGrid* PathBox(int boxRow) const {
    for (const auto& g : presenter.shown)
      if (g.RowText(boxRow).substr(24, 30) == kDevicePathTitle) return &g;
    return nullptr;
  }
  void ExpectDeviceUnchanged() {
    EXPECT_EQ(run.env.device.deviceName, "before.txt");
    EXPECT_EQ(run.env.device.selectedName, "");
    EXPECT_EQ(run.env.device.printerName, "");
    EXPECT_EQ(run.env.device.spoolNumber, 0);
    EXPECT_EQ(run.env.device.spoolFile, "");
    EXPECT_EQ(run.env.driver.driverName, "START");
    EXPECT_EQ(run.env.driver.codes[0], "S");
    EXPECT_EQ(run.env.driver.codes[2], kSet1);
    EXPECT_EQ(run.env.driver.codes[36], "S-INIT");
    EXPECT_FALSE(run.env.device.selectionOpen);
  }

  testing::TempDir dir;
  PosixFileSystem files{dir.path()};  // relative names below dir
  RecordingPresenter presenter;
  testing::TestPlatform tp;
  Platform os{presenter, tp.keys,      tp.clock,       tp.speaker, files,
              tp.shell,  tp.noRecords, tp.diagnostics, false,      false};
  RunEnv env{os};
  ScreenRun run{env};
  testing::MessageLog log{run};
};

TEST_F(DeviceTest, NoDeviceConfiguredShowsNothingAndCanBeAskedAgain) {
  const std::string before = Screen();
  for (const char* next : {"x", "y"}) {
    Keys({key::kF9, next});
    EXPECT_EQ(WaitKey(run), next);
    EXPECT_EQ(Screen(), before);
    EXPECT_TRUE(log.shown.empty());
    EXPECT_FALSE(run.env.device.selectionOpen);
  }
  ExpectDeviceUnchanged();
}

TEST_F(DeviceTest, EscAtTheListLeavesEverythingAsItWas) {
  Devices({"ASCII(out.txt);DRV2;Text file", "(Office Laser);DRV2;Office laser"});
  const std::string before = Screen();
  const ColourRoles colours = run.env.colours;
  Keys({key::kEsc});
  SelectOutputDevice(run);
  ASSERT_EQ(log.shown.size(), 1u);
  EXPECT_EQ(log.shown[0].number, kDeviceListMessage);
  EXPECT_EQ(log.shown[0].args[0], " 1 : Text file");
  EXPECT_EQ(log.shown[0].args[1], " 2 : Office laser");
  EXPECT_EQ(log.shown[0].args[2], "");
  EXPECT_EQ(log.shown[0].args[5], "<Current Selection: before.txt>");
  ExpectDeviceUnchanged();
  EXPECT_EQ(run.env.currentSet, 1);
  EXPECT_EQ(run.env.colours.normalFg, colours.normalFg);
  EXPECT_EQ(run.env.colours.normalBg, colours.normalBg);
  EXPECT_EQ(run.env.colours.highlightFg, colours.highlightFg);
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(run.env.grid.cursorRow, 10);
  EXPECT_EQ(run.env.grid.cursorCol, 30);
  EXPECT_EQ(Written("before.txt"), "kept|");
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(DeviceTest, ListShownAtTheCursorWithTheDescriptions) {
  Devices({"LPT1:;DRV2;Printer on LPT1"});
  Keys({key::kEsc});
  SelectOutputDevice(run);
  ASSERT_FALSE(presenter.shown.empty());
  const ScreenGrid& g = presenter.shown.back();
  // The window opens below the cursor, moved left to fit its 50 columns:
  // title on row 11, the lines from row 12 at column 26.
  EXPECT_NE(g.RowText(11).find("Output Devices"), std::string::npos);
  // substr counts from 0, so index 25 is screen column 26. The sixth line of the window is
  // therefore on row 12 + 5 = 17.
  EXPECT_EQ(g.RowText(12).substr(25, 22), " 1 : Printer on LPT1  ");
  EXPECT_EQ(g.RowText(13).substr(25, 6), "      ");
  EXPECT_EQ(g.RowText(17).substr(25, 31), "<Current Selection: before.txt>");
}

TEST_F(DeviceTest, SpoolPrinterKeepsItsFileAndAnotherPrinterGetsANewOne) {
  Devices({"LPT1:;DRV2;Port", "(Office Laser  );DRV2;Laser", "Desk Jet;DRV2;Desk jet"});
  Keys({"2"});
  SelectOutputDevice(run);
  EXPECT_EQ(run.env.device.deviceName, "WinSpool.200");
  EXPECT_EQ(run.env.device.spoolFile, "WinSpool.200");
  EXPECT_EQ(run.env.device.spoolNumber, 2);
  EXPECT_EQ(run.env.device.printerName, "\"Office Laser\"");
  EXPECT_EQ(run.env.driver.driverName, "DRV2");

  Keys({"2"});
  SelectOutputDevice(run);
  EXPECT_EQ(run.env.device.deviceName, "WinSpool.200") << "the same printer keeps its spool file";
  EXPECT_EQ(run.env.device.spoolFile, "WinSpool.200");

  Keys({"3"});
  SelectOutputDevice(run);
  EXPECT_EQ(run.env.device.deviceName, "WinSpool.300");
  EXPECT_EQ(run.env.device.spoolNumber, 3);
  EXPECT_EQ(run.env.device.printerName, "\"Desk Jet\"");
  EXPECT_EQ(Written("WinSpool.300"), "\x1b@2");

  Keys({"1"});
  SelectOutputDevice(run);
  EXPECT_EQ(run.env.device.deviceName, "LPT1:");
  EXPECT_EQ(run.env.device.printerName, "");
  EXPECT_EQ(run.env.device.spoolNumber, 0);
  EXPECT_EQ(run.env.device.lineWidth, 255);
  EXPECT_EQ(run.env.driver.codes[3], "\r");
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(DeviceTest, SpoolFilesPresentGiveTheNextSequence) {
  for (const char* n : {"00", "01", "02", "03"}) dir.Write(std::string("WinSpool.1") + n, "old");
  Devices({"(Laser);DRV2;Laser"});
  Keys({"1"});
  SelectOutputDevice(run);
  EXPECT_EQ(run.env.device.deviceName, "WinSpool.104");
  EXPECT_EQ(dir.Read("WinSpool.103"), "old");
  EXPECT_EQ(Written("WinSpool.104"), "\x1b@2");
}

TEST_F(DeviceTest, ChosenTextFileGetsTheDriversInitialisationCodes) {
  Devices({"ASCII(out.txt);DRV2;Text file"});
  run.env.grid.cursorVisible = true;
  const std::string before = Screen();
  Keys({"1", key::kEnter});
  SelectOutputDevice(run);
  EXPECT_EQ(run.env.device.deviceName, "out.txt");
  EXPECT_EQ(run.env.device.selectedName, "out.txt" + std::string(43, ' '));
  EXPECT_EQ(run.env.device.printerName, "");
  EXPECT_EQ(run.env.device.spoolNumber, 0);
  EXPECT_EQ(run.env.driver.driverName, "DRV2");
  EXPECT_EQ(run.env.driver.codes[3], "\r\n");
  run.env.channels.Write(channel::kOutput, "line\r\n");
  EXPECT_EQ(Written("out.txt"), "\x1b@2line\r\n");
  EXPECT_EQ(dir.Read("before.txt"), "kept|");
  ASSERT_EQ(log.shown.size(), 1u);

  // Set 1 again, now from the new driver, in its normal colours (the suite's
  // shared colour flag, never set by this program, does not ask for the
  // highlight ones); cursor and screen as they were.
  EXPECT_EQ(run.env.currentSet, 1);
  EXPECT_EQ(run.env.colours.normalFg, 2);
  EXPECT_EQ(run.env.grid.fg, 2);
  EXPECT_EQ(run.env.grid.bg, 0);
  EXPECT_EQ(run.env.grid.cursorRow, 10);
  EXPECT_EQ(run.env.grid.cursorCol, 30);
  EXPECT_TRUE(run.env.grid.cursorVisible);
  EXPECT_FALSE(run.env.device.selectionOpen);
  EXPECT_EQ(Screen(), before);
}

TEST_F(DeviceTest, PathEntryBoxBelowTheCursor) {
  Devices({"ASCII(out.txt);DRV2;Text file"});
  Keys({"1", key::kEnter});
  SelectOutputDevice(run);
  const ScreenGrid* g = PathBox(11);
  ASSERT_NE(g, nullptr);
  // The box is 45 columns wide, from column 18. Its top edge is a corner, 6 line characters, the
  // 30-character title, 7 line characters and a corner; its bottom edge has 43 line characters
  // between two corners.
  const std::string edge43(43, '\xCD');
  EXPECT_EQ(g->RowText(11).substr(17, 45),
            "\xD5" + std::string(6, '\xCD') + kDevicePathTitle + std::string(7, '\xCD') + "\xB8");
  EXPECT_EQ(g->RowText(12).substr(17, 45), "\xB3 out.txt" + std::string(33, '.') + "  \xB3");
  EXPECT_EQ(g->RowText(13).substr(17, 45), "\xD4" + edge43 + "\xBE");
  // Attributes take two hex digits a column, so column 18 starts at index 34 and 45 columns make
  // 90 digits. 3F is colour 15 on 3, the normal pair of kSet3.
  EXPECT_EQ(g->RowAttrs(12).substr(34, 90), testing::ScreenFixture::Repeat("3F", 45));
  EXPECT_EQ(g->RowText(14), std::string(80, ' ')) << "the row below the box is untouched";
  EXPECT_EQ(g->cursorRow, 12);
  // The field starts two columns inside the box, at column 20, with the cursor on its first
  // character.
  EXPECT_EQ(g->cursorCol, 20);
}

TEST_F(DeviceTest, PathEntryAboveTheCursorNearTheBottom) {
  Devices({"ASCII(out.txt);DRV2;Text file"});
  MoveCursor(run.env.grid, 22, 30);
  Keys({"1", key::kEnter});
  SelectOutputDevice(run);
  EXPECT_NE(PathBox(18), nullptr) << "row 22 - 4";
}

TEST_F(DeviceTest, AsciiWithoutParenthesesStartsEmptyAndUpperCasesTyping) {
  Devices({"ASCII;DRV2;Text file"});
  Keys({"1"});
  Type("x.txt");
  Keys({key::kEnter});
  SelectOutputDevice(run);
  const ScreenGrid* g = PathBox(11);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->RowText(12).substr(19, 40), std::string(40, '.'));
  EXPECT_EQ(run.env.device.deviceName, "X.TXT");
  EXPECT_EQ(Written("X.TXT"), "\x1b@2");
}

TEST_F(DeviceTest, UnclosedParenthesisOffersTheRestOfTheField) {
  Devices({"ASCII(half.txt;DRV2;Text file"});
  Keys({"1", key::kEnter});
  SelectOutputDevice(run);
  EXPECT_EQ(run.env.device.deviceName, "half.txt");
}

TEST_F(DeviceTest, PathWithABlankIsRefusedAndTheListShownAgain) {
  Devices({"ASCII;DRV2;Text file"});
  Keys({"1"});
  Type("a b");
  // Enter submits "A B", which is refused with a beep; Esc then leaves the list that is shown
  // again.
  Keys({key::kEnter, key::kEsc});
  SelectOutputDevice(run);
  EXPECT_EQ(Beeps(), 1);
  ASSERT_EQ(log.shown.size(), 2u);
  EXPECT_EQ(log.shown[1].number, kDeviceListMessage);
  EXPECT_FALSE(files.Exists("A B"));
  ExpectDeviceUnchanged();
}

TEST_F(DeviceTest, EscInThePathEntryOrAPathThatCannotBeCreatedGoesBackToTheList) {
  Devices({"ASCII(nodir/out.txt);DRV2;Text file"});
  // Three lists are shown: the first Esc leaves the path entry, the Enter offers a path in a
  // directory that does not exist, and the last Esc closes the list. Neither way back beeps.
  Keys({"1", key::kEsc, "1", key::kEnter, key::kEsc});
  SelectOutputDevice(run);
  EXPECT_EQ(log.shown.size(), 3u);
  EXPECT_EQ(Beeps(), 0);
  ExpectDeviceUnchanged();
  EXPECT_EQ(Written("before.txt"), "kept|");
}

TEST_F(DeviceTest, InvalidRepliesBeepAndShowTheListAgain) {
  Devices({"LPT1:;DRV2;Port", "", "LPT2:;DRV2;Second port"});
  // Only two devices are listed, so 3 is out of range. Five refused keys give five beeps, and the
  // list is shown once at the start and once after each of them, six times in all.
  Keys({"3", key::kEnter, "0", "a", key::kF1, key::kEsc});
  SelectOutputDevice(run);
  EXPECT_EQ(Beeps(), 5);
  EXPECT_EQ(log.shown.size(), 6u);
  // The empty list between them is not listed: the second port is 2.
  EXPECT_EQ(log.shown[0].args[1], " 2 : Second port");
  ExpectDeviceUnchanged();
}

TEST_F(DeviceTest, SecondListedEntryIsTheOneAfterAnEmptyList) {
  Devices({"LPT1:;DRV2;Port", "", "LPT2:;DRV2;Second port"});
  Keys({"2"});
  SelectOutputDevice(run);
  EXPECT_EQ(run.env.device.deviceName, "LPT2:");
}

TEST_F(DeviceTest, EnvironmentDeviceNeedsVokdevice) {
  Devices({"ENVIRON;DRV2;Environment device"});
  Keys({"1", key::kEsc});
  SelectOutputDevice(run);
  EXPECT_EQ(log.shown.size(), 2u);
  ExpectDeviceUnchanged();

  tp.shell.env["VOKDEVICE"] = "env.txt";
  Keys({"1"});
  SelectOutputDevice(run);
  EXPECT_EQ(run.env.device.deviceName, "env.txt");
  EXPECT_EQ(Written("env.txt"), "\x1b@2");
  EXPECT_FALSE(files.Exists("ENVIRON"));
}

TEST_F(DeviceTest, DriverThatCannotBeReadLeavesDeviceAndDriver) {
  Devices({"(Laser);NOSUCH;Laser"});
  Keys({"1", key::kEsc});
  SelectOutputDevice(run);
  EXPECT_EQ(Beeps(), 1) << "the driver load beeps";
  EXPECT_EQ(log.shown.size(), 2u);
  ExpectDeviceUnchanged();
  // The driver is read before the device is opened, so a failed load must not leave a spool file
  // behind.
  EXPECT_FALSE(files.Exists("WinSpool.100"));
}

TEST_F(DeviceTest, DeviceThatCannotBeOpenedLeavesTheOneBeforeOpen) {
  Devices({"nodir/x.txt;DRV2;Nowhere"});
  Keys({"1", key::kEsc});
  SelectOutputDevice(run);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(log.shown.size(), 2u);
  ExpectDeviceUnchanged();
  run.env.channels.Write(channel::kOutput, "more");
  EXPECT_EQ(Written("before.txt"), "kept|more");
}

TEST_F(DeviceTest, F9InsideTheSelectionDoesNothing) {
  Devices({"ASCII(out.txt);DRV2;Text file"});
  Keys({key::kF9, "1", key::kF9, key::kEnter});
  SelectOutputDevice(run);
  EXPECT_EQ(log.shown.size(), 1u);
  EXPECT_EQ(run.env.device.deviceName, "out.txt");

  run.env.device.selectionOpen = true;
  SelectOutputDevice(run);
  EXPECT_EQ(log.shown.size(), 1u);
  EXPECT_TRUE(run.env.device.selectionOpen);
}

TEST_F(DeviceTest, F9InAKeyWaitChoosesAndTheWaitGoesOn) {
  Devices({"LPT1:;DRV2;Port", "(Laser);DRV2;Laser"});
  Keys({key::kF9, "2", "x"});
  EXPECT_EQ(WaitKey(run), "x");
  EXPECT_EQ(run.env.device.deviceName, "WinSpool.200");
}

TEST_F(DeviceTest, AListThatTimesOutBeepsAndIsShownAgain) {
  Devices({"LPT1:;DRV2;Port"});
  tp.keys.Pause(1000);  // past the dialog's time-out
  Keys({key::kEsc});
  SelectOutputDevice(run);
  EXPECT_EQ(log.shown.size(), 2u);
  EXPECT_EQ(Beeps(), 1);
  ExpectDeviceUnchanged();

  // Timed out twice, then a choice.
  tp.keys.Pause(1000);
  tp.keys.Pause(1000);
  Keys({"1"});
  SelectOutputDevice(run);
  EXPECT_EQ(log.shown.size(), 5u);
  EXPECT_EQ(Beeps(), 3);
  EXPECT_EQ(run.env.device.deviceName, "LPT1:");
}

TEST_F(DeviceTest, WithoutAMessageFileTheListThatCannotBeShownEndsTheSelection) {
  Devices({"LPT1:;DRV2;Port"});
  run.msg.helpFileName.clear();
  // No key is queued: a selection that tried the list again would wait for input that does not
  // come.
  SelectOutputDevice(run);
  EXPECT_EQ(Beeps(), 0);
  ExpectDeviceUnchanged();
}

TEST_F(DeviceTest, RunWithoutATerminalEndsTheSelectionAtOnce) {
  Devices({"LPT1:;DRV2;Port"});
  // Set after run was built, so the run has to look at os itself at the time of the call.
  os.headless = true;
  SelectOutputDevice(run);
  const std::string logged = tp.diagnostics.text;
  // Without a terminal the text of the list goes to the diagnostics, where this looks for the
  // device line.
  EXPECT_NE(logged.find("1 : Port"), std::string::npos);
  EXPECT_EQ(log.shown.size(), 1u);
  ExpectDeviceUnchanged();
}

TEST_F(DeviceTest, DeviceListsBeyondThePassthruListCountAsEmpty) {
  run.env.pass.first = 5;  // parameters -15 to 9
  run.env.pass.values.assign(25, "");
  run.env.pass.At(-11) = "LPT1:;DRV2;Port";
  Keys({"1"});
  SelectOutputDevice(run);
  EXPECT_EQ(run.env.device.deviceName, "LPT1:");
}

}  // namespace
}  // namespace hv
