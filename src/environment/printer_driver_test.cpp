/*
 * Checks both driver loaders against files built in memory. DriverFile produces the text of a
 * well-formed driver that a case then changes, and DriverRun owns a fresh file system, platform
 * and run environment, so nothing carries over between runs. Start turns the program end that
 * LoadStartupDriver raises into a return value and keeps the message lines and exit status. The
 * cases cover entry parsing, the precedence of the colour sources, the choice of the driver name,
 * and what stays loaded after a failure.
 */
#include "environment/printer_driver.h"

#include <gtest/gtest.h>

#include "environment/immediate_end.h"
#include "platform/errors.h"
#include "testing/fakes.h"
#include "testing/memory_file_system.h"

namespace hv {
namespace {

// A driver file in the item syntax: entries 0 to 27 (count 0 unless set),
// the 21 settings (setting k is k + 100), then the entries from 28 given.
struct DriverFile {
  DriverFile() {
    head.fill("0");
    head[2] = "6,7,1,15,4,14,11";
    head[4] = "6,0,3,1,7,5,15";
    head[5] = "6,1,7,7,1,12,15";
  }
  std::string Text() const {
    std::string t = "\"Sample laser driver, 300 dpi\"\r\n";
    for (const auto& e : head) t += e + "\r\n";
    // Seven settings to a line, blanks between them: 100 to 106, then 107 to 113, then 114 to 120.
    for (int k = 0; k < 21; ++k) t += std::to_string(k + 100) + (k % 7 == 6 ? "\r\n" : " ");
    for (const auto& e : tail) t += e + "\r\n";
    return t;
  }
  std::array<std::string, 28> head;
  std::vector<std::string> tail;
};

const std::string kColours3 = "6,2,1,14,4,3,15\r\n6,7,0,0,7,8,15\r\n6,15,1,1,15,2,14\r\n";

struct DriverRun {
  DriverRun() : run(tp.platform) {}
  // LoadStartupDriver; true when it ended the program.
  bool Start() {
    try {
      LoadStartupDriver(run);
    } catch (const ImmediateEnd& e) {
      lines = e.lines();
      exitStatus = e.exitStatus();
      return true;
    }
    return false;
  }
  // The declaration order is the order of construction: the platform takes the address of dir, and
  // run keeps a reference to the platform inside tp.
  testing::MemoryFileSystem dir;
  testing::TestPlatform tp{nullptr, &dir};
  RunEnv run;
  std::vector<std::string> lines;
  int exitStatus = -1;
};

TEST(LoadStartupDriver, FileEndingAfterTheSettingsLeavesTheRestEmpty) {
  DriverRun r;
  DriverFile f;
  f.head[0] = "2,27,69";
  // A single zero byte below entry 28 is kept as it is; the same text from 28 on would be stored
  // empty.
  f.head[10] = "1,0";
  r.dir.Write("PCODE", f.Text());
  r.run.driver.codes[40] = "stale";
  ASSERT_FALSE(r.Start());
  EXPECT_EQ(r.run.driver.driverName, "PCODE");
  EXPECT_EQ(r.run.driver.codes[0], "\x1b\x45");
  EXPECT_EQ(r.run.driver.codes[10], std::string(1, '\0'));
  EXPECT_EQ(r.run.driver.codes[2], std::string("\x07\x01\x0f\x04\x0e\x0b"));
  for (int k = 0; k < 21; ++k) EXPECT_EQ(r.run.driver.settings[k], k + 100);
  for (int k = 28; k <= 53; ++k) EXPECT_EQ(r.run.driver.codes[k], "") << k;
  EXPECT_FALSE(r.run.channels.IsOpen(channel::kDriver));
}

TEST(LoadStartupDriver, SingleZeroEntriesAndCode32Cleanup) {
  struct Case {
    std::string code32, expected;
  };
  // The first pair of each kind goes: 255,255,67,254,254,255,255 loses 254,254 and its leading
  // 255,255, which leaves 67,255,255. In the last case the two 254 bytes are not adjacent, so both
  // stay.
  const Case cases[] = {
      {"6,65,254,254,66,254,254", "AB\xfe\xfe"},
      {"7,255,255,67,254,254,255,255", "C\xff\xff"},
      {"3,254,68,254",
       "\xfe"
       "D\xfe"},
  };
  for (const auto& c : cases) {
    DriverRun r;
    DriverFile f;
    // The tail starts at entry 28, so its fifth element is DriverCodes 32.
    f.tail = {"2,8,9", "0", "1,0", "1,65", c.code32, "1,0"};
    r.dir.Write("PCODE", f.Text());
    ASSERT_FALSE(r.Start());
    EXPECT_EQ(r.run.driver.codes[28], "\x08\x09");
    EXPECT_EQ(r.run.driver.codes[30], "") << "1,0 from entry 28 on is empty";
    EXPECT_EQ(r.run.driver.codes[31], "A");
    EXPECT_EQ(r.run.driver.codes[32], c.expected) << c.code32;
    EXPECT_EQ(r.run.driver.codes[33], "");
  }
}

TEST(LoadStartupDriver, ColourFileNeedsAllThreeSets) {
  const std::string driverSet1("\x07\x01\x0f\x04\x0e\x0b");
  struct Case {
    const char* name;
    std::string colours;
    bool write;
    std::string set1;
  };
  // Whatever stops the third set from being read leaves set 1 as the driver gave it, even where
  // set 1 of the colour file was complete, as with two sets.
  const Case cases[] = {
      {"three sets", kColours3, true, "\x02\x01\x0e\x04\x03\x0f"},
      {"two sets", "6,2,1,14,4,3,15\r\n6,7,0,0,7,8,15\r\n", true, driverSet1},
      {"missing", "", false, driverSet1},
      {"empty", "", true, driverSet1},
      {"binary", std::string("\x00\x01\xff\x1a\x22", 5), true, driverSet1},
      {"a code out of range", "6,2,1,14,4,3,999\r\n6,7,0,0,7,8,15\r\n1,1\r\n", true, driverSet1},
  };
  for (const auto& c : cases) {
    DriverRun r;
    r.dir.Write("PCODE", DriverFile().Text());
    if (c.write) r.dir.Write("COLORS.DAT", c.colours);
    ASSERT_FALSE(r.Start()) << c.name;
    EXPECT_EQ(r.run.driver.codes[2], c.set1) << c.name;
    EXPECT_EQ(r.run.grid.ToString(), ScreenGrid().ToString()) << c.name << ": nothing shown";
  }
  DriverRun r;
  r.dir.Write("PCODE", DriverFile().Text());
  r.dir.Write("COLORS.DAT", kColours3);
  ASSERT_FALSE(r.Start());
  // The length is given because the bytes contain zeros, at which a plain literal would end.
  EXPECT_EQ(r.run.driver.codes[4], std::string("\x07\x00\x00\x07\x08\x0f", 6));
  EXPECT_EQ(r.run.driver.codes[5], "\x0f\x01\x01\x0f\x02\x0e");
}

TEST(LoadStartupDriver, MonochromeOverridesDriverAndColourFile) {
  DriverRun r;
  r.tp.platform.monochrome = true;
  r.dir.Write("PCODE", DriverFile().Text());
  r.dir.Write("COLORS.DAT", kColours3);
  ASSERT_FALSE(r.Start());
  for (int k : {2, 4, 5}) EXPECT_EQ(r.run.driver.codes[k], kMonochromeSet) << k;
  EXPECT_EQ(kMonochromeSet, std::string("\x07\x00\x00\x07\x00\x0f", 6));
}

TEST(LoadStartupDriver, NameFromHandOverThenVokdriverThenPcode) {
  {
    DriverRun r;
    r.dir.Write("LASER1", DriverFile().Text());
    r.tp.shell.env["VOKDRIVER"] = "LASER1";
    ASSERT_FALSE(r.Start());
    EXPECT_EQ(r.run.driver.driverName, "LASER1");
  }
  {
    // A name already in the driver configuration wins: LASER1 is not written here, so trying it
    // would end the run.
    DriverRun r;
    r.dir.Write("DOT9", DriverFile().Text());
    r.tp.shell.env["VOKDRIVER"] = "LASER1";
    r.run.driver.driverName = "DOT9";
    ASSERT_FALSE(r.Start());
    EXPECT_EQ(r.run.driver.driverName, "DOT9");
  }
}

TEST(LoadStartupDriver, UnusableDriverEndsTheRun) {
  DriverFile truncatedSettings;
  std::string cut = truncatedSettings.Text();
  // With an empty tail the last 12 characters are "18 119 120" and the line end, so the text stops
  // after the "1" of 118 and two settings are missing.
  cut.resize(cut.size() - 12);  // inside the settings
  DriverFile badByte;
  badByte.head[7] = "2,27,300";
  DriverFile shortEntry;
  // Entry 28 announces four bytes and gives two: entries after the settings may be absent, but not
  // cut short.
  shortEntry.tail = {"4,1,2"};
  struct Case {
    const char* name;
    std::string bytes;
    bool write;
    const char* vokdriver;
  };
  const Case cases[] = {
      {"missing", "", false, ""},
      {"missing, named by VOKDRIVER", "", false, "LASER1"},
      {"empty", "", true, ""},
      {"binary", std::string("\x4d\x5a\x90\x00\x03\x00\x00\x00\x04\x00\xff\xff", 12), true, ""},
      {"ends inside the settings", cut, true, ""},
      {"byte code out of range", badByte.Text(), true, ""},
      {"ends inside an entry after the settings", shortEntry.Text(), true, ""},
      {"text where a number belongs", "\"d\"\r\n1,x\r\n", true, ""},
  };
  for (const auto& c : cases) {
    DriverRun r;
    if (c.write) r.dir.Write("PCODE", c.bytes);
    if (*c.vokdriver) r.tp.shell.env["VOKDRIVER"] = c.vokdriver;
    // Puts text on row 12 so that the check below can tell a cleared screen from one only written
    // over on row 1.
    r.run.grid.cursorRow = 12;
    r.run.grid.Write("left over");
    ASSERT_TRUE(r.Start()) << c.name;
    EXPECT_EQ(r.exitStatus, 2) << c.name;
    EXPECT_EQ(r.lines, std::vector<std::string>{"PCODE file missing."}) << c.name;
    EXPECT_EQ(r.run.grid.RowText(1).substr(0, 20), "PCODE file missing. ") << c.name;
    EXPECT_EQ(r.run.grid.RowText(12), std::string(80, ' ')) << c.name << ": screen cleared";
    EXPECT_FALSE(r.run.channels.IsOpen(channel::kDriver)) << c.name;
  }
}

TEST(LoadPrinterDriver, LoadsOrReportsTheErrorKeepingWhatWasRead) {
  DriverRun r;
  r.dir.Write("PCODE", DriverFile().Text());
  ASSERT_FALSE(r.Start());
  DriverFile laser;
  laser.head[0] = "1,66";
  // Other values for entries 6 and 16, to show that the file's bytes give way to the markup codes.
  laser.head[6] = "2,27,74";
  laser.head[16] = "1,12";
  laser.tail = {"2,3,4"};
  r.dir.Write("LASER1", laser.Text());
  r.dir.Write("COLORS.DAT", kColours3);
  // Not 0, so the check proves that a successful load sets it.
  int16_t error = -1;
  LoadPrinterDriver(r.run, "LASER1", error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(r.run.driver.driverName, "LASER1");
  EXPECT_EQ(r.run.driver.codes[0], "B");
  EXPECT_EQ(r.run.driver.codes[28], "\x03\x04");
  EXPECT_EQ(r.run.driver.codes[2], "\x02\x01\x0e\x04\x03\x0f");
  EXPECT_EQ(r.tp.speaker.beeps, 0);
  EXPECT_EQ(r.run.driver.codes[6], "\xFF\xFD") << "markup codes stay";
  EXPECT_EQ(r.run.driver.codes[16], "\xFF\xFC");

  DriverFile broken;
  broken.head[0] = "1,67";
  // The byte of entry 1 is not a number, so reading stops there with entry 0 already replaced.
  broken.head[1] = "1,x";
  r.dir.Write("BROKEN", broken.Text());
  LoadPrinterDriver(r.run, "BROKEN", error);
  EXPECT_EQ(error, err::kTypeMismatch);
  EXPECT_EQ(r.tp.speaker.beeps, 1);
  EXPECT_EQ(r.run.driver.driverName, "BROKEN");
  EXPECT_EQ(r.run.driver.codes[0], "C") << "what was read stays";
  // Still the value from LASER1, since the read stopped long before entry 28.
  EXPECT_EQ(r.run.driver.codes[28], "\x03\x04");

  LoadPrinterDriver(r.run, "NOSUCH", error);
  EXPECT_EQ(error, err::kFileNotFound);
  EXPECT_EQ(r.tp.speaker.beeps, 2);
  EXPECT_FALSE(r.run.channels.IsOpen(channel::kDriver));
}

TEST(LoadPrinterDriver, MonochromeStaysMonochrome) {
  DriverRun r;
  r.tp.platform.monochrome = true;
  r.dir.Write("LASER1", DriverFile().Text());
  int16_t error = -1;
  LoadPrinterDriver(r.run, "LASER1", error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(r.run.driver.codes[2], kMonochromeSet);
}

}  // namespace
}  // namespace hv
