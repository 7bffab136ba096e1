// The run-wide values of the run environment, gathered with the platform
// bundle, the screen grid and the numbered channels.
//
// The layers above keep their own state beside this one and refer to it
// (screen/screen_run.h, dictionary/data_run.h, apps/hvexport/run.h); an
// operation takes the narrowest part that holds what it needs. Nothing here
// is global: main builds one Run, which owns every part, and a test builds
// the parts of the layer it exercises.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/build_version.h"
#include "platform/channels.h"
#include "platform/platform.h"
#include "platform/screen_grid.h"

namespace hv {

// Channel numbers. Slot channels are the file slots themselves (1 and up).
namespace channel {
inline constexpr int kPassthru = 90;    // the passthru reader
inline constexpr int kDriver = 91;      // printer driver and COLORS.DAT
inline constexpr int kOutput = 92;      // OutputChannel: the output device's channel
inline constexpr int kExportText = 93;  // the text file being exported
inline constexpr int kErrorReport = 94;
inline constexpr int kScratch = 95;  // short-lived files (device tests)
}  // namespace channel

// The seven values received from the calling program and handed back.
struct HandOver {
  std::string homeDir;
  std::string returnDir;
  std::string returnProgram;
  std::string programTitle;
  std::string programPath;
  std::string driverName;
  std::string deviceName;
};

// The numbered passthru parameters, F - 20 to L. The parameters this
// program reads for a purpose of its own have accessors; Get(n) stays for
// the numbers that a file or setting names (a dictionary's directory and
// length parameters, the error report's directory parameter). Every
// accessor raises error 9, as Get does, when the list does not reach its
// number.
struct PassParams {
  int16_t first = 0;                // F
  int16_t last = 0;                 // L
  std::vector<std::string> values;  // values[n - (first - 20)]
  int16_t optionLevel = 0;

  bool Has(int n) const {
    return n >= first - 20 && n <= last && static_cast<size_t>(n - (first - 20)) < values.size();
  }
  // The parameter's text; a number outside the list raises error 9.
  const std::string& Get(int n) const;
  std::string& At(int n);
  // The parameter's text, empty when the list does not reach n.
  std::string TextOrEmpty(int n) const { return Has(n) ? Get(n) : std::string(); }

  // The screen heading: its first row, and the second row's three parts.
  static constexpr int kHeadingTitle = 4;
  static constexpr int kHeadingLeft = 7;
  static constexpr int kHeadingCentre = 0;
  static constexpr int kHeadingRight = 1;
  const std::string& HeadingTitle() const { return Get(kHeadingTitle); }
  const std::string& HeadingLeft() const { return Get(kHeadingLeft); }
  const std::string& HeadingCentre() const { return Get(kHeadingCentre); }
  const std::string& HeadingRight() const { return Get(kHeadingRight); }

  // The program's option characters (SystemOptions): the first gives
  // optionLevel, the twelfth the lock bias.
  static constexpr int kProgramOptions = 2;
  const std::string& ProgramOptions() const { return Get(kProgramOptions); }

  // Directory prefixes, each ending with the path separator or empty: the
  // message file's, and the data directory, where the scan looks and the
  // text files and the error report are written.
  static constexpr int kMessageDirectory = 5;
  static constexpr int kDataDirectory = 6;
  const std::string& MessageDirectory() const { return Get(kMessageDirectory); }
  const std::string& DataDirectory() const { return Get(kDataDirectory); }

  // The command run after a data file has been created.
  static constexpr int kCreateCommand = 9;
  const std::string& CreateCommand() const { return Get(kCreateCommand); }

  // The device lists, "device;driver" or "printer name;device;driver": list
  // n (0 to 9) is parameter -10 - n and is spool printer n's; list 1 is the
  // default device list, and the device selection offers lists 1 to 9.
  static constexpr int kDefaultDeviceList = 1;
  static constexpr int kLastDeviceList = 9;
  bool HasDeviceList(int n) const { return Has(-10 - n); }
  const std::string& DeviceList(int n) const { return Get(-10 - n); }
};

// Printer driver codes, settings and the driver's name.
struct DriverConfig {
  std::string driverName;
  // DriverCodes 0..53: the byte sequences the driver file gives for line
  // ends, markup, colour sets and the like (printer_driver.h lists them).
  std::array<std::string, 54> codes;
  // DriverSettings 0..20: the driver file's numbers (the field fill
  // character, screen sizes and the like).
  std::array<int16_t, 21> settings{};
};

// The output device and its selection state.
struct DeviceState {
  std::string deviceName;
  std::string spoolFile;
  int16_t spoolNumber = 0;
  std::string printerName;
  int lineWidth = 0;           // 255 for printer ports, 0 = unlimited
  bool selectionOpen = false;  // re-entry guard of the device selection
  std::string selectedName;    // 50-character copy of the chosen device
};

// Run-wide values set at start-up.
struct RunValues {
  std::string versionText = kVersionText;
  std::string programTitle;
  std::string programPath;  // the running program, for the program information
  std::string siteName;
  int16_t lockBias = 0;
  char fieldFillChar = ' ';
  std::string bellText = "\x07";
  int16_t errorLogParam = 6;
  std::string errorLogName = "VOKERROR.DAT";
  std::string messageFilter = std::string(30, ' ');
  std::string errorContext;
  std::string quitAnswer;  // "Y" once the user asked to quit
  char exportSeparator = '\t';
  int16_t sharedColourSet = 0;   // the suite's shared colour set number
  bool sharedBlankZero = false;  // the shared blank-zero switch
};

// The six colour roles, loaded from a colour set (DriverCodes 2, 4, 5).
struct ColourRoles {
  int16_t normalFg = 7;
  int16_t normalBg = 0;
  int16_t highlightFg = 0;
  int16_t highlightBg = 7;
  int16_t accentColour = 0;
  int16_t boldFg = 15;
};

struct RunEnv {
  explicit RunEnv(Platform& platform) : os(platform) {}
  RunEnv(const RunEnv&) = delete;
  RunEnv& operator=(const RunEnv&) = delete;

  Platform& os;
  ScreenGrid grid;
  Channels channels{os.files};
  HandOver handOver;
  PassParams pass;
  DriverConfig driver;
  DeviceState device;
  RunValues values;
  ColourRoles colours;
  int16_t currentSet = 0;  // the colour set number last selected
};

}  // namespace hv
