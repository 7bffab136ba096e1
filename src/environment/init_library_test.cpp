/*
 * Drives InitLibrary end to end and checks the output device, driver codes, version text, colours
 * and cursor it leaves in the run environment. A test builds an InitRun, sets device names,
 * environment variables or parameters where the case needs them, calls InitLibrary once on that
 * run, and then reads the state back. The device may come from a name handed over in the run, from
 * VOKDEVICE, from the list in parameter -11, or from the fallback LPT1:. Files go to a real
 * temporary directory, so a test can also see which device was opened by which file exists.
 */
#include "environment/init_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "environment/codes.h"
#include "platform/errors.h"
#include "testing/fakes.h"

namespace hv {
namespace {

// A minimal driver: entry 0 is "D" for the driver named in the test.
std::string Driver(char marker) {
  std::string t = "\"driver\"\r\n1," + std::to_string(static_cast<int>(marker)) + "\r\n";
  for (int k = 1; k < 28; ++k) t += "0\r\n";
  for (int k = 0; k < 21; ++k) t += "0 ";
  return t + "\r\n";
}

// A run with an empty parameter list and a startup driver PCODE already in force. The member order
// matters: files needs the path of dir, tp keeps a pointer to files, and run is built from
// tp.platform, so each must exist before the next.
struct InitRun {
  InitRun() : run(tp.platform) {
    // Parameters -20 to 12, all empty, as a passthru file "12" gives them.
    run.pass.first = 0;
    run.pass.last = 12;
    // The list runs from first - 20 to last, here -20 to 12, which makes 33 values.
    run.pass.values.assign(33, "");
    run.driver.driverName = "PCODE";
    run.driver.codes[2] = "\x07\x01\x0f\x04\x0e\x0b";
    // The colour test expects this value back as the field fill character.
    run.driver.settings[19] = 176;
  }
  testing::TempDir dir;
  PosixFileSystem files{dir.path()};  // relative names below dir
  testing::TestPlatform tp{nullptr, &files};
  RunEnv run;
};

// VOKDEVICE and parameter -11 both name a file here, so a look-up that should not happen would
// show up as vok.txt or list.txt in the directory. The port itself leaves no file, because without
// HV_PRINTER_PATH it opens the null device.
TEST(InitLibrary, HandedOverPortNeedsNoLookUp) {
  InitRun r;
  r.run.device.deviceName = "LPT2:";
  r.tp.shell.env["VOKDEVICE"] = "vok.txt";
  r.run.pass.At(-11) = "ASCII(list.txt);PCODE";
  InitLibrary(r.run);
  EXPECT_EQ(r.run.device.deviceName, "LPT2:");
  EXPECT_EQ(r.run.device.lineWidth, 255);
  EXPECT_EQ(r.run.driver.codes[3], "\r");
  EXPECT_TRUE(r.run.channels.IsOpen(channel::kOutput));
  EXPECT_FALSE(r.files.Exists("list.txt"));
  EXPECT_FALSE(r.files.Exists("vok.txt"));
}

TEST(InitLibrary, DeviceFromVokdeviceWhenNoneHandedOver) {
  InitRun r;
  r.tp.shell.env["VOKDEVICE"] = "vok.txt";
  InitLibrary(r.run);
  EXPECT_EQ(r.run.device.deviceName, "vok.txt");
  EXPECT_TRUE(r.files.Exists("vok.txt"));
}

// Runs once without and once with an existing list file. An existing file must keep its text and
// gain the new line after it, so the default device is opened for appending.
TEST(InitLibrary, AsciiDefaultDeviceIsCreatedOrAppendedTo) {
  for (const bool present : {false, true}) {
    InitRun r;
    if (present)
      r.dir.Write("OUT/LIST.TXT", "kept\r\n");
    else
      r.dir.Write("OUT/.keep", "");
    // A readable driver file with a similar name is present, yet driverName must still be PCODE
    // afterwards.
    r.dir.Write("PCODE2", Driver('X'));
    // The blanks around both items and the separator must not end up in the device name.
    r.run.pass.At(-11) = " ASCII(OUT/LIST.TXT) ; PCODE ";
    InitLibrary(r.run);
    EXPECT_EQ(r.run.device.deviceName, "OUT/LIST.TXT");
    EXPECT_EQ(r.run.driver.codes[3], "\r\n");
    EXPECT_EQ(r.run.device.printerName, "");
    EXPECT_EQ(r.run.device.spoolNumber, 0);
    EXPECT_EQ(r.run.driver.driverName, "PCODE") << "item 2 PCODE loads nothing";
    r.run.channels.Write(channel::kOutput, "more\r\n");
    // Closing the channels puts the written text into the file before it is read back.
    r.run.channels.CloseAll();
    EXPECT_EQ(r.dir.Read("OUT/LIST.TXT"), present ? "kept\r\nmore\r\n" : "more\r\n");
  }
}

// Item 1 with no second item. Only ASCII with something between the parentheses is unwrapped;
// otherwise the whole item becomes the file name, so a file called ASCII() is really created.
TEST(InitLibrary, AsciiDeviceCases) {
  const std::pair<std::string, std::string> cases[] = {
      {"ascii(low.txt)", "low.txt"},  // any case
      {"ASCII()", "ASCII()"},         // nothing in the parentheses: the item itself
      {"ASCII", "ASCII"},
  };
  for (const auto& [item, device] : cases) {
    InitRun r;
    r.run.pass.At(-11) = item;
    InitLibrary(r.run);
    EXPECT_EQ(r.run.device.deviceName, device) << item;
    EXPECT_TRUE(r.files.Exists(device)) << item;
  }
}

// An item 1 that names a printer, with or without parentheses, leads to a spool file and not to a
// file of that name. The printer name is stored with double quotes around it.
TEST(InitLibrary, SpoolPrinterFromTheDefaultList) {
  struct Case {
    std::string item, printerName;
  };
  const Case cases[] = {{"(Laser Printer);LASER1", "\"Laser Printer\""},
                        {"Laser Printer ; LASER1", "\"Laser Printer\""}};
  for (const auto& c : cases) {
    InitRun r;
    // Sequence 00 of printer 1 is taken, so the next free spool name is WinSpool.101.
    r.dir.Write("WinSpool.100", "");
    r.dir.Write("LASER1", Driver('L'));
    r.run.pass.At(-11) = c.item;
    InitLibrary(r.run);
    EXPECT_EQ(r.run.device.printerName, c.printerName) << c.item;
    EXPECT_EQ(r.run.device.spoolNumber, 1) << c.item;
    EXPECT_EQ(r.run.device.deviceName, "WinSpool.101") << c.item;
    EXPECT_EQ(r.run.device.spoolFile, "WinSpool.101") << c.item;
    EXPECT_TRUE(r.files.Exists("WinSpool.101")) << c.item;
    EXPECT_EQ(r.run.driver.driverName, "LASER1") << c.item;
    // Driver('L') holds the single byte L in entry 0, which shows that the file was read and not
    // just its name stored.
    EXPECT_EQ(r.run.driver.codes[0], "L") << c.item;
    EXPECT_EQ(r.run.driver.codes[16], markup::kClearLine) << "set before the driver load";
  }
}

// A driver file that does not exist is no failure: the startup driver stays and the speaker is
// silent. A file that exists but cannot be loaded beeps once, as the next test checks.
TEST(InitLibrary, MissingDriverOfTheDefaultListIsPassedOver) {
  InitRun r;
  r.run.pass.At(-11) = "list.txt;NOSUCH";
  InitLibrary(r.run);
  EXPECT_EQ(r.run.driver.driverName, "PCODE");
  EXPECT_EQ(r.tp.speaker.beeps, 0);
}

// A load can fail after some entries have been read, so the test marks entries 0 and 36 beforehand
// and checks that neither they nor the driver name or settings have changed. The device from item
// 1 is still used.
TEST(InitLibrary, DriverOfTheDefaultListThatFailsToLoadLeavesTheStartupDriverInForce) {
  struct Case {
    const char* what;
    std::function<void(testing::TempDir&)> make;
  };
  const std::string whole = Driver('L');
  // The truncated file is cut at the first pair of zero counts, which leaves the title and entry 0
  // only. The second file breaks at the count of entry 1, where x stands in place of a number.
  // Both therefore fail after entry 0 was readable.
  const Case cases[] = {
      {"truncated inside the codes",
       [&](testing::TempDir& d) { d.Write("LASER1", whole.substr(0, whole.find("0\r\n0\r\n"))); }},
      {"a number that is not one",
       [&](testing::TempDir& d) { d.Write("LASER1", "\"driver\"\r\n1,76\r\nx,y\r\n"); }},
      {"a directory",
       [](testing::TempDir& d) { std::filesystem::create_directory(d.path() + "LASER1"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InitRun r;
    // The driver file would put L here, so a partly applied load would be visible.
    r.run.driver.codes[0] = "S";
    r.run.driver.codes[36] = "S-INIT";
    c.make(r.dir);
    r.run.pass.At(-11) = "list.txt;LASER1";
    InitLibrary(r.run);
    EXPECT_EQ(r.run.driver.driverName, "PCODE");
    EXPECT_EQ(r.run.driver.codes[0], "S");
    EXPECT_EQ(r.run.driver.codes[2], "\x07\x01\x0f\x04\x0e\x0b");
    EXPECT_EQ(r.run.driver.codes[36], "S-INIT");
    EXPECT_EQ(r.run.driver.settings[19], 176);
    EXPECT_EQ(r.run.driver.codes[16], markup::kClearLine);
    EXPECT_EQ(r.tp.speaker.beeps, 1) << "the failed load sounds the speaker";
    EXPECT_EQ(r.run.device.deviceName, "list.txt");
  }
}

// The tenth character of WinSpool.205 gives printer number 2, and that printer's list is parameter
// -10 - 2 = -12, not the default list at -11. The handed-over name is kept even though lower
// sequences such as 200 are free.
TEST(InitLibrary, HandedOverSpoolFileTakesItsPrinter) {
  InitRun r;
  r.run.device.deviceName = "WinSpool.205";
  r.run.pass.At(-12) = "(Desk Jet);DJ500";
  InitLibrary(r.run);
  EXPECT_EQ(r.run.device.deviceName, "WinSpool.205");
  EXPECT_EQ(r.run.device.spoolFile, "WinSpool.205");
  EXPECT_EQ(r.run.device.spoolNumber, 2);
  EXPECT_EQ(r.run.device.printerName, "\"Desk Jet\"");
  // The fifth character of the name is not a colon, so lines end in CR LF.
  EXPECT_EQ(r.run.driver.codes[3], "\r\n");
  EXPECT_TRUE(r.files.Exists("WinSpool.205"));
}

TEST(InitLibrary, EverythingEmptyGivesLpt1) {
  InitRun r;
  InitLibrary(r.run);
  EXPECT_EQ(r.run.device.deviceName, "LPT1:");
  EXPECT_EQ(r.run.device.lineWidth, 255);
  EXPECT_EQ(r.run.driver.codes[3], "\r");
}

// With no device handed over, InitLibrary must read the default list at -11. A list from 12 - 20 =
// -8 to 20 has 29 values and does not contain that number, so the access raises error 9.
TEST(InitLibrary, DeviceListOutsideThePassthruListIsFatal) {
  InitRun r;
  r.run.pass.first = 12;  // the list now runs from -8
  r.run.pass.last = 20;
  r.run.pass.values.assign(29, "");
  try {
    InitLibrary(r.run);
    FAIL() << "expected error 9";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.number(), err::kSubscriptRange);
  }
}

// Character 12 of parameter 2 selects the lock bias: 1 gives 100 and adds N to the version text, 2
// gives 300, and another character or a shorter text gives 0.
TEST(InitLibrary, TwelfthOptionCharacter) {
  struct Case {
    std::string options, version;
    int bias;
  };
  // The first text has 14 characters with the 1 in twelfth place; the third has only 11, so there
  // is no twelfth character to read.
  const Case cases[] = {{"00000000000100", "Version 6.2.00N", 100},
                        {"000000000002", "Version 6.2.00", 300},
                        {"00000000000", "Version 6.2.00", 0},
                        {"000000000003", "Version 6.2.00", 0}};
  for (const auto& c : cases) {
    InitRun r;
    // Starts from a value that no case expects, so a bias of 0 proves that it was set and not
    // merely left alone.
    r.run.values.lockBias = 400;
    r.run.pass.At(2) = c.options;
    InitLibrary(r.run);
    EXPECT_EQ(r.run.values.versionText, c.version) << c.options;
    EXPECT_EQ(r.run.values.lockBias, c.bias) << c.options;
  }
}

// With empty parameters the default colours apply. Entries 6 and 16 are given other values first
// to show that the markup codes replace them, and the two bytes of entry 28 become the cursor's
// start and end lines.
TEST(InitLibrary, ColoursFillCharacterCursorAndMarkupCodes) {
  InitRun r;
  r.run.driver.codes[6] = "x";
  r.run.driver.codes[16] = "y";
  r.run.driver.codes[28] = "\x02\x05";
  r.run.grid.cursorVisible = true;
  r.tp.shell.env["HV_SITE_NAME"] = "Town of Millbrook";
  InitLibrary(r.run);
  EXPECT_EQ(r.run.currentSet, 1);
  EXPECT_EQ(r.run.grid.fg, 7);
  EXPECT_EQ(r.run.grid.bg, 1);
  EXPECT_EQ(r.run.grid.border, 14);
  EXPECT_EQ(r.run.colours.boldFg, 11);
  // The cast is needed because 176 is negative where plain char is signed.
  EXPECT_EQ(static_cast<unsigned char>(r.run.values.fieldFillChar), 176);
  EXPECT_EQ(r.run.grid.cursorStart, 2);
  EXPECT_EQ(r.run.grid.cursorEnd, 5);
  EXPECT_FALSE(r.run.grid.cursorVisible);
  EXPECT_EQ(r.run.driver.codes[6], markup::kClearWorkArea);
  EXPECT_EQ(r.run.driver.codes[16], markup::kClearLine);
  EXPECT_EQ(r.run.values.siteName, "Town of Millbrook");

  // Entry 28 counts only when it is exactly two bytes long; three bytes leave the default cursor
  // shape.
  InitRun three;
  three.run.driver.codes[28] = "\x02\x05\x07";
  InitLibrary(three.run);
  EXPECT_EQ(three.run.grid.cursorStart, ScreenGrid().cursorStart) << "not two bytes: unchanged";
}

}  // namespace
}  // namespace hv
