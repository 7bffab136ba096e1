#include "environment/output_device.h"

#include "platform/ascii.h"
#include "platform/errors.h"

namespace hv {
namespace {

bool FifthIsColon(const std::string& name) { return name.size() >= 5 && name[4] == ':'; }

bool StartsLpt(const std::string& name) {
  return name.size() >= 3 && EqualNoCase(std::string_view(name).substr(0, 3), "LPT");
}

}  // namespace

std::string NextSpoolFileName(RunEnv& run) {
  DeviceState& dev = run.device;
  if (dev.spoolNumber < 1) dev.spoolNumber = 1;
  const std::string number = std::to_string(dev.spoolNumber);
  if (!dev.spoolFile.empty() && dev.spoolFile.size() >= 10 &&
      dev.spoolFile.compare(9, 1, number) == 0)
    return dev.spoolFile;
  const std::string prefix = "WinSpool." + number;
  for (int seq = 0; seq <= 999; ++seq) {
    std::string name = prefix;
    if (seq < 10) name += '0';  // two digits at least
    name += std::to_string(seq);
    if (!run.os.files.Exists(name)) {
      dev.spoolFile = name;
      return name;
    }
  }
  RaiseError(err::kBadFileName);
}

bool IsPrinterPort(const std::string& deviceName) {
  const auto last = deviceName.find_last_not_of(' ');
  return last != std::string::npos && deviceName[last] == ':';
}

std::string DeviceHostPath(RunEnv& run, const std::string& deviceName) {
  if (!IsPrinterPort(deviceName)) return deviceName;
  const std::string mapped = run.os.shell.GetEnv(kPrinterPathVariable);
  return mapped.empty() ? std::string("\\DEV\\NUL") : mapped;
}

void OpenOutputDevice(RunEnv& run, const std::string& mode, const std::string& sendInit) {
  DeviceState& dev = run.device;
  run.channels.Close(channel::kOutput);
  const std::string& name = dev.deviceName;
  // LPT2: gets 255. COM1: gets 0, and so does LPT10:, whose fifth character is a digit.
  dev.lineWidth = StartsLpt(name) && FifthIsColon(name) ? 255 : 0;
  const ChannelMode how =
      mode == "O" && !IsPrinterPort(name) ? ChannelMode::kOutput : ChannelMode::kAppend;
  int rc = run.channels.Open(channel::kOutput, DeviceHostPath(run, name), how);
  if (rc != 0) RaiseError(rc);
  if (sendInit == "Y") {
    rc = run.channels.Write(channel::kOutput, run.driver.codes[36]);
    // Flushing here lets a failure that shows only when the bytes go out be raised at once.
    if (rc == 0) rc = run.channels.Flush(channel::kOutput);
    if (rc != 0) RaiseError(rc);
  }
  // Set last, so a failed open or write leaves the earlier line end in place.
  run.driver.codes[3] = FifthIsColon(name) ? "\r" : "\r\n";
}

void SetupOutputDevice(RunEnv& run) { OpenOutputDevice(run, "O", "Y"); }

}  // namespace hv
