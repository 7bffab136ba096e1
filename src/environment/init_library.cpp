/*
 * Fills the run-wide start-up values in one pass over the shared RunEnv: output device and spool
 * printer first, then lock bias, colours, fill character and cursor. The device is settled by
 * fallbacks, each tried only while the name is still empty, and the helpers write their findings
 * straight into run.device. The default device list may also replace run.driver, so whatever is
 * read from the driver's codes and settings comes after that step.
 */
#include "environment/init_library.h"

#include <cctype>

#include "environment/codes.h"
#include "environment/colour_sets.h"
#include "environment/output_device.h"
#include "environment/printer_driver.h"
#include "environment/text_ops.h"
#include "platform/ascii.h"
#include "platform/errors.h"

namespace hv {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Items 1 to 10 of a device list, split at ";".
std::vector<std::string> DeviceListItems(const std::string& list) {
  // Eleven slots let callers index by item number from 1.
  std::vector<std::string> items(11);
  int16_t count = 0;
  SplitItems(list, "", ";", count, items);
  return items;
}

// A device given as a spool file: its printer and printer name.
void TakeSpoolDevice(RunEnv& run) {
  DeviceState& dev = run.device;
  dev.spoolFile = dev.deviceName;
  // "WINSPOOL." is nine characters long, so in "WINSPOOL.3" the tenth is the 3; a missing or
  // non-digit character gives printer 0.
  const char tenth = dev.deviceName.size() >= 10 ? dev.deviceName[9] : ' ';
  dev.spoolNumber =
      static_cast<int16_t>(std::isdigit(static_cast<unsigned char>(tenth)) ? tenth - '0' : 0);
  const auto items = DeviceListItems(run.pass.DeviceList(dev.spoolNumber));
  dev.printerName = items[1];
  if (!dev.printerName.empty() && dev.printerName[0] == '(')
    dev.printerName = TextBetween(dev.printerName, "(", ")");
  // Quoted last, because the test for "(" needs the bare name; an empty name becomes a pair of
  // quotes, not an empty string.
  dev.printerName = Quoted(dev.printerName);
}

// The device from the default device list, and its driver.
void TakeDefaultDevice(RunEnv& run) {
  DeviceState& dev = run.device;
  const auto items = DeviceListItems(run.pass.DeviceList(PassParams::kDefaultDeviceList));
  dev.deviceName = items[1];
  // Tested before the "(" branch, which would otherwise spool an ASCII entry that has parentheses.
  if (Contains(AsciiUpper(dev.deviceName), "ASCII")) {
    dev.deviceName = TextBetween(dev.deviceName, "(", ")");
    if (dev.deviceName.empty()) dev.deviceName = items[1];
  } else if (Contains(dev.deviceName, "(")) {
    // The printer name must be taken before deviceName is overwritten with the spool file name.
    dev.printerName = Quoted(TextBetween(dev.deviceName, "(", ")"));
    dev.spoolNumber = 1;
    dev.deviceName = NextSpoolFileName(run);
  } else if (Contains(dev.deviceName, " ")) {
    dev.printerName = Quoted(dev.deviceName);
    dev.spoolNumber = 1;
    dev.deviceName = NextSpoolFileName(run);
  }
  const std::string& driver = items[2];
  if (!driver.empty() && AsciiUpper(driver) != kDefaultDriverName && run.os.files.Exists(driver)) {
    // A driver that cannot be read leaves the start-up driver in force, its
    // name included: that is the name handed to the next program.
    const DriverConfig inForce = run.driver;
    int16_t error = 0;
    LoadPrinterDriver(run, driver, error);
    if (error != 0) run.driver = inForce;
  }
}

}  // namespace

void InitLibrary(RunEnv& run) {
  // References, so the reads below see a driver loaded by TakeDefaultDevice.
  DriverConfig& driver = run.driver;
  DeviceState& dev = run.device;
  RunValues& values = run.values;

  driver.codes[16] = markup::kClearLine;
  driver.codes[6] = markup::kClearWorkArea;

  values.bellText = "\x07";
  values.errorLogParam = 6;
  values.errorLogName = "VOKERROR.DAT";
  values.siteName = run.os.shell.GetEnv(kSiteNameVariable);
  dev.printerName.clear();
  dev.spoolNumber = 0;

  if (Contains(AsciiUpper(dev.deviceName), "WINSPOOL.")) TakeSpoolDevice(run);
  if (dev.deviceName.empty()) dev.deviceName = run.os.shell.GetEnv("VOKDEVICE");
  if (dev.deviceName.empty()) TakeDefaultDevice(run);
  if (dev.deviceName.empty()) dev.deviceName = "LPT1:";

  // "LPT1:" has its colon at index 4 and opens with "O"; "C:\OUT.TXT" has it at index 1 and opens
  // with "A".
  const bool port = dev.deviceName.size() >= 5 && dev.deviceName[4] == ':';
  OpenOutputDevice(run, port ? "O" : "A", "N");
  dev.selectionOpen = false;
  dev.selectedName.clear();

  const std::string& options = run.pass.ProgramOptions();
  // Options shorter than twelve characters count as blank and leave the bias at 0.
  const char c = options.size() >= 12 ? options[11] : ' ';
  values.lockBias = 0;
  if (c == '1') {
    values.versionText += "N";
    values.lockBias = 100;
  } else if (c == '2') {
    values.lockBias = 300;
  }

  SelectColourSet(run, 1);
  const int16_t fill = driver.settings[19];
  // Checked before the narrowing cast, which would turn 256 into 0.
  if (fill < 0 || fill > 255) RaiseError(err::kInvalidArgument);
  values.fieldFillChar = static_cast<char>(fill);

  run.grid.fg = run.colours.normalFg;
  run.grid.bg = run.colours.normalBg;
  run.grid.border = run.colours.accentColour;
  const std::string& shape = driver.codes[28];
  // Any other length keeps the grid's present cursor shape.
  if (shape.size() == 2) {
    run.grid.cursorStart = static_cast<unsigned char>(shape[0]);
    run.grid.cursorEnd = static_cast<unsigned char>(shape[1]);
  }
  run.grid.cursorVisible = false;
}

}  // namespace hv
