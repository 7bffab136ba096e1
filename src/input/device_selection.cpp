#include "input/device_selection.h"

#include <vector>

#include "environment/codes.h"
#include "environment/output_device.h"
#include "environment/printer_driver.h"
#include "input/edit_field.h"
#include "platform/ascii.h"
#include "platform/errors.h"
#include "screen/boxes.h"
#include "screen/message_dialog.h"
#include "screen/primitives.h"
#include "screen/print_marked.h"

namespace hv {
namespace {

constexpr int kSelectedNameLength = 50;
constexpr int16_t kPathWidth = 40;

struct DeviceEntry {
  std::string device, driver, description;
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The text after the first "(" up to the next ")" (or the end when none
// follows); empty without "(".
std::string InParentheses(const std::string& text) {
  const size_t open = text.find('(');
  if (open == std::string::npos) return {};
  const size_t close = text.find(')', open + 1);
  return text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// The non-empty entries of the device lists, in order. A list that the
// passthru file does not reach counts as empty.
std::vector<DeviceEntry> ListedDevices(const PassParams& pass) {
  std::vector<DeviceEntry> entries;
  for (int n = PassParams::kDefaultDeviceList; n <= PassParams::kLastDeviceList; ++n) {
    if (!pass.HasDeviceList(n)) continue;
    const std::string& text = pass.DeviceList(n);
    if (TrimText(Trim::kBoth, text).empty()) continue;
    std::vector<std::string> fields(4);
    int16_t count = 0;
    SplitItems(text, "", ";", count, fields);
    entries.push_back({fields[1], fields[2], fields[3]});
  }
  return entries;
}

void FillListArgs(ScreenRun& run, const std::vector<DeviceEntry>& entries) {
  MessageArgs& args = run.msg.args;
  for (int i = 0; i <= 5; ++i) args[i].clear();
  for (size_t k = 1; k <= entries.size(); ++k)
    args[k - 1] = NumberText(static_cast<long long>(k)) + " : " + entries[k - 1].description;
  args[5] = "<Current Selection: " + TrimText(Trim::kTrailing, run.env.device.deviceName) + ">";
}

// The entry number a reply names, or 0.
size_t ChosenNumber(const std::string& reply, size_t listed) {
  if (reply.size() != 1 || reply[0] < '1' || reply[0] > '9') return 0;
  const size_t k = static_cast<size_t>(reply[0] - '0');
  return k <= listed ? k : 0;
}

// Whether the list waits for a key before it closes: only with a keyboard,
// and only when a message file can show it at all.
bool ListWaitsForKeys(const ScreenRun& run) {
  return !run.env.os.headless && !TrimText(Trim::kBoth, run.msg.helpFileName).empty();
}

// The path entry box of a text-file device; true with the path created.
bool EnterPath(ScreenRun& run, const std::string& device, int16_t boxRow, std::string& path) {
  ScreenGrid& grid = run.env.grid;
  SelectColourSet(run.env, 3);
  ScreenBuffer under;
  SaveScreenArea(grid, boxRow, 18, static_cast<int16_t>(boxRow + 3), 73, under);
  int16_t fg = run.env.colours.normalFg;
  int16_t bg = run.env.colours.normalBg;
  DrawBox(grid, boxRow, 18, static_cast<int16_t>(boxRow + 2), 62, fg, bg, kDefaultFrame,
          BoxInterior::kFilled);
  const int16_t titleCol = static_cast<int16_t>(40 - static_cast<int>(kDevicePathTitle.size()) / 2);
  PrintMarked(run.env, boxRow, titleCol, kDevicePathTitle);

  std::string formatFlags, cursorFlags, picture, exitKey, escaped, spare, tabbed, beepFlags;
  int16_t position = 1, cursorMode = 0, exitCode = 0;
  bool inserting = false;
  path = TrimText(
      Trim::kTrailing,
      EditField(run, InParentheses(device), "U", formatFlags, cursorFlags, picture, "", kPathWidth,
                position, static_cast<int16_t>(boxRow + 1), 20, inserting, cursorMode,
                kDevicePathHelpMessage, exitCode, exitKey, escaped, spare, tabbed, beepFlags));
  grid.cursorVisible = false;
  RestoreScreenArea(grid, boxRow, 18, under);

  if (escaped == "Y") return false;
  if (Contains(path, " ")) {
    run.env.os.speaker.Beep();
    return false;
  }
  if (run.env.channels.Open(channel::kScratch, path, ChannelMode::kOutput) != 0) return false;
  return run.env.channels.Close(channel::kScratch) == 0;
}

// Takes entry k (from 1); true when its device is now the run's device.
bool TakeDevice(ScreenRun& run, const DeviceEntry& entry, size_t k, int16_t boxRow) {
  DeviceState& dev = run.env.device;
  const DeviceState before = dev;
  const std::string upper = AsciiUpper(entry.device);
  std::string device = entry.device;

  std::string printerName;
  int16_t spoolNumber = 0;
  if (Contains(upper, "ENVIRON")) {
    device = TrimText(Trim::kBoth, run.env.os.shell.GetEnv("VOKDEVICE"));
    if (device.empty()) return false;
  } else if (Contains(upper, "ASCII")) {
    if (!EnterPath(run, entry.device, boxRow, device)) return false;
  } else if (Contains(device, "(") || Contains(device, " ")) {
    printerName = Contains(device, "(") ? TrimText(Trim::kTrailing, InParentheses(device)) : device;
    printerName = "\"" + printerName + "\"";
    spoolNumber = static_cast<int16_t>(k);
    dev.spoolNumber = spoolNumber;
    device = NextSpoolFileName(run.env);
  }

  const DriverConfig driverBefore = run.env.driver;
  int16_t error = 0;
  LoadPrinterDriver(run.env, entry.driver, error);
  if (error != 0) {
    run.env.driver = driverBefore;
    dev = before;
    return false;
  }

  dev.printerName = printerName;
  dev.spoolNumber = spoolNumber;
  dev.deviceName = device;
  dev.selectedName = device;
  dev.selectedName.resize(kSelectedNameLength, ' ');
  const bool wasOpen = run.env.channels.IsOpen(channel::kOutput);
  try {
    SetupOutputDevice(run.env);
  } catch (const FatalError&) {
    // The device cannot be opened: the one before stays, reopened to go
    // on where it was.
    run.env.os.speaker.Beep();
    run.env.driver = driverBefore;
    dev = before;
    if (wasOpen) OpenOutputDevice(run.env, "A", "N");
    return false;
  }
  return true;
}

}  // namespace

void SelectOutputDevice(ScreenRun& run) {
  DeviceState& dev = run.env.device;
  if (dev.selectionOpen) return;
  const std::vector<DeviceEntry> entries = ListedDevices(run.env.pass);
  if (entries.empty()) return;

  // The flag is held while the selection is open, however it ends.
  struct Guard {
    bool& flag;
    bool value;
    ~Guard() { flag = value; }
  } guard{dev.selectionOpen, dev.selectionOpen};
  dev.selectionOpen = true;
  ScreenGrid& grid = run.env.grid;
  const int16_t set = run.env.currentSet;
  const int row = grid.cursorRow, col = grid.cursorCol;
  const bool visible = grid.cursorVisible;
  const int shapeStart = grid.cursorStart, shapeEnd = grid.cursorEnd;
  const int16_t boxRow = static_cast<int16_t>(row + 1 > 22 ? row - 4 : row + 1);

  for (;;) {
    FillListArgs(run, entries);
    MoveCursor(grid, row, col);
    grid.cursorVisible = false;
    std::string reply;
    int16_t number = kDeviceListMessage;
    ShowMessage(run, number, reply, 1, "");
    grid.cursorVisible = true;
    // Esc ends the selection. A list closed without a key timed out: with
    // a keyboard it beeps and comes back like any reply that lists nothing;
    // a run without one ends here, as its list would come back for ever.
    if (reply == key::kEsc || (reply.empty() && !ListWaitsForKeys(run))) break;
    const size_t k = ChosenNumber(reply, entries.size());
    if (k == 0) {
      run.env.os.speaker.Beep();
      continue;
    }
    if (TakeDevice(run, entries[k - 1], k, boxRow)) break;
  }

  MoveCursor(grid, row, col);
  SelectColourSet(run.env, set);
  grid.cursorVisible = visible;
  grid.cursorStart = shapeStart;
  grid.cursorEnd = shapeEnd;
}

void InstallDeviceSelection(ScreenRun& run) { run.selectOutputDevice = SelectOutputDevice; }

}  // namespace hv
